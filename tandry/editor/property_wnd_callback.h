#pragma once
// The system's side of the conversation with the property window: it answers the window's
// questions about the groups of the property managers, carries out its edits, copies, removals
// and saves, and passes the managers' events on to it.
//
// It lists the groups of every manager of the registry at its construction (the common
// manager's first, each in name order) and appends those added later; it counts the holders
// bound to each group. The list holds each group weakly: before a count, an index or a copy
// uses the list, a group that went or left its manager is dropped and the window told.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/property.h"
#include "tandry/editor/property_wnd_interface.h"

namespace tovek::tandry {

class PropertyWndCallback : public prop_wnd::PropertyWndCallback, public properties::PropertyManagerEvents {
public:
    // Reads the registry's managers and listens to them.
    PropertyWndCallback();
    // Stops listening to the managers then in the registry; the window is not told.
    ~PropertyWndCallback() override;
    PropertyWndCallback(const PropertyWndCallback&) = delete;
    PropertyWndCallback& operator=(const PropertyWndCallback&) = delete;

    // The window told of events from now on (null: none).
    void set_window(PropertyWndInterface* window) { window_ = window; }
    PropertyWndInterface* window() const { return window_; }

    int group_count() override;
    std::shared_ptr<properties::Properties> group(int index) override;
    bool has_holders(const properties::Properties& group) override;
    PropertyKeyExtension* key_extension(const std::string& group_name, const std::string& key) override;
    void set_value(properties::Property& property, const std::string& value) override;
    // Copies every listed group whose name begins with the source prefix to the target prefix:
    // a language group into the language manager, any other into the manager of the first
    // listed group outside the language manager that begins with the target prefix. Without
    // such a group nothing is copied.
    void copy_groups(const std::string& source_prefix, const std::string& target_prefix) override;
    // Takes the groups of that name from the list and from every manager; the holders bound to
    // them are unbound.
    void remove_groups(const std::string& group_name) override;
    // In id order: the common manager before the language manager.
    void save_all() override;

    void properties_added(properties::Properties& group) override;
    void property_changed(properties::Property& property) override;
    void holder_added(properties::PropertyHolder& holder) override;
    void holder_removed(properties::PropertyHolder& holder) override;

private:
    struct Entry {
        std::weak_ptr<properties::Properties> group;
        // The manager it was listed from; compared, never used once the group left it.
        properties::PropertyManager* manager = nullptr;
    };
    // By the group's identity, whether it still exists or not.
    // By owner: looked up, and walked only to drop the groups that went.
    using HolderCounts = std::map<std::weak_ptr<properties::Properties>, int, std::owner_less<>>;

    // Drops the entries whose group went or left its manager, telling the window.
    void drop_stale_groups();
    static bool listed(const Entry& entry);
    void count_holder(properties::PropertyHolder& holder, int change);

    PropertyWndInterface* window_ = nullptr;
    std::vector<Entry> groups_;
    HolderCounts holder_counts_;
};

}  // namespace tovek::tandry
