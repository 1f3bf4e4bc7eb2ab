#include "tandry/properties/visual_holders_manager.h"

#include <algorithm>

namespace tovek::tandry {

namespace {

TandryVisualHoldersManager*& published_holders_manager() {
    static TandryVisualHoldersManager* manager = nullptr;
    return manager;
}

}  // namespace

TandryVisualHoldersManager* TandryVisualHoldersManager::instance() { return published_holders_manager(); }

void TandryVisualHoldersManager::set_instance(TandryVisualHoldersManager* manager) {
    published_holders_manager() = manager;
}

void TandryVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) {
    holders_.erase(std::remove(holders_.begin(), holders_.end(), holder), holders_.end());
    holders_.push_back(holder);
}

void TandryVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) {
    auto found = std::find(holders_.begin(), holders_.end(), holder);
    if (found == holders_.end()) return;
    holders_.erase(found);
    on_holder_removed(holder);
}

}  // namespace tovek::tandry
