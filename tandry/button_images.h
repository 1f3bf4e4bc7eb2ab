#pragma once
// Pictures shared by the text buttons: blank images to render a label into, and the pressed
// look made from the hovered one.
#include <memory>

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {

// A fully transparent image of the size (none for a size the images refuse).
std::unique_ptr<Lumo::MemoryImage> blank_image(int width, int height);
// An image of the source's size holding the source scaled by `scale` in both directions
// about the centre (whole pixels): below 1 it shrinks inside transparent margins, above 1 it
// is cropped.
std::unique_ptr<Lumo::MemoryImage> scaled_about_centre(Lumo::MemoryImage& source, float scale);

}  // namespace tovek::tandry
