/*
 * Reads typed values from a property group that belongs to a manager chosen by id. The typed
 * getters turn their default into text, go through get_string, and parse what comes back, so the
 * move of a key between managers happens in that one place. A rectangle holder reads its two keys
 * once while it is constructed, then works directly on the stored properties. It also enters
 * itself with the layout editor, when there is one, and leaves it on destruction.
 */
#include "tandry/properties/tandry_property_holder.h"

#include "foundation/exception.h"
#include "foundation/error_report.h"
#include "foundation/value_text.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/visual_holders_manager.h"

namespace tovek::tandry {

namespace {

// Runs while the base class is being initialised, which needs a reference, so a missing manager
// has to end in an exception and the holder is never constructed.
properties::PropertyManager& registered_manager(const std::string& id) {
    if (TandryPropertyManager* manager = property_manager_by_id(id)) return *manager;
    const std::string text = "No property manager is registered under '" + id + "'";
    report_and_throw(SourceLocation{"TandryPropertyHolder", 0, "tovek::tandry::TandryPropertyHolder"}, Exception(text.c_str()));
}

std::string id_of(bool common) { return common ? common_property_manager_id : lang_property_manager_id; }

// Each direction is mended on its own: 0 by 120 becomes 50 by 120, and -4 by 0 becomes 50 by 50.
math::Dimensions2I usable_size(const math::Dimensions2I& size) {
    return math::Dimensions2I(size.width <= 0 ? 50 : size.width, size.height <= 0 ? 50 : size.height);
}

}  // namespace

TandryPropertyHolder::TandryPropertyHolder(const std::string& group_name, bool common)
    : TandryPropertyHolder(group_name, id_of(common)) {}

TandryPropertyHolder::TandryPropertyHolder(const std::string& group_name, const std::string& manager_id)
    : PropertyHolder(registered_manager(manager_id), group_name), manager_id_(manager_id) {}

TandryPropertyHolder::TandryPropertyHolder(const std::string& manager_id, PropertyHolder* parent,
                                           properties::Properties* group)
    : PropertyHolder(registered_manager(manager_id), parent, group), manager_id_(manager_id) {}

std::string TandryPropertyHolder::get_string(const std::string& key, const std::string& default_text,
                                             const properties::PropertyValueUpdaterPtr& updater) {
    // The move must come before the base class reads, so that the read finds the key in this
    // holder's group. A holder of a manager under some other id reads without moving anything, and
    // an unbound one skips the move too.
    if (properties() && manager_id_ == common_property_manager_id) {
        move_property_to_manager(name(), key, true);
    } else if (properties() && manager_id_ == lang_property_manager_id) {
        move_property_to_manager(name(), key, false);
    }
    return PropertyHolder::get_string(key, default_text, updater);
}

math::Point2I TandryPropertyHolder::get_point(const std::string& key, const math::Point2I& default_value,
                                              const properties::PropertyValueUpdaterPtr& updater) {
    // An unbound holder answers here, without turning the default into text and parsing it again.
    if (!properties()) return default_value;
    // The default is used twice: as text when the key has no value, and as the result when the
    // stored text cannot be read as a point.
    return properties::parse_point2(get_string(key, properties::int_pair_to_string(default_value), updater), default_value);
}

math::Dimensions2I TandryPropertyHolder::get_dimensions(const std::string& key, const math::Dimensions2I& default_value,
                                                        const properties::PropertyValueUpdaterPtr& updater) {
    if (!properties()) return default_value;
    return properties::parse_dimensions2(get_string(key, properties::int_pair_to_string(default_value), updater),
                                         default_value);
}

math::Vector2I TandryPropertyHolder::get_vector(const std::string& key, const math::Vector2I& default_value,
                                                const properties::PropertyValueUpdaterPtr& updater) {
    if (!properties()) return default_value;
    return properties::parse_vector2(get_string(key, properties::vector2_to_string(default_value), updater),
                                     default_value);
}

Lumo::Color TandryPropertyHolder::get_color(const std::string& key, const Lumo::Color& default_value,
                                            const properties::PropertyValueUpdaterPtr& updater) {
    if (!properties()) return default_value;
    // No default is passed to the parser, unlike in the getters above: a stored text with too few
    // numbers gives opaque black, not default_value.
    return properties::parse_color(get_string(key, properties::color_to_string(default_value), updater));
}

std::shared_ptr<TandryPropertyHolder> TandryPropertyHolder::create_linked_holder(const std::string& key,
                                                                                 const std::string& default_group) {
    properties::Properties* linked = get_link(key, default_group);
    if (!linked) return nullptr;
    // The linked holder gets the same manager id, so its reads move keys into the same manager as
    // this holder's reads do.
    return std::make_shared<TandryPropertyHolder>(manager_id_, this, linked);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, bool common)
    : RectanglePropertyHolder(group_name, math::Point2I(0, 0), math::Dimensions2I(50, 50), id_of(common)) {}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, const math::Point2I& default_position,
                                                 const math::Dimensions2I& default_dimensions, bool common)
    : RectanglePropertyHolder(group_name, default_position, default_dimensions, id_of(common)) {}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id)
    : RectanglePropertyHolder(group_name, math::Point2I(0, 0), math::Dimensions2I(50, 50), manager_id) {}

