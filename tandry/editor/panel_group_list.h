#pragma once
// The property panel's list of groups: the callback's groups that pass the filter (an ASCII
// case-blind part of the name), and the selection, in the order it was made. Groups are held
// weakly; one that went, or left its manager, is neither shown nor handed out.
#include <memory>
#include <string>
#include <vector>

#include "tandry/editor/property_wnd_interface.h"

namespace tovek::tandry {

class PanelGroupList {
public:
    using GroupRef = std::weak_ptr<properties::Properties>;

    // Reads the callback's list anew through the filter.
    void refresh(prop_wnd::PropertyWndCallback& callback, const std::string& filter);
    const std::vector<GroupRef>& shown() const { return shown_; }

    // A click: the group alone is selected. A Ctrl+click: the group joins the selection or
    // leaves it.
    void select_only(const GroupRef& group);
    void toggle(const GroupRef& group);
    void set_selection(const PropertyGroups& groups);
    bool is_selected(const properties::Properties& group) const;
    // The selected groups that still exist in a manager, in the selection's order.
    PropertyGroups selection() const;
    // Takes a group out of the list and the selection; true when it was selected.
    bool forget(const GroupRef& group);

private:
    bool forget_selected(const GroupRef& group);

    std::vector<GroupRef> shown_;
    std::vector<GroupRef> selected_;
};

// Whether both refer to the same group (also after it went).
bool same_group(const std::weak_ptr<const properties::Properties>& a, const std::weak_ptr<const properties::Properties>& b);
// Whether the group still exists and stands in a manager.
bool group_alive(const properties::Properties* group);

}  // namespace tovek::tandry
