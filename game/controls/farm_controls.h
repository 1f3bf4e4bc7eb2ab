#pragma once
// The farm's controls on the farm screen, under the parent in this order: the field view, the
// well (placed by "root/game_screen/well_ctrl/<pail name>"), the day clock
// ("root/game_screen/whether_time_ctrl") and the statistics bar; the water bars of the plants
// that are thirsty when they are made come back. The farm knows nothing of them: after each of
// the farm's updates, and after a new day started, follow_farm shows its clock, field and well
// as they are now.
//
//     FarmControls controls(screen_root, farm);
//     farm.update(dt);
//     controls.follow_farm();
//     if (controls.stat_bar().menu_requested()) { ... }
#include <memory>

namespace tovek::tandry {
class Control;
}

namespace tovek::harvora {

class FieldControl;
class ItemStatControl;
class WellControl;
class WhetherTimeControl;
class Zeda;

class FarmControls {
public:
    // The farm and the parent must outlive the controls.
    FarmControls(tandry::Control* parent, Zeda& farm);
    ~FarmControls();
    FarmControls(const FarmControls&) = delete;
    FarmControls& operator=(const FarmControls&) = delete;

    // The clock's time left and weather, the field and clock redrawn, the well taken up anew.
    void follow_farm();

    FieldControl& field() const { return *field_; }
    WellControl& well() const { return *well_; }
    WhetherTimeControl& clock() const { return *clock_; }
    ItemStatControl& stat_bar() const { return *stat_bar_; }

private:
    Zeda& farm_;
    std::shared_ptr<FieldControl> field_;
    std::shared_ptr<WellControl> well_;
    std::shared_ptr<WhetherTimeControl> clock_;
    std::shared_ptr<ItemStatControl> stat_bar_;
};

}  // namespace tovek::harvora
