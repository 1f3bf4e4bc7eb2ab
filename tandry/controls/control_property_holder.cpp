/*
 * Gives the layout editor a control's rectangle by way of the properties of its group. Setters
 * change only the property text, and the control follows through updaters bound by the holder's
 * user. Construction and destruction keep the editor's list of holders in step with the living
 * ones.
 */
#include "tandry/controls/control_property_holder.h"

#include "foundation/property.h"
#include "foundation/value_text.h"
#include "tandry/controls/control.h"
#include "tandry/properties/visual_holders_manager.h"

namespace tovek::tandry {

ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& group_name)
    : RectanglePropertyHolderBase(group_name), control_(control) {
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance())
        editor->add_holder(this);
}

ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& group_name,
                                             const std::string& manager_id)
    : RectanglePropertyHolderBase(group_name, manager_id), control_(control) {
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance())
        editor->add_holder(this);
}

ControlPropertyHolder::~ControlPropertyHolder() {
    // The manager is looked up again rather than remembered, since it may have appeared or gone
    // since construction.
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance())
        editor->remove_holder(this);
}

math::Point2I ControlPropertyHolder::position() const {
    // The control's own position serves when there is no property manager or no such property, and
    // is also handed to the parser as its fallback.
    const properties::Property* property = properties() ? properties()->find_property("position") : nullptr;
    return property ? properties::parse_point2(property->value(), control_->position()) : control_->position();
}

math::Dimensions2I ControlPropertyHolder::dimensions() const { return control_->dimensions(); }

void ControlPropertyHolder::write(const std::string& key, const std::string& text) {
    // A missing manager or key drops the write silently; no property is created.
    if (properties::Property* property = properties() ? properties()->find_property(key) : nullptr)
        property->set_value(text);
}

void ControlPropertyHolder::set_position(const math::Point2I& position) {
    write("position", properties::int_pair_to_string(position));
}

void ControlPropertyHolder::set_dimensions(const math::Dimensions2I& dimensions) {
    write("dimensions", properties::int_pair_to_string(dimensions));
}

math::Point2I ControlPropertyHolder::absolute_position() const { return control_->absolute_position(); }

bool ControlPropertyHolder::is_visible() const {
    // Controls are not layout-editable by default, so a plain control stays hidden from the
    // editor.
    return control_->is_layout_editable() && control_->is_visible() && is_on_top_screen(control_);
}

}  // namespace tovek::tandry
