/*
 * Keeps a graph of named groups of text values, where lookups follow the links to other groups and
 * changes travel back along them. A new value goes from set_value to the owner's cascade, which
 * runs updaters, re-points links, calls the linking groups and ends at the manager's listeners.
 * Each link is recorded at both ends, in linked_ and link_table_ here and in linking_ at the
 * target, and these must change together. Links are raw pointers to groups with shared ownership,
 * so a dying group clears them. Callbacks may alter the lists being walked, so cascade and the
 * listener loops walk copies.
 */
#include "foundation/property.h"

#include <algorithm>
#include <ostream>

#include "foundation/log.h"
#include "foundation/property_holder.h"

namespace tovek::properties {

namespace {

template <class T>
void erase_value(std::vector<T*>& list, const T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool on_path(const std::vector<const Properties*>& path, const Properties* group) {
    return std::find(path.begin(), path.end(), group) != path.end();
}

}  // namespace

// ---- Property ----

void Property::set_value(std::string_view text) {
    if (text == value_) return;
    std::string old_value = std::move(value_);
    value_ = std::string(text);
    // The old text goes along because a link property must undo the link it named before: on a
    // change from menu to hud, the cascade unlinks menu and links hud.
    if (owner_) owner_->notify_changed(*this, old_value);
}

// ---- Properties ----

Properties::~Properties() {
    // A group may go while others still point at it (a manager dropping its groups); they
    // forget it so that no pointer is left dangling.
    for (Properties* group : linking_) {
        erase_value(group->linked_, this);
        for (auto it = group->link_table_.begin(); it != group->link_table_.end();) {
            it = it->second == this ? group->link_table_.erase(it) : std::next(it);
        }
    }
    // The other end of this group's own links: the targets would otherwise go on telling a group
    // that is gone.
    for (Properties* group : linked_) erase_value(group->linking_, this);
    for (const PropertyPtr& property : list_) {
        if (property->owner_ == this) property->owner_ = nullptr;
    }
}

void Properties::mark_modified() {
    if (manager_) manager_->set_modified(true);
}

void Properties::add_property(const PropertyPtr& added) {
    if (!added) return;
    // Held here: the caller's pointer may be an entry of the list of the group it leaves.
    const PropertyPtr property = added;
    if (property->owner_ && property->owner_ != this) {
        Properties* previous = property->owner_;
        // Leaving the old group also drops the updaters entered there for the key; they do not
        // move along.
        if (previous->own_property(property->key()) == property.get()) previous->remove_property(property->key());
    }
    auto found = lookup_.find(property->key());
    if (found != lookup_.end()) {
        if (found->second == property) return;
        // Replaced in place: the list keeps one entry per key.
        found->second->owner_ = nullptr;
        // The list order is the order in which save writes the properties. Updaters of the key
        // stay, as they are filed under the key and not the property.
        std::replace(list_.begin(), list_.end(), found->second, property);
        found->second = property;
    } else {
        lookup_.emplace(property->key(), property);
        list_.push_back(property);
    }
    property->owner_ = this;
    mark_modified();
    if (manager_) manager_->notify_property_added(*property);
}

Property* Properties::own_property(std::string_view key) const {
    auto found = lookup_.find(key);
    return found == lookup_.end() ? nullptr : found->second.get();
}

Property* Properties::find_property(std::string_view key) const {
    std::vector<const Properties*> path;
    return find_on_path(key, path);
}

Property* Properties::find_on_path(std::string_view key, std::vector<const Properties*>& path) const {
    if (Property* own = own_property(key)) return own;
    path.push_back(this);
    for (const Properties* group : linked_) {
        if (on_path(path, group)) continue;
        if (Property* found = group->find_on_path(key, path)) return found;
    }
    // The path holds only the chain from the start to here, so a group without the key that two
    // branches share is searched once for each.
    path.pop_back();
    return nullptr;
}

void Properties::remove_property(std::string_view key) {
    auto found = lookup_.find(key);
    if (found == lookup_.end()) return;
    // Held to the end, because key can be a view of the property's own text, which is how
    // add_property passes it, and is read again after both entries are gone.
    const PropertyPtr keep = found->second;
    list_.erase(std::remove(list_.begin(), list_.end(), keep), list_.end());
    lookup_.erase(found);
    keep->owner_ = nullptr;
    if (auto updaters = updaters_.find(key); updaters != updaters_.end()) updaters_.erase(updaters);
    mark_modified();
}

// Walks the links with a stack and a list of groups seen, so a group shared by several branches is
// expanded once. The start itself counts as reached, which is how link refuses a group that names
// itself.
bool Properties::reaches(const Properties* target) const {
    std::vector<const Properties*> stack{this};
    std::vector<const Properties*> seen;
    while (!stack.empty()) {
        const Properties* group = stack.back();
        stack.pop_back();
        if (group == target) return true;
        if (on_path(seen, group)) continue;
        seen.push_back(group);
        for (const Properties* next : group->linked_) stack.push_back(next);
    }
    return false;
}

Properties* Properties::link(std::string_view group_name) {
    if (auto found = link_table_.find(group_name); found != link_table_.end()) return found->second;
    if (!manager_) return nullptr;
    Properties* target = manager_->find_properties(group_name);
    if (!target) return nullptr;
    // The new link runs from this group to the target, so it closes a cycle exactly when the
    // target already leads back here: with A linked to B, a link from B to A is refused.
    if (target->reaches(this)) {
        warning_log.default_stream() << "Properties: the link from '" << name_ << "' to '" << target->name_
                                     << "' would close a cycle of links and was refused" << std::endl;
        return nullptr;
    }
    // Two names can lead to one target; the table then has two entries, but linked_ and linking_
    // hold the group once.
    if (std::find(linked_.begin(), linked_.end(), target) == linked_.end()) linked_.push_back(target);
    link_table_.emplace(std::string(group_name), target);
    if (std::find(target->linking_.begin(), target->linking_.end(), this) == target->linking_.end()) {
        target->linking_.push_back(this);
    }
    return target;
}

Properties* Properties::unlink(std::string_view group_name) {
    auto found = link_table_.find(group_name);
    if (found == link_table_.end()) return nullptr;
    Properties* target = found->second;
    // group_name may be a view of this very key, as when remove_properties empties the table, so
    // it is not read after this.
    link_table_.erase(found);
    // Two names can reach one group only when a group was renamed; the link stays while one does.
    const bool still_linked = std::any_of(link_table_.begin(), link_table_.end(),
                                          [target](const auto& entry) { return entry.second == target; });
    if (!still_linked) {
        erase_value(linked_, target);
        erase_value(target->linking_, this);
    }
    return target;
}

void Properties::add_updater(std::string_view key, const PropertyHolder* holder,
                             const PropertyValueUpdaterPtr& updater) {
    // Refused here because cascade calls each entry without a check.
    if (!updater) return;
    auto found = updaters_.find(key);
    if (found == updaters_.end()) found = updaters_.emplace(std::string(key), std::vector<UpdaterEntry>{}).first;
    found->second.push_back(UpdaterEntry{holder, updater});
}

void Properties::remove_updaters_of(const PropertyHolder* holder) {
    for (auto it = updaters_.begin(); it != updaters_.end();) {
        auto& entries = it->second;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [holder](const UpdaterEntry& entry) { return entry.holder == holder; }),
                      entries.end());
        it = entries.empty() ? updaters_.erase(it) : std::next(it);
    }
}

