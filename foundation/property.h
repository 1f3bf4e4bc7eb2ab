#pragma once
// Named text values that screens, controls and game objects read at run time and that the
// layout editor changes while the game runs.
//
// A Property is one key with a text value; Properties is a named group of them; a
// PropertyManager owns the groups of one file, loads and saves them and tells listeners about
// changes. A property flagged as a link names another group of the same manager, and a lookup
// that misses in a group goes on in the groups it links to (in linking order). Links never
// form a cycle: a link that would close one is refused.
//
// Every change of a value runs one cascade, in this order: the value updaters registered for
// the key (in the order they were entered), the re-pointing of a link property, the groups
// that link to the changed group (in linking order), and last the manager's listeners (in the
// order they were added) before the manager is marked modified.
//
// The base manager keeps its file in a binary form (property_file.cpp); a derived manager
// replaces load() and save() by its own form. The model is used on the main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value_updater.h"

namespace tovek::properties {

class Properties;
class PropertyManager;
class PropertyHolder;

class Property {
public:
    Property(std::string key, std::string value) : key_(std::move(key)), value_(std::move(value)) {}

    const std::string& key() const { return key_; }
    const std::string& value() const { return value_; }
    // The group that holds the property, null while it is in none.
    Properties* owner() const { return owner_; }
    // Set by PropertyHolder::get_link; never written to a file.
    bool is_link() const { return link_; }
    void set_link(bool link) { link_ = link; }

    // Stores the text and runs the owner's change cascade; an equal text changes nothing and
    // tells nobody. A property in no group only stores the text.
    void set_value(std::string_view text);

private:
    friend class Properties;

    std::string key_;
    std::string value_;
    Properties* owner_ = nullptr;
    bool link_ = false;
};

using PropertyPtr = std::shared_ptr<Property>;

class Properties : public std::enable_shared_from_this<Properties> {
public:
    explicit Properties(std::string name) : name_(std::move(name)) {}
    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    const std::string& name() const { return name_; }
    PropertyManager* manager() const { return manager_; }
    // The group's own properties in the order they were added.
    const std::vector<PropertyPtr>& property_list() const { return list_; }

    // Makes the group the property's owner. A property of the same key already in the group
    // is replaced in place (it keeps its position in the list and loses its owner). Marks the
    // manager modified and tells its listeners (property_added); tells no updater. Adding the
    // property the group already holds under its key changes nothing and tells nobody.
    void add_property(const PropertyPtr& property);
    // The group's own property of that key, else the first found in the linked groups, in
    // linking order and depth first; null when none has it.
    Property* find_property(std::string_view key) const;
    // The group's own property only.
    Property* own_property(std::string_view key) const;
    // Removes the group's own property of that key, with the updaters entered for the key.
    // A key reachable only through a link is not removed.
    void remove_property(std::string_view key);

    // Links the group to the manager's group of that name and returns it. An existing link of
    // that name is returned unchanged. Null, changing nothing, when the manager has no such
    // group or when the link would close a cycle (which is logged).
    Properties* link(std::string_view group_name);
    // Undoes the link of that name; the group it pointed to, or null when there was none.
    Properties* unlink(std::string_view group_name);
    // The groups this group links to and those linking to it, in linking order.
    const std::vector<Properties*>& linked_groups() const { return linked_; }
    const std::vector<Properties*>& linking_groups() const { return linking_; }

    // Updaters of a key, filed under the holder that entered them and run in entry order.
    void add_updater(std::string_view key, const PropertyHolder* holder, const PropertyValueUpdaterPtr& updater);
    // Drops every updater that the holder entered; keys left without updaters are dropped.
    void remove_updaters_of(const PropertyHolder* holder);
    std::size_t updater_count(std::string_view key) const;

    // The change cascade for a property whose value changed from old_value.
    void notify_changed(Property& property, const std::string& old_value);

private:
    friend class PropertyManager;

    struct UpdaterEntry {
        const PropertyHolder* holder = nullptr;
        PropertyValueUpdaterPtr updater;
    };

    Property* find_on_path(std::string_view key, std::vector<const Properties*>& path) const;
    bool reaches(const Properties* target) const;
    void cascade(Property& property, const std::string& old_value, std::vector<const Properties*>& path);
    void mark_modified();

