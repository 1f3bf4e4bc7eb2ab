/*
 * Keeps a spot's rectangle and tells derived spots when it changes, then passes drawing and time
 * on to their hooks. The image spot draws from that rectangle, either stretched or cut to it.
 */
#include "tandry/spots/spot.h"

#include <algorithm>

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"

namespace tovek::tandry {

void BasicSpot::set_position(const math::Point2I& position) {
    if (position != rect_.top_left)
        rect_ = math::Rect2(position, rect_.size());
    on_position_changed();
}

void BasicSpot::set_dimensions(const math::Dimensions2I& dimensions) {
    if (dimensions == rect_.size())
        return;
    rect_ = math::Rect2(rect_.top_left, dimensions);
    on_dimensions_changed();
}

void BasicSpot::set_rect(const math::Rect2& rect) {
    if (rect == rect_)
        return;
    const bool moved = rect.top_left != rect_.top_left;
    const bool resized = rect.size() != rect_.size();
    // Both flags are worked out before this assignment, and both hooks run after it, so each hook
    // already sees the final position and size.
    rect_ = rect;
    if (moved)
        on_position_changed();
    if (resized)
        on_dimensions_changed();
}

void BasicSpot::draw(Lumo::Graphics& graphics) {
    if (visible_)
        on_draw(graphics);
}

bool BasicSpot::calculate(float seconds) { return on_calculate(seconds); }

math::Dimensions2I ImageSpot::image_dimensions() const {
    return image_ ? math::Dimensions2I(image_->GetWidth(), image_->GetHeight()) : math::Dimensions2I(0, 0);
}

void ImageSpot::on_draw(Lumo::Graphics& graphics) {
    if (!image_)
        return;
    math::Point2I at = position();
    const math::Dimensions2I size = dimensions();
    if (centered_) {
        // An image larger than the spot gets a negative shift: 24 wide in 20 starts 2 pixels to
        // the left.
        at.x += (size.width - image_->GetWidth()) / 2;
        at.y += (size.height - image_->GetHeight()) / 2;
    }
    if (scale_ != 1.0f) {
        // The size is rounded to the nearest pixel: 15 wide at scale 1.5 is 22.5, drawn as 23.
        graphics.DrawImageStretched(image_, at.x, at.y, static_cast<int>(size.width * scale_ + 0.5f),
                                    static_cast<int>(size.height * scale_ + 0.5f));
        return;
    }
    graphics.DrawImageRegion(image_, at.x, at.y,
                             Lumo::Rect(0, 0, std::min(size.width, image_->GetWidth()),
                                        std::min(size.height, image_->GetHeight())));
}

}  // namespace tovek::tandry
