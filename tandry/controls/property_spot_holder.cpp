/*
 * Ties a spot to stored rectangle properties: once the base has created them, bind gives the
 * position, and optionally the size, an updater that writes into the spot. The position and
 * visibility queries read the spot and the control at each call, so nothing is cached here.
 */
#include "tandry/controls/property_spot_holder.h"

#include "foundation/value_updater.h"
#include "tandry/controls/control.h"
#include "tandry/spots/spot.h"

namespace tovek::tandry {

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& group_name,
                                       bool skip_dimensions, bool common)
    : RectanglePropertyHolder(group_name, common), spot_(spot), control_(control) {
    bind(skip_dimensions);
}

PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& group_name,
                                       bool skip_dimensions, const std::string& manager_id)
    : RectanglePropertyHolder(group_name, manager_id), spot_(spot), control_(control) {
    bind(skip_dimensions);
}

// The base made both properties; each read enters its updater and applies the stored text now.
void PropertySpotHolder::bind(bool skip_dimensions) {
    // The updaters capture this local pointer and not the holder, so the spot is all they touch.
    BasicSpot* spot = spot_;
    get_point("position", spot->position(),
              properties::make_property_value_updater<const math::Point2I&>(
                  [spot](const math::Point2I& position) { spot->set_position(position); }));
    // Skipping leaves out only the updater; the "dimensions" property still exists in the group.
    if (!skip_dimensions)
        get_dimensions("dimensions", spot->dimensions(),
                       properties::make_property_value_updater<const math::Dimensions2I&>(
                           [spot](const math::Dimensions2I& dimensions) { spot->set_dimensions(dimensions); }));
}

math::Point2I PropertySpotHolder::absolute_position() const {
    // With the control at (100, 40) and the spot at (5, 8) the result is (105, 48).
    const math::Point2I origin = control_->absolute_position();
    const math::Point2I own = spot_->position();
    return math::Point2I(origin.x + own.x, origin.y + own.y);
}

bool PropertySpotHolder::is_visible() const { return is_on_top_screen(control_); }

}  // namespace tovek::tandry
