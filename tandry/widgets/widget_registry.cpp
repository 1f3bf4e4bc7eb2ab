#include "tandry/widgets/widget_registry.h"

#include <set>

#include "tandry/base/library_state.h"

namespace tovek::tandry {

namespace {

// The registries that gave an id under the state (compared, never followed).
struct CountingRegistries {
    std::set<const WidgetRegistryBase*> registries;
};

}  // namespace

int WidgetRegistryBase::next_id() {
    const bool first_in_state = LibraryState::in_use().part<CountingRegistries>().registries.insert(this).second;
    if (first_in_state && !holds_objects())
        counter_ = 0;
    return ++counter_;
}

}  // namespace tovek::tandry