std::size_t Properties::updater_count(std::string_view key) const {
    auto found = updaters_.find(key);
    return found == updaters_.end() ? 0 : found->second.size();
}

void Properties::notify_changed(Property& property, const std::string& old_value) {
    std::vector<const Properties*> path;
    cascade(property, old_value, path);
}

// Calls itself for each group that links here, passing the same property, so owner() stays the
// changed group at every level. The listeners come after those calls: if only B links to A and a
// value of A changes, the manager's listeners hear of it in B's turn and then in A's, twice in
// all.
void Properties::cascade(Property& property, const std::string& old_value, std::vector<const Properties*>& path) {
    // Updaters and listeners may drop groups; this one and the property stay alive meanwhile.
    const std::shared_ptr<Properties> keep_group = weak_from_this().lock();
    path.push_back(this);

    // 1. The updaters of the key, in entry order. A copy, as an updater may enter or drop some.
    if (auto found = updaters_.find(property.key()); found != updaters_.end()) {
        const std::vector<UpdaterEntry> entries = found->second;
        for (const UpdaterEntry& entry : entries) entry.updater->update(property.value());
    }

    // 2. A link property of this group points the link at the group it now names, and every
    // property of that group is announced again, so that updaters here see the values now
    // visible through the link. Groups that only hear of the change keep their own links.
    if (property.is_link() && property.owner() == this) {
        // Does nothing when the old text named no link. A link property announced again below with
        // its present text is unlinked and linked anew, and the group it names is announced in
        // turn.
        unlink(old_value);
        if (Properties* target = link(property.value())) {
            const std::shared_ptr<Properties> keep_target = target->weak_from_this().lock();
            const std::vector<PropertyPtr> announced = target->list_;
            for (const PropertyPtr& other : announced) {
                // An updater run for an earlier property may have removed this one or moved it to
                // another group.
                if (other->owner() != target) continue;
                // A copy, because cascade takes the old text by reference and an updater may set
                // the property meanwhile.
                const std::string value = other->value();
                // The old text equals the present one, as only the view from this group has
                // changed. The call comes back here because this group now links to the target,
                // and then runs the updaters entered here for that key.
                target->notify_changed(*other, value);
            }
        }
    }

    // 3. The groups that link to this one, in linking order; a group already on the path is
    // not told twice.
    const std::vector<Properties*> linking = linking_;
    for (Properties* group : linking) {
        if (on_path(path, group)) continue;
        // An earlier call may have unlinked or destroyed a group of the copy, so its pointer is
        // followed only while linking_ still has it.
        if (std::find(linking_.begin(), linking_.end(), group) == linking_.end()) continue;
        group->cascade(property, old_value, path);
    }

    // 4. The manager's listeners, then its modified flag.
    if (manager_) manager_->notify_property_changed(property);
    path.pop_back();
}

