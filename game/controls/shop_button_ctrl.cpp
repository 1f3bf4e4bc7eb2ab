/*
 * Fades on one signed rate: move_to makes it negative, update lowers alpha_ to 0, moves the
 * control and turns the rate positive until alpha_ is back at 1. move_to takes no picture itself;
 * it sets snapshot_pending_ and the next update takes it. on_draw shows the live children or the
 * picture depending on whether snapshot_ is set.
 */
#include "game/controls/shop_button_ctrl.h"

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/control_picture.h"
#include "tandry/base/draw_utils.h"

namespace tovek::harvora {

ShopButtonCtrl::ShopButtonCtrl() = default;

ShopButtonCtrl::~ShopButtonCtrl() { snapshot_.reset(); }

void ShopButtonCtrl::move_to(const math::Point2I& target) {
    if (target == target_)
        return;
    // A fade-out under way just gets the new target; a fade-in turns back from its present alpha_.
    if (rate_ > 0.0f)
        rate_ = -rate_;
    target_ = target;
    if (!snapshot_)
        snapshot_pending_ = true;
}

void ShopButtonCtrl::place_at(const math::Point2I& position) {
    target_ = position;
    set_position(position);
}

void ShopButtonCtrl::take_snapshot() {
    snapshot_pending_ = false;
    set_children_visible(true);
    // Dropped first: while it has one, the control draws its snapshot.
    snapshot_.reset();
    snapshot_ = control_picture(*this);
    set_children_visible(false);
}

bool ShopButtonCtrl::update(float dt) {
    if (!snapshot_ && !snapshot_pending_)
        return false;
    if (snapshot_pending_)
        take_snapshot();
    alpha_ += rate_ * dt;
    // With steps of 0.05 s alpha_ goes 1, 0.6, 0.2 and is then clamped to 0.
    if (alpha_ <= 0.0f) {
        alpha_ = 0.0f;
        rate_ = -rate_;
        set_position(target_);
        snapshot_pending_ = true;
    } else if (alpha_ >= 1.0f) {
        alpha_ = 1.0f;
        snapshot_.reset();
        set_children_visible(true);
    }
    invalidate();
    return true;
}

void ShopButtonCtrl::on_draw(Lumo::Graphics& graphics) {
    if (!snapshot_) {
        ControlsHolder::on_draw(graphics);
        return;
    }
    tandry::draw_image_alpha(graphics, snapshot_.get(), {0, 0}, static_cast<int>(alpha_ * 255.0f));
}

}  // namespace tovek::harvora