// The other constructors end here, so the default size is corrected and the rectangle set up in
// one place.
RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, const math::Point2I& default_position,
                                                 const math::Dimensions2I& default_dimensions,
                                                 const std::string& manager_id)
    : RectanglePropertyHolderBase(group_name, manager_id),
      default_position_(default_position),
      default_dimensions_(usable_size(default_dimensions)) {
    // Has to follow the two defaults, since it passes them to the getters.
    init_rectangle();
}

RectanglePropertyHolder::~RectanglePropertyHolder() {
    // The editor is given this object's address in init_rectangle, so it has to forget it before
    // the object is gone. The instance is looked up again because the editor may have come or gone
    // since then.
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance()) editor->remove_holder(this);
}

void RectanglePropertyHolder::init_rectangle() {
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance()) editor->add_holder(this);
    // The results are dropped on purpose: reading through get_string brings both keys into this
    // holder's manager, which position and dimensions do not do themselves.
    get_point("position", default_position_);
    get_dimensions("dimensions", default_dimensions_);
}

// Looks at the stored property directly instead of calling get_string, so it stays const and moves
// no key. The text is parsed on every call, so a changed property shows at once.
math::Point2I RectanglePropertyHolder::position() const {
    const properties::Property* property = properties() ? properties()->find_property("position") : nullptr;
    return property ? properties::parse_point2(property->value(), default_position_) : default_position_;
}

math::Dimensions2I RectanglePropertyHolder::dimensions() const {
    const properties::Property* property = properties() ? properties()->find_property("dimensions") : nullptr;
    // The default covers a missing key, an unbound holder and a text that cannot be read. The
    // minimum of 50 is not applied to a stored size.
    return property ? properties::parse_dimensions2(property->value(), default_dimensions_) : default_dimensions_;
}

void RectanglePropertyHolder::set_position(const math::Point2I& position) {
    // Only a property that exists is changed; when the key is missing the new position is dropped,
    // not added.
    if (properties::Property* property = properties() ? properties()->find_property("position") : nullptr) {
        property->set_value(properties::int_pair_to_string(position));
    }
}

void RectanglePropertyHolder::set_dimensions(const math::Dimensions2I& dimensions) {
    if (properties::Property* property = properties() ? properties()->find_property("dimensions") : nullptr) {
        // Written as given: usable_size corrects only the default, so a width of 0 is stored as 0.
        property->set_value(properties::int_pair_to_string(dimensions));
    }
}

}  // namespace tovek::tandry
