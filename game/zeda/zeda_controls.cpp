/*
 * Builds and drops the on-screen controls of a farm. Attaching first detaches the old set, then
 * makes the new controls for the given parent and copies the current day length, time left and
 * weather into them. The menu calls pass through to the stat control, and report no request while
 * none is attached.
 */
#include "game/controls/field_control.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/well_control.h"
#include "game/controls/whether_time_control.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

void Zeda::attach_controls(tandry::Control* parent) {
    detach_controls();
    field_control_ = std::make_shared<FieldControl>(parent, this);
    well_control_ = std::make_shared<WellControl>(*this, "root/game_screen/well_ctrl");
    // The well control's constructor takes no parent, so it is added by hand; with a null parent
    // it stays outside the tree.
    if (parent)
        parent->add_child(well_control_.get());
    whether_time_control_ = std::make_shared<WhetherTimeControl>(parent, "root/game_screen/whether_time_ctrl");
    stat_control_ = std::make_shared<ItemStatControl>(parent, game_);
    whether_time_control_->set_day_length(day_length_);
    whether_time_control_->set_time_left(time_left_);
    whether_time_control_->set_weather(weather_.kind);
    // Bars lost with the previous screen come back.
    for (const auto& plant : planted())
        if (plant->is_hungry())
            field_control_->show_hunger(plant.get());
}

void Zeda::detach_controls() {
    stat_control_.reset();
    whether_time_control_.reset();
    well_control_.reset();
    field_control_.reset();
}

bool Zeda::menu_requested() const { return stat_control_ && stat_control_->menu_requested(); }

void Zeda::clear_menu_request() {
    if (stat_control_)
        stat_control_->clear_menu_request();
}

}  // namespace tovek::harvora
