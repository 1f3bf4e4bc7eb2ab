#pragma once
// The layout editor's view of a control: a rectangle on the control's skin-path group in the
// language manager. The "position" and "dimensions" properties are the truth: the control
// follows them through updaters bound when its skin is applied, and the setters here only
// write the properties.
#include <string>

#include "tandry/properties/tandry_property_holder.h"

namespace tovek::tandry {

class Control;

class ControlPropertyHolder : public RectanglePropertyHolderBase {
public:
    // Registers with the published visual holders manager, if any; reads no property.
    ControlPropertyHolder(Control* control, const std::string& group_name);
    ControlPropertyHolder(Control* control, const std::string& group_name, const std::string& manager_id);
    ~ControlPropertyHolder() override;

    // The "position" property (the control's own position when the group lacks it).
    math::Point2I position() const override;
    // The size the control has, which may differ from the property.
    math::Dimensions2I dimensions() const override;
    // Write the property (nothing when the group lacks it); its updater moves the control.
    void set_position(const math::Point2I& position) override;
    void set_dimensions(const math::Dimensions2I& dimensions) override;
    math::Point2I absolute_position() const override;
    // Layout-editable, visible and on the top screen.
    bool is_visible() const override;

    // Notices from the control; the properties lead, so there is nothing to do.
    void control_position_changed() {}
    void control_dimensions_changed() {}

private:
    void write(const std::string& key, const std::string& text);
    Control* control_;
};

}  // namespace tovek::tandry
