/*
 * Lends a picture a temporary position or fill, draws it off-screen or at the origin, and then
 * puts the old values back. It also manages the pixel buffer behind FadedPicture, whose draw calls
 * clear before a repaint and blit for each non-empty picture.
 */
#include "game/shop/shop_pictures.h"

#include <algorithm>

#include "game/zeda/change_capacity_object.h"
#include "tandry/base/draw_utils.h"

namespace tovek::harvora {

void draw_at_origin(ChangeCapacityObject& picture, Lumo::Graphics& graphics) {
    const math::Point2I position = picture.position();
    picture.set_position({0, 0});
    picture.draw(graphics);
    picture.set_position(position);
}

std::unique_ptr<Lumo::MemoryImage> render_full(ChangeCapacityObject& picture) {
    const float fill = picture.progress();
    picture.set_progress(1.0f);
    auto image = std::make_unique<Lumo::MemoryImage>();
    image->CreateEmpty(picture.dimensions().width, picture.dimensions().height);
    if (image->GetWidth() > 0 && image->GetHeight() > 0) {
        Lumo::Graphics graphics(image.get());
        draw_at_origin(picture, graphics);
    }
    picture.set_progress(fill);
    return image;
}

void FadedPicture::clear(const math::Dimensions2I& size) {
    // An image of the right size is reused with its old pixels, so the wipe below is needed:
    // without it the previous drawing would show through wherever the new one is transparent.
    if (image_.GetWidth() != size.width || image_.GetHeight() != size.height)
        image_.CreateEmpty(size.width, size.height);
    std::uint32_t* bits = image_.GetBits();
    if (bits)
        std::fill(bits, bits + static_cast<std::size_t>(size.width) * size.height, 0u);
    image_.MarkBitsChanged();
    ++renders_;
}

void FadedPicture::blit(Lumo::Graphics& graphics, const math::Point2I& position, int alpha) {
    tandry::draw_image_alpha(graphics, &image_, position, alpha);
}

}  // namespace tovek::harvora
