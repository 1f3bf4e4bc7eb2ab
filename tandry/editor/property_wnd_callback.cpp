/*
 * Keeps one flat list of the property groups found in the registered managers, with a count of the
 * holders bound to each, and serves the property window from it. The constructor fills both and
 * then listens; after that the manager events append groups and adjust the counts before they
 * reach the window, if one is set. Since entries are weak and positions shift when one is dropped,
 * counting, copying and removing begin with drop_stale_groups, while group checks just the entry
 * it was asked for.
 */
#include "tandry/editor/property_wnd_callback.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/property_holder.h"
#include "tandry/properties/property_manager_registry.h"

namespace tovek::tandry {

namespace {

using properties::Properties;
using properties::PropertiesPtr;

// The shared pointers keep each manager alive while a caller loops over the result, even if the
// registry lets one go meanwhile. Without a registry the result is empty, so the loops over it do
// nothing.
std::vector<std::shared_ptr<TandryPropertyManager>> registered_managers() {
    std::vector<std::shared_ptr<TandryPropertyManager>> managers;
    if (PropertyManagerRegistry* registry = property_manager_registry()) registry->managers(managers);
    return managers;
}

bool begins_with(const std::string& name, const std::string& prefix) { return name.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

PropertyWndCallback::PropertyWndCallback() {
    for (const std::shared_ptr<TandryPropertyManager>& manager : registered_managers()) {
        // Existing groups go straight into the list and not through properties_added; window_ is
        // still null here, so there is nobody to tell.
        for (const auto& [name, group] : manager->groups()) groups_.push_back(Entry{group, manager.get()});
        for (properties::PropertyHolder* holder : manager->holders()) count_holder(*holder, +1);
        manager->add_listener(this);
    }
}

PropertyWndCallback::~PropertyWndCallback() {
    for (const std::shared_ptr<TandryPropertyManager>& manager : registered_managers()) manager->remove_listener(this);
}

// The last test compares objects, not names: if a group was removed and another made under the
// same name, the old entry counts as stale although the name is found.
bool PropertyWndCallback::listed(const Entry& entry) {
    const PropertiesPtr group = entry.group.lock();
    // A group removed from its manager, or whose manager went, has none; the manager is asked
    // only while it is still the group's own.
    return group && group->manager() == entry.manager && entry.manager->find_properties(group->name()) == group.get();
}

void PropertyWndCallback::drop_stale_groups() {
    std::vector<std::weak_ptr<Properties>> dropped;
    const auto stale = std::remove_if(groups_.begin(), groups_.end(), [&](const Entry& entry) {
        if (listed(entry)) return false;
        dropped.push_back(entry.group);
        return true;
    });
    groups_.erase(stale, groups_.end());
    // Only counts whose group no longer exists go; a group that left its manager but is still
    // owned somewhere keeps its count. The weak key holds on to the control block, so a later
    // group at the same address cannot be taken for the old one.
    for (auto count = holder_counts_.begin(); count != holder_counts_.end();) {
        count = count->first.expired() ? holder_counts_.erase(count) : std::next(count);
    }
    // Told only after the list is shortened, so a window that asks for the count or a group from
    // within on_group_removed gets the new positions. The separate dropped list keeps this loop
    // independent of groups_.
    if (window_) {
        for (const std::weak_ptr<Properties>& group : dropped) window_->on_group_removed(group);
    }
}

int PropertyWndCallback::group_count() {
    drop_stale_groups();
    return static_cast<int>(groups_.size());
}

// Only a stale entry at the index itself causes a clean-up, and the index is then read afresh.
// With three entries and entry 1 stale, group(1) returns what was entry 2; with entry 2 stale,
// group(2) finds two entries left and throws std::out_of_range.
std::shared_ptr<Properties> PropertyWndCallback::group(int index) {
    // Called anew after the clean-up, because erasing from the vector invalidates a reference
    // taken before it.
    auto entry_at = [this](int at) -> const Entry& {
        if (at < 0 || static_cast<std::size_t>(at) >= groups_.size())
            throw std::out_of_range("PropertyWndCallback::group: index " + std::to_string(at) + " of " +
                                    std::to_string(groups_.size()));
        return groups_[static_cast<std::size_t>(at)];
    };
    if (!listed(entry_at(index))) drop_stale_groups();
    return entry_at(index).group.lock();
}

bool PropertyWndCallback::has_holders(const Properties& group) {
    // Presence alone answers the question, since count_holder erases an entry that falls to zero.
    // The key here is a weak_ptr to const, which the map accepts because std::owner_less<> is a
    // transparent comparator.
    return holder_counts_.count(group.weak_from_this()) != 0;
}

PropertyKeyExtension* PropertyWndCallback::key_extension(const std::string&, const std::string&) { return nullptr; }

void PropertyWndCallback::set_value(properties::Property& property, const std::string& value) { property.set_value(value); }

void PropertyWndCallback::copy_groups(const std::string& source_prefix, const std::string& target_prefix) {
    drop_stale_groups();
    properties::PropertyManager* language = lang_property_manager();
    // Sources are collected before anything is copied: a group added on the way reaches
    // properties_added, which appends to groups_ and could invalidate an iteration over it. The
    // shared pointers also keep the sources alive until the end.
    std::vector<std::pair<PropertiesPtr, properties::PropertyManager*>> sources;
    properties::PropertyManager* target_manager = nullptr;
    for (const Entry& entry : groups_) {
        const PropertiesPtr group = entry.group.lock();
        if (!group) continue;
        if (begins_with(group->name(), source_prefix)) sources.emplace_back(group, entry.manager);
        if (!target_manager && entry.manager != language && begins_with(group->name(), target_prefix))
            target_manager = entry.manager;
    }
    if (!target_manager) return;
    for (const auto& [source, manager] : sources) {
        // Only the prefix is exchanged: with source prefix "menu" and target prefix "shop", the
        // group "menu_ok" is copied to "shop_ok".
        const std::string name = target_prefix + source->name().substr(source_prefix.size());
        properties::PropertyManager& destination = manager == language ? *language : *target_manager;
        properties::PropertyHolder holder(destination, name);
        if (!holder.properties()) continue;
        // Copying a group into itself must not walk a list that changes under it.
        const std::vector<properties::PropertyPtr> keys = source->property_list();
        for (const properties::PropertyPtr& property : keys) {
            if (properties::Property* found = holder.properties()->find_property(property->key()))
                found->set_value(property->value());
            else
                holder.get_string(property->key(), property->value());
        }
    }
}

void PropertyWndCallback::remove_groups(const std::string& group_name) {
    drop_stale_groups();
    // Taken before the window is told, so the managers asked at the end are those registered at
    // the start, whatever the window does in between.
    const std::vector<std::shared_ptr<TandryPropertyManager>> managers = registered_managers();
    std::vector<std::weak_ptr<Properties>> dropped;
    const auto named = std::remove_if(groups_.begin(), groups_.end(), [&](const Entry& entry) {
        const PropertiesPtr group = entry.group.lock();
        if (!group || group->name() != group_name) return false;
        dropped.push_back(entry.group);
        return true;
    });
    groups_.erase(named, groups_.end());
    // The window hears of the removal while the managers still have the groups. These entries have
    // already left the list, so a later drop_stale_groups does not report them a second time.
    if (window_) {
        for (const std::weak_ptr<Properties>& group : dropped) window_->on_group_removed(group);
    }
    for (const std::shared_ptr<TandryPropertyManager>& manager : managers) manager->remove_properties(group_name);
}

void PropertyWndCallback::save_all() {
    for (const std::shared_ptr<TandryPropertyManager>& manager : registered_managers()) manager->save_if_modified();
}

void PropertyWndCallback::properties_added(Properties& group) {
    groups_.push_back(Entry{group.weak_from_this(), group.manager()});
    if (window_) window_->on_group_added(group);
}

void PropertyWndCallback::property_changed(properties::Property& property) {
    if (window_) window_->on_property_changed(property);
}

// A holder without a group is not counted in either direction. Counts go by the group the holder
// is bound to at the time of the call.
void PropertyWndCallback::count_holder(properties::PropertyHolder& holder, int change) {
    Properties* group = holder.properties();
    if (!group) return;
    const std::weak_ptr<Properties> key = group->weak_from_this();
    if (change > 0) {
        ++holder_counts_[key];
        return;
    }
    auto found = holder_counts_.find(key);
    // Erasing at zero keeps every stored count positive, which has_holders relies on. A removal
    // with no matching count is ignored.
    if (found != holder_counts_.end() && --found->second <= 0) holder_counts_.erase(found);
}

void PropertyWndCallback::holder_added(properties::PropertyHolder& holder) {
    // Counted before the window is told, so has_holders already includes this holder if the window
    // asks during the notice; holder_removed keeps the same order.
    count_holder(holder, +1);
    if (window_) window_->on_holder_added(holder);
}

void PropertyWndCallback::holder_removed(properties::PropertyHolder& holder) {
    count_holder(holder, -1);
    if (window_) window_->on_holder_removed(holder);
}

}  // namespace tovek::tandry
