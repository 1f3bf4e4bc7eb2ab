#pragma once
// A rectangle of a surface image kept byte for byte as its surface holds it, to be put back
// exactly: what the custom cursor covers is saved before the cursor is drawn into the screen
// image and restored after the frame was presented, so no frame keeps an old cursor.
#include <cstdint>
#include <vector>

#include "framework/display/Rect.h"

namespace Lumo {
class DDImage;
}

namespace tovek::harvora {

class SavedScreenArea {
public:
    // Keeps the rectangle (clipped to the image); false, keeping nothing, when the image has no
    // surface that can be locked (the 3-D screen) or the rectangle lies outside it.
    bool save(Lumo::DDImage& image, const Lumo::Rect& rect);
    // Puts the kept bytes back (nothing when nothing is kept) and forgets them.
    void restore(Lumo::DDImage& image);
    bool empty() const { return bytes_.empty(); }

private:
    Lumo::Rect rect_;
    std::uint32_t bytes_per_pixel_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tovek::harvora
