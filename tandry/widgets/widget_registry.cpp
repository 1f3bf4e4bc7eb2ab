#include "tandry/widgets/widget_registry.h"

#include <algorithm>
#include <vector>

namespace tovek::tandry {

namespace {

// The registries made so far; each class's registry lives until the program ends.
std::vector<WidgetRegistryBase*>& known_registries() {
    static std::vector<WidgetRegistryBase*> registries;
    return registries;
}

}  // namespace

WidgetRegistryBase::WidgetRegistryBase() { known_registries().push_back(this); }

WidgetRegistryBase::~WidgetRegistryBase() {
    auto& registries = known_registries();
    registries.erase(std::remove(registries.begin(), registries.end(), this), registries.end());
}

void WidgetRegistryBase::reset_all_ids() {
    for (WidgetRegistryBase* registry : known_registries())
        registry->reset_ids();
}

}  // namespace tovek::tandry
