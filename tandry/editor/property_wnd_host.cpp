/*
 * Owns the single host that ties the property window to the editor's callback. Nearly every
 * operation goes through window(), which loads the library on first use and afterwards returns
 * what the library gives, or null. Teardown runs the other way: both sides forget each other
 * before the library is freed.
 */
#include "tandry/editor/property_wnd_host.h"

#include "tandry/properties/property_manager_registry.h"

namespace tovek::tandry {

namespace {

PropertyWndLibraryLoader& library_loader() {
    // A function's static is built at first use, so a loader can be installed even during the
    // start-up of other static objects.
    static PropertyWndLibraryLoader loader;
    return loader;
}

std::unique_ptr<PropertyWndHost>& host_slot() {
    static std::unique_ptr<PropertyWndHost> host;
    return host;
}

}  // namespace

// Members are destroyed in reverse order, so the callback outlasts the library, whose window may
// point to it.
struct PropertyWndHost::Impl {
    PropertyWndCallback callback;
    std::unique_ptr<PropertyWndLibrary> library;
    bool shown = false;
    bool load_attempted = false;
};

void set_property_wnd_library_loader(PropertyWndLibraryLoader loader) { library_loader() = std::move(loader); }

PropertyWndHost& PropertyWndHost::instance() {
    std::unique_ptr<PropertyWndHost>& host = host_slot();
    // The constructor is private, which std::make_unique could not reach.
    if (!host) host.reset(new PropertyWndHost());
    return *host;
}

void PropertyWndHost::reset_instance() {
    // Taken out of the slot first: whatever the window does while it goes finds no host.
    std::unique_ptr<PropertyWndHost> host = std::move(host_slot());
}

PropertyWndHost::PropertyWndHost() : impl_(std::make_unique<Impl>()) {}

PropertyWndHost::~PropertyWndHost() {
    if (impl_->library) {
        // The callback stops forwarding first, so no event reaches the window while it is being
        // detached and freed.
        impl_->callback.set_window(nullptr);
        if (PropertyWndInterface* window = impl_->library->property_wnd_interface()) window->set_callback(nullptr);
        impl_->library.reset();
    }
}

PropertyWndInterface* PropertyWndHost::window() {
    if (!impl_->load_attempted) {
        // Set before the loader runs: a failed load is not tried again, and a call that comes back
        // here during loading gets null instead of starting a second load.
        impl_->load_attempted = true;
        if (library_loader()) impl_->library = library_loader()();
        if (!impl_->library) return nullptr;
        PropertyWndInterface* window = impl_->library->property_wnd_interface();
        if (window) window->set_callback(&impl_->callback);
        impl_->callback.set_window(window);
        return window;
    }
    return impl_->library ? impl_->library->property_wnd_interface() : nullptr;
}

void PropertyWndHost::show() {
    if (PropertyWndInterface* wnd = window()) {
        impl_->shown = true;
        wnd->show();
    }
}

void PropertyWndHost::hide() {
    if (PropertyWndInterface* wnd = window()) {
        impl_->shown = false;
        wnd->hide();
    }
}

bool PropertyWndHost::is_shown() const { return impl_->shown; }

bool PropertyWndHost::selected_groups(PropertyGroups& list) {
    PropertyWndInterface* wnd = window();
    if (!wnd) return false;
    const std::optional<PropertyGroups> selection = wnd->selected_groups();
    if (!selection) return false;
    list.insert(list.end(), selection->begin(), selection->end());
    // False therefore means no window, no selection to give or an empty one; in all three cases
    // the list is unchanged.
    return !selection->empty();
}

void PropertyWndHost::select_groups(properties::Properties* group, int x, int y) {
    PropertyWndInterface* wnd = window();
    // Gives null for a null group, and also for one that no shared_ptr owns, so neither is passed
    // on.
    properties::PropertiesPtr shared = group ? group->weak_from_this().lock() : nullptr;
    if (!wnd || !shared) return;
    PropertyGroups groups{std::move(shared)};
    properties::PropertyManager* other = common_property_manager();
    // A group of the common manager is paired with the language manager, any other group with the
    // common one. The clicked group stays first in the list.
    if (other && group->manager() == other) other = lang_property_manager();
    if (other) {
        if (properties::PropertiesPtr namesake = other->find_properties_shared(group->name()))
            groups.push_back(std::move(namesake));
    }
    wnd->select_groups(groups, x, y);
}

bool PropertyWndHost::is_available() { return window() != nullptr; }

PropertyWndCallback& PropertyWndHost::callback() { return impl_->callback; }

}  // namespace tovek::tandry
