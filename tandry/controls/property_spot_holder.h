#pragma once
// The layout editor's view of a spot that a control draws inside itself: a rectangle on a
// property group whose "position" and "dimensions" lead. The spot takes the stored values at
// construction (a group without them puts it at (0, 0), 50 x 50) and follows every later
// change; the setters only write the properties. The spot and the control must outlive it.
//
//     PropertySpotHolder layout(&icon, this, "root/hud/icon", false, false);
#include <string>

#include "tandry/properties/tandry_property_holder.h"

namespace tovek::tandry {

class BasicSpot;
class Control;

class PropertySpotHolder : public RectanglePropertyHolder {
public:
    // In the common manager (common) or the language manager. With skip_dimensions the spot
    // keeps its size whatever "dimensions" holds.
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& group_name, bool skip_dimensions,
                       bool common);
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& group_name, bool skip_dimensions,
                       const std::string& manager_id);
    PropertySpotHolder(BasicSpot* spot, Control* control, const std::string& group_name, bool skip_dimensions,
                       const char* manager_id)
        : PropertySpotHolder(spot, control, group_name, skip_dimensions, std::string(manager_id)) {}

    // The control's absolute position plus the spot's own position.
    math::Point2I absolute_position() const override;
    // Whether the control is on the top screen.
    bool is_visible() const override;

private:
    void bind(bool skip_dimensions);

    BasicSpot* spot_;
    Control* control_;
};

}  // namespace tovek::tandry
