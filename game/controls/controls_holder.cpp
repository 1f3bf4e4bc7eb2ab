/*
 * Paints a background picture with spots over it and holds shared references to child controls,
 * which it only shows, hides and releases.
 */
#include "game/controls/controls_holder.h"

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "tandry/spots/spot.h"

namespace tovek::harvora {

ControlsHolder::ControlsHolder() { set_dimensions({100, 60}); }

ControlsHolder::~ControlsHolder() {
    controls_.clear();
    spots_.clear();
}

void ControlsHolder::set_image(Lumo::Image* image) {
    // Letting go of the shared picture leaves the caller alone responsible for keeping the new one
    // alive.
    kept_image_.reset();
    image_ = image;
}

void ControlsHolder::set_image(std::shared_ptr<Lumo::Image> image) {
    // The raw pointer must be read before the move empties the shared one; drawing and fitting use
    // image_ alone.
    image_ = image.get();
    kept_image_ = std::move(image);
}

void ControlsHolder::add_spot(std::shared_ptr<tandry::BasicSpot> spot) {
    if (spot)
        spots_.push_back(std::move(spot));
}

void ControlsHolder::add_control(std::shared_ptr<tandry::Control> control) {
    if (control)
        controls_.push_back(std::move(control));
}

void ControlsHolder::fit_to_image() {
    // Without a picture the size stays as it was, 100 x 60 at first.
    if (image_)
        set_dimensions({image_->GetWidth(), image_->GetHeight()});
}

void ControlsHolder::set_children_visible(bool visible) {
    for (const auto& control : controls_)
        control->set_visible(visible);
    for (const auto& spot : spots_)
        spot->set_visible(visible);
}

void ControlsHolder::on_draw(Lumo::Graphics& graphics) {
    if (image_)
        graphics.DrawImage(image_, 0, 0);
    for (const auto& spot : spots_)
        spot->draw(graphics);
}

}  // namespace tovek::harvora
