#pragma once
// A group of shop buttons over a background that moves by fading: it fades out (8 per second,
// 0.125 s), jumps to its new place and fades in again. While it fades it draws a snapshot of
// itself with its children hidden; at rest its buttons are live again. All timing comes from
// update.
//
//     auto group = std::make_shared<ShopButtonCtrl>();
//     group->set_image(background);
//     group->move_to({320, 410});
//     if (group->update(dt)) shop.invalidate();
#include <memory>

#include "foundation/math_types.h"
#include "game/controls/controls_holder.h"

namespace Lumo {
class MemoryImage;
}

namespace tovek::harvora {

class ShopButtonCtrl : public ControlsHolder {
public:
    static constexpr float fade_rate = 8.0f;

    ShopButtonCtrl();
    ~ShopButtonCtrl() override;

    // Starts a fading move; nothing when the target is the one it has already.
    void move_to(const math::Point2I& target);
    // Puts the group there at once, without a fade, as its target.
    void place_at(const math::Point2I& position);
    // One fade step; true while the group fades.
    bool update(float dt);

    float alpha() const { return alpha_; }
    float rate() const { return rate_; }
    const math::Point2I& target() const { return target_; }
    bool is_fading() const { return snapshot_ || snapshot_pending_; }
    Lumo::MemoryImage* snapshot() const { return snapshot_.get(); }

    void on_draw(Lumo::Graphics& graphics) override;

private:
    void take_snapshot();

    math::Point2I target_{0, 0};
    float alpha_ = 1.0f;
    float rate_ = fade_rate;
    bool snapshot_pending_ = false;
    std::shared_ptr<Lumo::MemoryImage> snapshot_;
};

}  // namespace tovek::harvora
