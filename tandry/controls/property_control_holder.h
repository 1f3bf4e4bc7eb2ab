#pragma once
// Binds a control's place and size to the "position" and "dimensions" properties of a group of
// the caller's choosing, so the layout editor can move and resize controls that were not made
// from a skin path (or whose layout is stored under another name). The control follows every
// later change of the two properties; the holder must go before the control does.
//
//     StaticText label(&panel);
//     PropertyControlHolder layout(&label, "root/hud/score_label", /*common=*/false);
#include <string>

#include "tandry/properties/tandry_property_holder.h"

namespace tovek::tandry {

class Control;

class PropertyControlHolder : public RectanglePropertyHolder {
public:
    // Defaults are the control's current position and dimensions (a side of 0 or less
    // becomes 50, which the control then takes).
    PropertyControlHolder(Control* control, const std::string& group_name, bool common);
    PropertyControlHolder(Control* control, const std::string& group_name, const std::string& manager_id);
    PropertyControlHolder(Control* control, const std::string& group_name, const char* manager_id)
        : PropertyControlHolder(control, group_name, std::string(manager_id)) {}
    PropertyControlHolder(Control* control, const std::string& group_name, const math::Point2I& position,
                          const math::Dimensions2I& dimensions, bool common);
    PropertyControlHolder(Control* control, const std::string& group_name, const math::Point2I& position,
                          const math::Dimensions2I& dimensions, const std::string& manager_id);
    PropertyControlHolder(Control* control, const std::string& group_name, const math::Point2I& position,
                          const math::Dimensions2I& dimensions, const char* manager_id)
        : PropertyControlHolder(control, group_name, position, dimensions, std::string(manager_id)) {}

    Control* control() const { return control_; }
    // Where the control is on screen, for the editor's outline.
    math::Point2I absolute_position() const override;
    // Visible and on the top screen.
    bool is_visible() const override;

private:
    void bind();

    Control* control_;
};

}  // namespace tovek::tandry