    std::string name_;
    PropertyManager* manager_ = nullptr;
    std::map<std::string, PropertyPtr, std::less<>> lookup_;
    std::vector<PropertyPtr> list_;
    std::vector<Properties*> linked_;
    std::map<std::string, Properties*, std::less<>> link_table_;
    std::vector<Properties*> linking_;
    std::map<std::string, std::vector<UpdaterEntry>, std::less<>> updaters_;
};

using PropertiesPtr = std::shared_ptr<Properties>;

// A listener of one manager. Every notification does nothing by default.
class PropertyManagerEvents {
public:
    virtual ~PropertyManagerEvents() = default;
    virtual void properties_added(Properties& group) { (void)group; }
    // A property was added to a group of the manager (its owner).
    virtual void property_added(Property& property) { (void)property; }
    virtual void property_changed(Property& property) { (void)property; }
    virtual void holder_added(PropertyHolder& holder) { (void)holder; }
    virtual void holder_removed(PropertyHolder& holder) { (void)holder; }
};

class PropertyManager {
public:
    PropertyManager() = default;
    // Saves a modified manager in the binary form unless a derived manager keeps another form
    // (it saves in its own destructor); never throws.
    virtual ~PropertyManager();
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // Reads the file into the manager; false when it is damaged (it is then kept beside as
    // ".broken" and the manager is left empty). A file that cannot be opened, a missing one
    // among them, raises the file stream's open error (io::Failure naming the file), which
    // passes on through open(). The binary form.
    virtual bool load(const std::string& file_name);
    // Writes every group to the file, replacing it only when the whole text was written;
    // false (the old file kept) on failure. The binary form.
    virtual bool save(const std::string& file_name);

    // Stores the file name, drops all groups, loads the file and clears the modified flag.
    // Holders must not be bound yet. The result of load(); what load() raises passes on, the
    // file name stored and the modified flag as it was.
    bool open(const std::string& file_name);
    // Saves through save() when saving is not suppressed, the manager is modified and has a
    // file name. The flag is cleared only by a save that worked. False when a save failed.
    bool save_if_modified();
    // From now on nothing is saved; never undone.
    void suppress_saving() { save_suppressed_ = true; }
    bool saving_suppressed() const { return save_suppressed_; }

    bool modified() const { return modified_; }
    void set_modified(bool modified) { modified_ = modified; }
    const std::string& file_name() const { return file_name_; }

    Properties* find_properties(std::string_view name) const;
    PropertiesPtr find_properties_shared(std::string_view name) const;
    // A new group of that name, added with add_properties.
    PropertiesPtr create_properties(const std::string& name);
    // Takes the group from the manager it is in (this one included), stores it under its name
    // (replacing a group of that name), marks the manager modified and tells the listeners.
    void add_properties(const PropertiesPtr& group);
    // Unbinds the holders of the group, undoes the links to and from it and drops it. Tells
    // no listener.
    void remove_properties(std::string_view name);
    // Drops every group (holders bound to them are unbound); nothing else.
    void clear() { drop_groups(); }
    const std::map<std::string, PropertiesPtr, std::less<>>& groups() const { return groups_; }

    void register_holder(PropertyHolder& holder);
    void unregister_holder(PropertyHolder& holder);
    const std::vector<PropertyHolder*>& holders() const { return holders_; }

    // A listener added twice is kept once.
    void add_listener(PropertyManagerEvents* listener);
    void remove_listener(PropertyManagerEvents* listener);
    // Every listener's property_changed, then the modified flag.
    void notify_property_changed(Property& property);
    // Every listener's property_added.
    void notify_property_added(Property& property);

protected:
    // A derived manager that keeps its file in another form clears this, so that nothing
    // ever writes the binary form over its file.
    bool saves_binary_form_ = true;

    // Drops every group without telling anyone (for loaders that start afresh).
    void drop_groups();
    // Stores a group read from a file under its name, replacing one of that name; no listener.
    void store_loaded_group(const PropertiesPtr& group);

private:
    std::map<std::string, PropertiesPtr, std::less<>> groups_;
    bool modified_ = false;
    bool save_suppressed_ = false;
    std::string file_name_;
    std::vector<PropertyManagerEvents*> listeners_;
    std::vector<PropertyHolder*> holders_;
};

}  // namespace tovek::properties
