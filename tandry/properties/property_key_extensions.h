#pragma once
// A table of extra objects (in the library state) that the property window may show beside a key, by
// group name and key. It exists only once create_property_key_extensions() has made it;
// until then every lookup finds nothing.
#include <map>
#include <memory>
#include <string>

namespace tovek::tandry {

class PropertyKeyExtension {
public:
    virtual ~PropertyKeyExtension() = default;
};

using PropertyKeyExtensions =
    std::map<std::string, std::map<std::string, std::shared_ptr<PropertyKeyExtension>, std::less<>>, std::less<>>;

// Makes the (empty) table when there is none; the table either way.
PropertyKeyExtensions& create_property_key_extensions();
// The table, null while none was made.
PropertyKeyExtensions* property_key_extensions();
// The extension of a key, null when there is none or no table.
PropertyKeyExtension* find_property_key_extension(const std::string& group_name, const std::string& key);

}  // namespace tovek::tandry
