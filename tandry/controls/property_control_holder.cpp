/*
 * Ties a control to the position and dimensions properties of a chosen group. The constructors
 * differ in where the starting rectangle comes from and how the property manager is picked, and
 * all end in the same binding step. From then on a property change moves or resizes the control
 * through its updater.
 */
#include "tandry/controls/property_control_holder.h"

#include "foundation/value_updater.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {

// The control is read before the base class is built, so it must not be null.
PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& group_name, bool common)
    : RectanglePropertyHolder(group_name, control->position(), control->dimensions(), common), control_(control) {
    bind();
}

PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& group_name,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(group_name, control->position(), control->dimensions(), manager_id),
      control_(control) {
    bind();
}

PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& group_name,
                                             const math::Point2I& position, const math::Dimensions2I& dimensions,
                                             bool common)
    : RectanglePropertyHolder(group_name, position, dimensions, common), control_(control) {
    // The given rectangle goes to the base class alone; the control is not moved to it directly
    // here.
    bind();
}

PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& group_name,
                                             const math::Point2I& position, const math::Dimensions2I& dimensions,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(group_name, position, dimensions, manager_id), control_(control) {
    bind();
}

void PropertyControlHolder::bind() {
    Control* control = control_;
    // Binding reads control_, so it runs in the constructor bodies, after the members are set. The
    // updaters hold the bare control pointer, not the holder.
    get_point("position", control->position(),
              properties::make_property_value_updater<const math::Point2I&>(
                  [control](const math::Point2I& p) { control->set_position(p); }));
    get_dimensions("dimensions", control->dimensions(),
                   properties::make_property_value_updater<const math::Dimensions2I&>(
                       [control](const math::Dimensions2I& d) { control->set_dimensions(d); }));
}

math::Point2I PropertyControlHolder::absolute_position() const { return control_->absolute_position(); }

// Unlike ControlPropertyHolder, this does not ask whether the control is layout-editable.
bool PropertyControlHolder::is_visible() const { return control_->is_visible() && is_on_top_screen(control_); }

}  // namespace tovek::tandry
