#pragma once
// The property window of the layout editor and the callback through which it edits. The
// window lists the groups of the property managers, lets the developer pick some, shows their
// keys and values and edits them; the system tells it every change. The window never holds a
// group beyond a call except as a std::weak_ptr: a group may go at any time.
//
// The host (PropertyWndHost) gets the window from the window library's entry, hands it the
// callback (PropertyWndCallback) and shows and hides it; in this program the window is an
// in-game panel (PropertyPanel).
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovek::properties {
class Property;
class Properties;
class PropertyHolder;
}  // namespace tovek::properties

namespace tovek::tandry {
class PropertyKeyExtension;
}  // namespace tovek::tandry

namespace tovek::prop_wnd {

// What the window may ask of the system, on the main thread only.
class PropertyWndCallback {
public:
    virtual ~PropertyWndCallback() = default;
    virtual int group_count() = 0;
    // An index outside 0 .. group_count() - 1 raises std::out_of_range.
    virtual std::shared_ptr<properties::Properties> group(int index) = 0;
    virtual bool has_holders(const properties::Properties& group) = 0;
    // Null: the system registers no key extensions.
    virtual tandry::PropertyKeyExtension* key_extension(const std::string& group_name, const std::string& key) = 0;
    // Stores a value that differs and tells everyone concerned (the control moves at once).
    virtual void set_value(properties::Property& property, const std::string& value) = 0;
    // Every group whose name begins with the source prefix exists again under the target prefix.
    virtual void copy_groups(const std::string& source_prefix, const std::string& target_prefix) = 0;
    // The groups of that exact name go from every manager.
    virtual void remove_groups(const std::string& group_name) = 0;
    // Every modified manager saves.
    virtual void save_all() = 0;
};

}  // namespace tovek::prop_wnd

namespace tovek::tandry {

using PropertyGroups = std::vector<std::shared_ptr<properties::Properties>>;

class PropertyWndInterface {
public:
    virtual ~PropertyWndInterface() = default;
    // The callback to use from now on; null before the window library goes.
    virtual void set_callback(prop_wnd::PropertyWndCallback* callback) = 0;
    // A right click on a holder: its group (and the namesake of the other manager) become the
    // selection; the window comes up beside the point (application coordinates).
    virtual void select_groups(const PropertyGroups& groups, int x, int y) = 0;
    // The current selection in order, nullopt when the window has none to give.
    virtual std::optional<PropertyGroups> selected_groups() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;

    virtual void on_property_changed(properties::Property& property) = 0;
    virtual void on_group_added(properties::Properties& group) = 0;
    // A group left the callback's list (it went, or it left its manager); it may no longer
    // exist, so it is given for comparison only.
    virtual void on_group_removed(const std::weak_ptr<properties::Properties>& group) = 0;
    virtual void on_holder_added(properties::PropertyHolder& holder) = 0;
    // The holder left its manager; it still exists.
    virtual void on_holder_removed(properties::PropertyHolder& holder) = 0;
};

}  // namespace tovek::tandry
