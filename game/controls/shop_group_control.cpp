/*
 * Wraps a fading button group as the shop group the items work with. The constructor builds the
 * frame, its button and the optional price text and holder from the spec, and the other methods
 * forward to these parts. Position changes go through the frame, which either jumps or fades.
 */
#include "game/controls/shop_group_control.h"

#include "framework/display/Image.h"
#include "game/controls/shop_button_ctrl.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

ShopGroupControl::ShopGroupControl(tandry::Control& shop, const ShopGroupSpec& spec)
    : moving_(spec.moving), frame_(std::make_shared<ShopButtonCtrl>()) {
    // The shop gets a raw pointer while frame_ owns the control, which is why the destructor
    // detaches it.
    shop.add_child(frame_.get());
    button_ = std::make_shared<tandry::StringButton>(frame_.get(), spec.button_path, button_style, nullptr);
    button_->set_label(spec.label);
    frame_->add_control(button_);
    // An empty path in the spec means the part is not made, so price_ and holder_ are tested for
    // null wherever they are used later.
    if (!spec.price_path.empty()) {
        price_ = std::make_unique<tandry::TextSpotProp>(frame_.get(), spec.price_path, "",
                                                        tandry::lang_property_manager_id);
        price_->spot()->set_alignment(1);
        frame_->add_spot(price_->spot_ptr());
    }
    if (!spec.holder_path.empty())
        holder_ = std::make_unique<tandry::PropertyControlHolder>(frame_.get(), spec.holder_path, false);
    // Starts hidden; the group appears once set_visible(true) is called.
    frame_->hide();
}

ShopGroupControl::~ShopGroupControl() { frame_->detach(); }

void ShopGroupControl::set_background(std::shared_ptr<Lumo::Image> picture) {
    frame_->set_image(std::move(picture));
    frame_->fit_to_image();
    // The holder takes the size after the frame has been fitted to the picture. Without an image
    // its size stays as it was.
    if (holder_ && frame_->image())
        holder_->set_dimensions(frame_->dimensions());
}

void ShopGroupControl::set_price_text(const std::wstring& text) {
    if (price_)
        price_->spot()->set_text(text);
}

void ShopGroupControl::set_on_click(std::function<void()> on_click) { button_->set_on_click(std::move(on_click)); }

void ShopGroupControl::refresh_button() { button_->refresh(); }

// In absolute coordinates, with halves rounded down: a button of 81x30 at (100, 40) gives (140,
// 55).
math::Point2I ShopGroupControl::button_centre() const {
    const math::Point2I at = button_->absolute_position();
    const math::Dimensions2I size = button_->dimensions();
    return {at.x + size.width / 2, at.y + size.height / 2};
}

math::Dimensions2I ShopGroupControl::dimensions() const { return frame_->dimensions(); }

math::Point2I ShopGroupControl::position() const { return frame_->position(); }

// Jumps even for a moving group; move_to is the one that may fade.
void ShopGroupControl::set_position(const math::Point2I& position) {
    frame_->place_at(position);
}

void ShopGroupControl::move_to(const math::Point2I& position) {
    if (moving_)
        frame_->move_to(position);
    else
        frame_->place_at(position);
}

bool ShopGroupControl::update(float dt) { return frame_->update(dt); }

void ShopGroupControl::set_visible(bool visible) { frame_->set_visible(visible); }

bool ShopGroupControl::is_visible() const { return frame_->is_visible(); }

void ShopGroupControl::detach() { frame_->detach(); }

}  // namespace tovek::harvora
