#pragma once
// Shared by the property tests: a text property added to a group in one call.
#include <memory>
#include <string>

#include "foundation/property.h"

namespace property_test {

inline void add(tovek::properties::Properties& group, const std::string& key, const std::string& value)
{
    group.add_property(std::make_shared<tovek::properties::Property>(key, value));
}

}  // namespace property_test
