/*
 * Reads typed values from one property group, with text as the common form. get_int, get_float,
 * get_bool and get_link all go through the virtual get_string, so an override of it affects each
 * of them. The group is a raw pointer that the manager can clear through unbind(), so reads test
 * it first and fall back to the default or null.
 */
#include "foundation/property_holder.h"

#include "foundation/value_text.h"

namespace tovek::properties {

PropertyHolder::PropertyHolder(PropertyManager& manager, const std::string& group_name) : manager_(&manager) {
    group_ = manager.find_properties(group_name);
    if (!group_) group_ = manager.create_properties(group_name).get();
    manager.register_holder(*this);
}

// The parent is kept as a raw pointer and followed by each bound get_string call, so it must
// outlive the reads made through this holder.
PropertyHolder::PropertyHolder(PropertyManager& manager, PropertyHolder* parent, Properties* group)
    : manager_(&manager), group_(group), parent_(parent) {
    manager.register_holder(*this);
}

PropertyHolder::~PropertyHolder() {
    // A child's updaters are filed under its parent and go with the parent.
    if (group_ && !parent_) group_->remove_updaters_of(this);
    if (manager_) manager_->unregister_holder(*this);
}

std::string PropertyHolder::get_string(const std::string& key, const std::string& default_text,
                                       const PropertyValueUpdaterPtr& updater) {
    if (!group_) return default_text;
    Property* property = group_->find_property(key);
    if (!property) {
        auto created = std::make_shared<Property>(key, default_text);
        group_->add_property(created);
        property = created.get();
    }
    // Copied, so the updater and the caller get the same text even if the property changes
    // meanwhile.
    const std::string value = property->value();
    if (parent_) {
        if (Properties* parent_group = parent_->properties()) {
            // The parent's group gets the default, not the value read: with speed 7 in the linked
            // group and a default of 5, a missing parent key is created as 5 while the caller gets
            // 7.
            if (!parent_group->find_property(key)) parent_group->add_property(std::make_shared<Property>(key, default_text));
            parent_group->add_updater(key, parent_, updater);
        }
    } else {
        group_->add_updater(key, this, updater);
    }
    if (updater) updater->update(value);
    return value;
}

std::int32_t PropertyHolder::get_int(const std::string& key, std::int32_t default_value,
                                     const PropertyValueUpdaterPtr& updater) {
    if (!group_) return default_value;
    return text_to_int(get_string(key, int_to_text(default_value), updater));
}

float PropertyHolder::get_float(const std::string& key, float default_value, const PropertyValueUpdaterPtr& updater) {
    if (!group_) return default_value;
    return text_to_float(get_string(key, float_to_text(default_value), updater));
}

bool PropertyHolder::get_bool(const std::string& key, bool default_value, const PropertyValueUpdaterPtr& updater) {
    if (!group_) return default_value;
    return text_to_bool(get_string(key, bool_to_text(default_value), updater));
}

Properties* PropertyHolder::get_link(const std::string& key, const std::string& default_group) {
    if (!group_) return nullptr;
    // The link flag belongs to a property of this group, so a key seen through a link is
    // copied here first.
    if (!group_->own_property(key)) {
        if (Property* seen = group_->find_property(key)) {
            group_->add_property(std::make_shared<Property>(key, seen->value()));
        }
    }
    // The first pass may find the target group missing and create it; the second then links to it.
    // group_ is tested again because the calls in between may leave this holder unbound.
    for (int attempt = 0; attempt < 2 && group_; ++attempt) {
        const std::string target_name = get_string(key, default_group);
        if (!group_) return nullptr;
        if (Property* own = group_->own_property(key)) own->set_link(true);
        if (Properties* target = group_->link(target_name)) return target;
        if (!manager_ || manager_->find_properties(target_name)) return nullptr;  // refused
        manager_->create_properties(target_name);
    }
    return nullptr;
}

}  // namespace tovek::properties
