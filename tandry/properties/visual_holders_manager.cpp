/*
 * Keeps an ordered list of rectangle holders and a table of listeners by holder address, and
 * publishes one manager for others to find. The list order is the stacking order, changed by
 * rotating single entries. Listeners are stored apart from the list, so they may be attached
 * before a holder is added, but removing a holder drops them in any case. The held state of
 * Control is remembered and passed to present and later listeners.
 */
#include "tandry/properties/visual_holders_manager.h"

#include <algorithm>

#include "tandry/base/library_state.h"
namespace tovek::tandry {

namespace {

struct PublishedHoldersManager {
    TandryVisualHoldersManager* manager = nullptr;
};

// Returns a reference to the slot itself, so the same function serves for reading and for
// publishing. The slot belongs to the library state in use at the moment of the call.
TandryVisualHoldersManager*& published_holders_manager() {
    return LibraryState::in_use().part<PublishedHoldersManager>().manager;
}

}  // namespace

void TandryVisualHoldersEventListener::on_key_down(RectanglePropertyHolderBase*, int) {}
void TandryVisualHoldersEventListener::on_char(RectanglePropertyHolderBase*, wchar_t) {}
void TandryVisualHoldersEventListener::on_holder_selected(RectanglePropertyHolderBase*) {}
void TandryVisualHoldersEventListener::on_holder_deselected(RectanglePropertyHolderBase*) {}

TandryVisualHoldersManager::~TandryVisualHoldersManager() {
    // A manager that has already been replaced must not clear the slot, which then belongs to its
    // successor.
    if (published_holders_manager() == this) published_holders_manager() = nullptr;
}

TandryVisualHoldersManager* TandryVisualHoldersManager::instance() { return published_holders_manager(); }

void TandryVisualHoldersManager::set_instance(TandryVisualHoldersManager* manager) {
    TandryVisualHoldersManager* previous = published_holders_manager();
    // The slot changes before the old manager is told, so instance() called from on_withdrawn()
    // already gives the new one. Publishing the same manager again tells nobody.
    published_holders_manager() = manager;
    if (previous && previous != manager) previous->on_withdrawn();
}

void TandryVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) {
    // Only a holder already listed goes through removal; one added for the first time keeps
    // listeners attached beforehand.
    if (std::find(holders_.begin(), holders_.end(), holder) != holders_.end()) remove_holder(holder);
    holders_.push_back(holder);
}

void TandryVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) {
    // A holder that goes takes its listeners along, listed or not: a later holder at the same
    // address must not find them.
    listeners_.erase(holder);
    auto found = std::find(holders_.begin(), holders_.end(), holder);
    if (found == holders_.end()) return;
    holders_.erase(found);
    on_holder_removed(holder);
}

void TandryVisualHoldersManager::lower_holder(RectanglePropertyHolderBase* holder) {
    auto found = std::find(holders_.begin(), holders_.end(), holder);
    // Rotation keeps the others in order: lowering C in A, B, C gives C, A, B.
    if (found != holders_.end()) std::rotate(holders_.begin(), found, found + 1);
}

void TandryVisualHoldersManager::raise_holder(RectanglePropertyHolderBase* holder) {
    auto found = std::find(holders_.begin(), holders_.end(), holder);
    // The mirror case: raising A in A, B, C gives B, C, A.
    if (found != holders_.end()) std::rotate(found, found + 1, holders_.end());
}

void TandryVisualHoldersManager::add_listener(RectanglePropertyHolderBase* holder,
                                              const VisualHoldersListenerPtr& listener) {
    // Returning before the table is touched avoids an empty set, so listeners_of() can use a
    // missing entry to mean no listeners.
    if (!listener) return;
    listener->set_ctrl_pressed(ctrl_held_);
    ListenerSet& set = listeners_[holder];
    if (std::find(set.begin(), set.end(), listener) == set.end()) set.push_back(listener);
}

const TandryVisualHoldersManager::ListenerSet* TandryVisualHoldersManager::listeners_of(
    RectanglePropertyHolderBase* holder) const {
    auto found = listeners_.find(holder);
    return found == listeners_.end() ? nullptr : &found->second;
}

void TandryVisualHoldersManager::set_ctrl_held(bool held) {
    // Stored as well as passed on, because add_listener() hands this value to listeners that
    // arrive while the key is down.
    ctrl_held_ = held;
    for (auto& [holder, set] : listeners_) {
        for (const VisualHoldersListenerPtr& listener : set) listener->set_ctrl_pressed(held);
    }
}

}  // namespace tovek::tandry
