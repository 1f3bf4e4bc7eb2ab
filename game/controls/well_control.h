#pragma once
// The farm's well on the farm screen: a pail picture whose water level shows how full the farm's
// well is, drawn among the field's objects. A click on the pail's visible pixels pours the well
// (Zeda::pour_well). The control follows the farm: when the farm gets, loses or replaces its
// well, the next sync builds the picture anew (and, given a layout group, places the control at
// "<group>/<well name>").
//
// Pictures: "root/<name>/pail", "/water" and "/mask" of the main skin; the pail is also the
// hit-test mask.
//
//     WellControl view(farm, "root/game_screen/well_ctrl");
//     parent->add_child(&view);
//     view.sync();                            // after the farm's update
#include <memory>
#include <string>

#include "game/zeda/visual_object.h"
#include "tandry/controls/control.h"

namespace tovek::harvora {

class ChangeCapacityObject;
class Well;
class Zeda;

class WellControl : public VisualObject, public tandry::Control {
public:
    // Shows the farm's well (none while it has none). The farm must outlive the control.
    explicit WellControl(Zeda& farm, std::string layout_group = {});
    ~WellControl() override;

    // Takes up the farm's well when it is another than the one shown, and moves the picture to
    // the control with the well's fill.
    void sync();
    // The well shown; null while the farm has none.
    Well* well() const { return shown_.get(); }
    bool is_hovered() const { return hovered_; }
    ChangeCapacityObject* picture() const { return picture_.get(); }

    // VisualObject: the control's y + 50; the picture at the control with the well's fill.
    int draw_priority() override;
    void draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

    // Control: every cursor event is looked at, none is taken.
    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;

private:
    // The fill picture and the hit-test mask from the well's name; none when a picture is missing.
    void build_picture();
    void show_fill();

    Zeda& farm_;
    std::string layout_group_;
    // Held so a well the farm drops stays valid until the next sync.
    std::shared_ptr<Well> shown_;
    bool hovered_ = false;
    std::unique_ptr<ChangeCapacityObject> picture_;
};

}  // namespace tovek::harvora