// ---- PropertyManager ----

PropertyManager::~PropertyManager() {
    if (saves_binary_form_ && !save_suppressed_ && modified_ && !file_name_.empty()) {
        try {
            // Named with its class, as the derived part is already gone and a virtual call would
            // end here too.
            if (PropertyManager::save(file_name_)) modified_ = false;
        } catch (const std::exception& e) {
            error_log.default_stream() << "Properties were not saved to '" << file_name_ << "': " << e.what()
                                       << std::endl;
        } catch (...) {
            error_log.default_stream() << "Properties were not saved to '" << file_name_ << "'" << std::endl;
        }
    }
    // Holders that outlive the manager forget it, and groups shared elsewhere lose their owner.
    for (PropertyHolder* holder : holders_) holder->forget_manager();
    holders_.clear();
    drop_groups();
}

void PropertyManager::drop_groups() {
    for (auto& [name, group] : groups_) {
        for (PropertyHolder* holder : holders_) {
            if (holder->properties() == group.get()) holder->unbind();
        }
        // Groups are shared and may live on after the map lets go; without a manager they can make
        // no new link and mark nothing modified.
        group->manager_ = nullptr;
    }
    groups_.clear();
}

bool PropertyManager::open(const std::string& file_name) {
    file_name_ = file_name;
    drop_groups();
    const bool loaded = load(file_name_);
    // Loading adds properties, which marks the manager modified, yet a fresh load has nothing to
    // save.
    modified_ = false;
    return loaded;
}

bool PropertyManager::save_if_modified() {
    if (save_suppressed_ || !modified_ || file_name_.empty()) return true;
    if (!save(file_name_)) return false;
    modified_ = false;
    return true;
}

Properties* PropertyManager::find_properties(std::string_view name) const {
    auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second.get();
}

PropertiesPtr PropertyManager::find_properties_shared(std::string_view name) const {
    auto found = groups_.find(name);
    return found == groups_.end() ? nullptr : found->second;
}

PropertiesPtr PropertyManager::create_properties(const std::string& name) {
    auto group = std::make_shared<Properties>(name);
    add_properties(group);
    return group;
}

void PropertyManager::add_properties(const PropertiesPtr& group) {
    if (!group) return;
    if (group->manager_) group->manager_->remove_properties(group->name());
    if (auto found = groups_.find(group->name()); found != groups_.end()) {
        // The group it replaces goes the way a removed group goes.
        remove_properties(group->name());
    }
    groups_.emplace(group->name(), group);
    group->manager_ = this;
    modified_ = true;
    // A copy, so that listeners may come and go during the round: one added now waits for the
    // next, and one removed is still called in this one.
    const std::vector<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->properties_added(*group);
}

void PropertyManager::store_loaded_group(const PropertiesPtr& group) {
    // When a file repeats a name the later group wins, with only its own properties, since load
    // fills a group after storing it.
    if (find_properties(group->name())) remove_properties(group->name());
    groups_.emplace(group->name(), group);
    group->manager_ = this;
}

void PropertyManager::remove_properties(std::string_view name) {
    auto found = groups_.find(name);
    if (found == groups_.end()) return;
    // Held so that the group and its name outlast the map entry; add_properties passes the group's
    // own name as the view.
    const PropertiesPtr group = found->second;
    const std::vector<PropertyHolder*> holders = holders_;
    for (PropertyHolder* holder : holders) {
        if (holder->properties() == group.get()) holder->unbind();
    }
    while (!group->linking_.empty()) group->linking_.front()->unlink(group->name());
    while (!group->link_table_.empty()) group->unlink(group->link_table_.begin()->first);
    group->manager_ = nullptr;
    groups_.erase(found);
    modified_ = true;
}

void PropertyManager::register_holder(PropertyHolder& holder) {
    if (std::find(holders_.begin(), holders_.end(), &holder) == holders_.end()) holders_.push_back(&holder);
    const std::vector<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->holder_added(holder);
}

void PropertyManager::unregister_holder(PropertyHolder& holder) {
    erase_value(holders_, &holder);
    const std::vector<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->holder_removed(holder);
}

void PropertyManager::add_listener(PropertyManagerEvents* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void PropertyManager::remove_listener(PropertyManagerEvents* listener) { erase_value(listeners_, listener); }

void PropertyManager::notify_property_changed(Property& property) {
    const std::vector<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->property_changed(property);
    // Set after the listeners, so one that saves and clears the flag in its call finds it set
    // again by this same change.
    modified_ = true;
}

void PropertyManager::notify_property_added(Property& property) {
    // Sets no flag, as add_property calls mark_modified before it comes here.
    const std::vector<PropertyManagerEvents*> listeners = listeners_;
    for (PropertyManagerEvents* listener : listeners) listener->property_added(property);
}

}  // namespace tovek::properties
