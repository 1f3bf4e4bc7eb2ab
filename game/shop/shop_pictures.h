#pragma once
// Drawing helpers of the shop items: a picture drawn faded through an off-screen image that
// is kept between frames (it is drawn again only when the picture's pixels change), and the
// popup picture of a storage level rendered full.
//
//     FadedPicture faded;
//     faded.draw(graphics, barrel.position(), barrel.dimensions(), barrel.rebuilds(), fade.alpha(),
//                [&](Lumo::Graphics& at_origin) { draw_at_origin(barrel, at_origin); });
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/math_types.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace tovek::harvora {

class ChangeCapacityObject;

// The picture drawn at (0, 0) (its position restored afterwards).
void draw_at_origin(ChangeCapacityObject& picture, Lumo::Graphics& graphics);
// A new image of the picture's size holding it drawn full at (0, 0); its position and fill
// are restored.
std::unique_ptr<Lumo::MemoryImage> render_full(ChangeCapacityObject& picture);

class FadedPicture {
public:
    // Draws the picture (through draw_picture, which draws at (0, 0)) into the kept image of
    // the size when the version or the size differs from the last draw, then blits the image
    // at the position, white with the alpha.
    template <class Draw>
    void draw(Lumo::Graphics& graphics, const math::Point2I& position, const math::Dimensions2I& size,
              std::uint64_t version, int alpha, Draw&& draw_picture) {
        if (size.width <= 0 || size.height <= 0)
            return;
        if (!version_ || *version_ != version || image_.GetWidth() != size.width || image_.GetHeight() != size.height) {
            clear(size);
            Lumo::Graphics offscreen(&image_);
            draw_picture(offscreen);
            version_ = version;
        }
        blit(graphics, position, alpha);
    }
    // The next draw draws the picture again.
    void forget() { version_.reset(); }
    // How often the picture was drawn into the kept image.
    std::uint64_t renders() const { return renders_; }

private:
    void clear(const math::Dimensions2I& size);
    void blit(Lumo::Graphics& graphics, const math::Point2I& position, int alpha);

    Lumo::MemoryImage image_;
    std::optional<std::uint64_t> version_;
    std::uint64_t renders_ = 0;
};

}  // namespace tovek::harvora
