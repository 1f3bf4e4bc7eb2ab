/*
 * Builds the farm screen's four controls over one farm and passes the farm's state on to them. The
 * constructor gives the clock its first values, and follow_farm repeats the changing ones after
 * each farm update.
 */
#include "game/controls/farm_controls.h"

#include "game/controls/field_control.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/well_control.h"
#include "game/controls/whether_time_control.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

FarmControls::FarmControls(tandry::Control* parent, Zeda& farm)
    : farm_(farm),
      field_(std::make_shared<FieldControl>(parent, &farm)),
      well_(std::make_shared<WellControl>(farm, "root/game_screen/well_ctrl")) {
    // The well is made without a parent, so it is attached by hand, before the clock and the bar
    // are made, to keep its place among the children.
    if (parent)
        parent->add_child(well_.get());
    field_->set_well_view(well_.get());
    clock_ = std::make_shared<WhetherTimeControl>(parent, "root/game_screen/whether_time_ctrl");
    stat_bar_ = std::make_shared<ItemStatControl>(parent, farm.game());
    clock_->set_day_length(farm.day_length());
    clock_->set_time_left(farm.time_left());
    clock_->set_weather(farm.weather());
    // Bars lost with the previous screen come back.
    for (const auto& plant : farm.planted())
        if (plant->is_hungry())
            field_->show_hunger(plant.get());
}

// The bar and the clock go before the well and the field they were made after.
FarmControls::~FarmControls() {
    stat_bar_.reset();
    clock_.reset();
    well_.reset();
    field_.reset();
}

// The day length is not passed again; it is set once, at construction.
void FarmControls::follow_farm() {
    clock_->set_time_left(farm_.time_left());
    clock_->set_weather(farm_.weather());
    well_->sync();
}

}  // namespace tovek::harvora
