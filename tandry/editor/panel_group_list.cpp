/*
 * Keeps two separate lists of weak group references: the groups to show, rebuilt from the callback
 * by a refresh, and the selected ones, which a refresh leaves alone, so a selected group may be
 * filtered out of view. Entries are matched by ownership and not by address, so one can still be
 * found and erased after its group is destroyed. Whether a group is alive is tested again when the
 * selection is handed out.
 */
#include "tandry/editor/panel_group_list.h"

#include <algorithm>

#include "foundation/property.h"
#include "framework/base/StringUtils.h"

namespace tovek::tandry {

bool same_group(const std::weak_ptr<const properties::Properties>& a, const std::weak_ptr<const properties::Properties>& b) {
    // Neither reference orders before the other when both share one control block. Comparing
    // lock() results would make all expired groups look equal.
    return !a.owner_before(b) && !b.owner_before(a);
}

bool group_alive(const properties::Properties* group) { return group && group->manager(); }

void PanelGroupList::refresh(prop_wnd::PropertyWndCallback& callback, const std::string& filter) {
    shown_.clear();
    const std::string wanted = Lumo::StringToLower(filter);
    const int count = callback.group_count();
    for (int i = 0; i < count; ++i) {
        const properties::PropertiesPtr group = callback.group(i);
        if (!group_alive(group.get())) continue;
        if (wanted.empty() || Lumo::StringToLower(group->name()).find(wanted) != std::string::npos)
            shown_.push_back(group);
    }
}

void PanelGroupList::select_only(const GroupRef& group) { selected_.assign(1, group); }

void PanelGroupList::toggle(const GroupRef& group) {
    // Removal reports whether the group was there, so toggling never adds a second entry.
    if (!forget_selected(group)) selected_.push_back(group);
}

void PanelGroupList::set_selection(const PropertyGroups& groups) {
    selected_.assign(groups.begin(), groups.end());
}

bool PanelGroupList::is_selected(const properties::Properties& group) const {
    const std::weak_ptr<const properties::Properties> ref = group.weak_from_this();
    return std::any_of(selected_.begin(), selected_.end(), [&](const GroupRef& s) { return same_group(s, ref); });
}

PropertyGroups PanelGroupList::selection() const {
    PropertyGroups groups;
    for (const GroupRef& ref : selected_) {
        properties::PropertiesPtr group = ref.lock();
        if (group_alive(group.get())) groups.push_back(std::move(group));
    }
    return groups;
}

bool PanelGroupList::forget(const GroupRef& group) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [&](const GroupRef& s) { return same_group(s, group); }),
                 shown_.end());
    return forget_selected(group);
}

bool PanelGroupList::forget_selected(const GroupRef& group) {
    const auto kept = std::remove_if(selected_.begin(), selected_.end(), [&](const GroupRef& s) { return same_group(s, group); });
    // Read before the erase, which invalidates kept.
    const bool found = kept != selected_.end();
    selected_.erase(kept, selected_.end());
    return found;
}

}  // namespace tovek::tandry
