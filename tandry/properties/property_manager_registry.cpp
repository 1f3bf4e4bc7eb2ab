/*
 * Keeps property managers by id and lets the rest of the library reach them through one published
 * registry pointer in the library state. The free accessors look the pointer up on each call, so
 * they follow whatever registry is published at that moment. Moving a property uses the same
 * accessors to take a key out of one of the two standard managers and put it into the other.
 */
#include "tandry/properties/property_manager_registry.h"

#include "tandry/base/library_state.h"
#include "tandry/config/config_values.h"

namespace tovek::tandry {

namespace {

struct PublishedRegistry {
    PropertyManagerRegistry* registry = nullptr;
};

PropertyManagerRegistry*& published() { return LibraryState::in_use().part<PublishedRegistry>().registry; }

}  // namespace

void PropertyManagerRegistry::add(const std::string& id, const std::string& file_name) {
    auto manager = std::make_shared<TandryPropertyManager>();
    manager->open(file_name);
    // Done before the manager is stored, so a lookup never meets one whose saving has yet to be
    // suppressed. The setting is read at each add; changing it later does not affect managers
    // already added.
    if (saving_suppressed_ || !config_use_visual_property_holders()) manager->suppress_saving();
    // The old manager goes only after the new one is stored, so a lookup during its save finds
    // the new one.
    std::shared_ptr<TandryPropertyManager> old = std::move(managers_[id]);
    managers_[id] = std::move(manager);
    old.reset();
}

void PropertyManagerRegistry::remove(std::string_view id) {
    auto found = managers_.find(id);
    if (found == managers_.end()) return;
    // The share is taken out before the erase and released after it, so a save made as the manager
    // goes runs when the map no longer holds the id.
    std::shared_ptr<TandryPropertyManager> old = std::move(found->second);
    managers_.erase(found);
    old.reset();
}

TandryPropertyManager* PropertyManagerRegistry::find(std::string_view id) const {
    auto found = managers_.find(id);
    return found == managers_.end() ? nullptr : found->second.get();
}

void PropertyManagerRegistry::managers(std::vector<std::shared_ptr<TandryPropertyManager>>& list) const {
    list.clear();
    // The list holds shares, so a manager in it stays alive even if it is removed from the
    // registry meanwhile.
    for (const auto& [id, manager] : managers_) list.push_back(manager);
}

void PropertyManagerRegistry::suppress_saving() {
    // The flag covers managers added later; the loop covers those already here.
    saving_suppressed_ = true;
    for (const auto& [id, manager] : managers_) manager->suppress_saving();
}

// The pointer is borrowed: the registry has to outlive its publication, or be withdrawn with null
// before it is destroyed.
void set_property_manager_registry(PropertyManagerRegistry* registry) { published() = registry; }

PropertyManagerRegistry* property_manager_registry() { return published(); }

TandryPropertyManager* property_manager_by_id(std::string_view id) {
    return published() ? published()->find(id) : nullptr;
}

TandryPropertyManager* property_manager_by_flag(bool common) {
    return property_manager_by_id(common ? common_property_manager_id : lang_property_manager_id);
}

TandryPropertyManager* common_property_manager() { return property_manager_by_id(common_property_manager_id); }

TandryPropertyManager* lang_property_manager() { return property_manager_by_id(lang_property_manager_id); }

void move_property_to_manager(const std::string& group_name, const std::string& key, bool to_common) {
    TandryPropertyManager* source = property_manager_by_flag(!to_common);
    TandryPropertyManager* destination = property_manager_by_flag(to_common);
    // Both managers must be registered before anything is removed, otherwise the value would have
    // nowhere to go.
    if (!source || !destination || source == destination) return;
    properties::Properties* from = source->find_properties(group_name);
    if (!from) return;
    properties::Property* property = from->find_property(key);
    if (!property) return;
    // Copied, because the property it belongs to is removed on the next line.
    const std::string value = property->value();
    from->remove_property(key);
    // The group may be gone after this, so from must not be used below.
    if (from->property_list().empty()) source->remove_properties(group_name);
    properties::Properties* to = destination->find_properties(group_name);
    if (!to) to = destination->create_properties(group_name).get();
    // If the common group already holds "5" and the language group held "7", a move to the common
    // manager drops the "7" and keeps the "5".
    if (!to->find_property(key)) to->add_property(std::make_shared<properties::Property>(key, value));
}

}  // namespace tovek::tandry
