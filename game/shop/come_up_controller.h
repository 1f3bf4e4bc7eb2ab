#pragma once
// A popup growing out of the point where the player clicked (or shrinking back into it): the
// controller draws a picture of the popup stretched from nothing at the start point to its
// full size at its place, while a blocker on the underlying control takes all of its input.
// Its time moves with the updates alone, so the popup opens after the same updates whether
// frames are drawn or not. It is never saved.
//
//     auto grow = std::make_shared<ComeUpControlFromPointController>(picture, click, place, size, 0.15f,
//                                                                    [this] { show_popup(); }, &shop, false);
//     controllers.add(grow);
#include <functional>
#include <memory>

#include "foundation/math_types.h"
#include "game/zeda/controller.h"
#include "tandry/controls/control.h"

namespace Lumo {
class Image;
}

namespace tovek::harvora {

class ComeUpControlFromPointController : public Controller {
public:
    // Takes every event and reports it handled, so that while it is a child of a control, the
    // control and its other children get no input. It covers the control's rectangle, so the
    // mouse stops at it too.
    class AllEventsHandler : public tandry::Control {
    public:
        tandry::EventFilterResult wants_event(const tandry::events::Event&) override { return true; }
        tandry::EventResult on_event(const tandry::events::Event&) override { return true; }
    };

    // reverse false grows from the start point to the top-left end at the full size; true
    // shrinks back. The blocker joins the control (none without a control).
    ComeUpControlFromPointController(std::shared_ptr<Lumo::Image> picture, const math::Point2I& start,
                                     const math::Point2I& end, const math::Dimensions2I& size, float duration,
                                     std::function<void()> on_finished, tandry::Control* control, bool reverse);
    // Releases the blocker, so the control takes input again.
    ~ComeUpControlFromPointController() override;
    ComeUpControlFromPointController(const ComeUpControlFromPointController&) = delete;
    ComeUpControlFromPointController& operator=(const ComeUpControlFromPointController&) = delete;

    // Never saved: both fail the stream.
    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

    // The time moves on; at the duration the blocker goes, the controller finishes and the
    // callback runs (once). The control is asked to redraw either way, before the callback.
    void update(float dt) override;
    // The picture stretched to the share of the time passed (1 - share when reverse), its
    // corner that share of the way from the start to the end.
    void draw(Lumo::Graphics& graphics) override;

    bool blocking() const { return blocker_ != nullptr; }
    const AllEventsHandler* blocker() const { return blocker_.get(); }
    float elapsed() const { return elapsed_; }

private:
    math::Point2I start_;
    math::Point2I end_;
    math::Dimensions2I size_;
    tandry::Control* control_;
    bool reverse_;
    float duration_;
    float elapsed_ = 0.0f;
    std::shared_ptr<Lumo::Image> picture_;
    std::function<void()> on_finished_;
    std::shared_ptr<AllEventsHandler> blocker_;
};

}  // namespace tovek::harvora
