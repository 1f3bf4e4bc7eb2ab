#include "tandry/properties/property_key_extensions.h"

namespace tovek::tandry {

namespace {

std::unique_ptr<PropertyKeyExtensions>& table() {
    static std::unique_ptr<PropertyKeyExtensions> extensions;
    return extensions;
}

}  // namespace

PropertyKeyExtensions& create_property_key_extensions() {
    if (!table()) table() = std::make_unique<PropertyKeyExtensions>();
    return *table();
}

PropertyKeyExtensions* property_key_extensions() { return table().get(); }

void release_property_key_extensions() { table().reset(); }

PropertyKeyExtension* find_property_key_extension(const std::string& group_name, const std::string& key) {
    const PropertyKeyExtensions* extensions = table().get();
    if (!extensions) return nullptr;
    auto group = extensions->find(group_name);
    if (group == extensions->end()) return nullptr;
    auto found = group->second.find(key);
    return found == group->second.end() ? nullptr : found->second.get();
}

}  // namespace tovek::tandry
