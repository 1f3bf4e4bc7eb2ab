/*
 * Moves a popup's picture between a point and its full place while input to the control below is
 * held back. The constructor adds the blocker to the control by raw pointer and keeps the
 * ownership here; update() alone advances the time, and draw() only derives position and size from
 * it. The control is held as a plain pointer, so it has to outlive the updates.
 */
#include "game/shop/come_up_controller.h"

#include <algorithm>
#include <utility>

#include "framework/display/Graphics.h"

namespace tovek::harvora {

ComeUpControlFromPointController::ComeUpControlFromPointController(
    std::shared_ptr<Lumo::Image> picture, const math::Point2I& start, const math::Point2I& end,
    const math::Dimensions2I& size, float duration, std::function<void()> on_finished, tandry::Control* control,
    bool reverse)
    : start_(start),
      end_(end),
      size_(size),
      control_(control),
      reverse_(reverse),
      duration_(duration),
      picture_(std::move(picture)),
      on_finished_(std::move(on_finished)) {
    if (control_) {
        blocker_ = std::make_shared<AllEventsHandler>();
        control_->add_child(blocker_.get());
        blocker_->set_dimensions(control_->dimensions());
    }
}

ComeUpControlFromPointController::~ComeUpControlFromPointController() = default;

void ComeUpControlFromPointController::write(io::OStream& out) const {
    out.fail("A popup's growth is never saved.");
}

void ComeUpControlFromPointController::read(io::IStream& in) { in.fail("A popup's growth is never saved."); }

void ComeUpControlFromPointController::update(float dt) {
    // A finished controller ignores further updates, which keeps the callback to a single run.
    if (is_finished()) return;
    elapsed_ += dt;
    // Reaching the duration exactly counts as done, and a duration of 0 finishes on the first
    // update.
    const bool done = !(elapsed_ < duration_);
    if (done) {
        blocker_.reset();
        finish();
    }
    if (control_) control_->invalidate();
    // Last: the callback may close the popup and the control with it.
    if (done && on_finished_) on_finished_();
}

void ComeUpControlFromPointController::draw(Lumo::Graphics& graphics) {
    float share = duration_ > 0.0f ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
    if (reverse_) share = 1.0f - share;
    const float x = static_cast<float>(start_.x) + static_cast<float>(end_.x - start_.x) * share;
    const float y = static_cast<float>(start_.y) + static_cast<float>(end_.y - start_.y) * share;
    // Adding 0.5 rounds to the nearest pixel: a width of 301 at share 0.5 gives 151. Sizes that
    // round to 0 are not drawn.
    const auto width = static_cast<int>(static_cast<float>(size_.width) * share + 0.5f);
    const auto height = static_cast<int>(static_cast<float>(size_.height) * share + 0.5f);
    if (picture_ && width > 0 && height > 0) {
        graphics.DrawImageStretched(picture_.get(), static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f), width,
                                    height);
    }
}

}  // namespace tovek::harvora
