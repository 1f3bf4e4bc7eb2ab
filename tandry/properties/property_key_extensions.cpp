/*
 * Keeps a two-level table, group name and then key, behind an owning pointer in the library state
 * in use, and hands out plain pointers into it that do not share ownership.
 */
#include "tandry/properties/property_key_extensions.h"

#include "tandry/base/library_state.h"
namespace tovek::tandry {

namespace {

struct KeyExtensions {
    std::unique_ptr<PropertyKeyExtensions> table;
};

std::unique_ptr<PropertyKeyExtensions>& table() { return LibraryState::in_use().part<KeyExtensions>().table; }

}  // namespace

PropertyKeyExtensions& create_property_key_extensions() {
    // A table that exists is kept, so calling this again loses no entries and leaves earlier
    // references valid.
    if (!table()) table() = std::make_unique<PropertyKeyExtensions>();
    return *table();
}

PropertyKeyExtensions* property_key_extensions() { return table().get(); }

PropertyKeyExtension* find_property_key_extension(const std::string& group_name, const std::string& key) {
    const PropertyKeyExtensions* extensions = table().get();
    if (!extensions) return nullptr;
    // Both levels are searched with find, so asking for an unknown group or key adds no empty
    // entry.
    auto group = extensions->find(group_name);
    if (group == extensions->end()) return nullptr;
    auto found = group->second.find(key);
    return found == group->second.end() ? nullptr : found->second.get();
}

}  // namespace tovek::tandry
