#pragma once
// The one owner of the layout editor's property window. It loads the window library once a
// run, gives the window the editor's callback, shows and hides it on F9, and passes group
// selections between the window and the holders overlay. Without a window (no library, or its
// entry gives none) every operation does nothing, silently, and F9 never saves.
//
// The "library" is whatever the installed loader makes: in the program the in-game panel's
// (layout_editor.h installs it), in tests a recording window's.
#include <functional>
#include <memory>

#include "tandry/editor/property_wnd_callback.h"
#include "tandry/editor/property_wnd_interface.h"

namespace tovek::tandry {

// What the host loads once a run; going away frees it (its window goes with it).
class PropertyWndLibrary {
public:
    virtual ~PropertyWndLibrary() = default;
    // The entry "property_wnd_interface": the window, the same object on every call, or null.
    virtual PropertyWndInterface* property_wnd_interface() = 0;
};

// Makes the library; null when it cannot be loaded.
using PropertyWndLibraryLoader = std::function<std::unique_ptr<PropertyWndLibrary>()>;
// The loader of the hosts made from now on (an empty one: no library can be loaded).
void set_property_wnd_library_loader(PropertyWndLibraryLoader loader);

class PropertyWndHost {
public:
    // The host, made (with its callback, which reads the registry now) at the first call.
    static PropertyWndHost& instance();
    // Deletes the host: the window loses its callback, the library is freed. A host alive at
    // the program's exit is deleted then.
    static void reset_instance();

    ~PropertyWndHost();
    PropertyWndHost(const PropertyWndHost&) = delete;
    PropertyWndHost& operator=(const PropertyWndHost&) = delete;

    void show();
    void hide();
    // Set by show and cleared by hide only: a window closed by its own means still counts as
    // shown. Never loads the library.
    bool is_shown() const;
    // Appends the window's selection to the list (kept as it was before) and answers whether
    // it held a group.
    bool selected_groups(PropertyGroups& list);
    // The group and the group of the same name in the other manager, to the window, with the
    // point of the click (application coordinates).
    void select_groups(properties::Properties* group, int x, int y);
    // Whether a window can be had.
    bool is_available();

    PropertyWndCallback& callback();

private:
    struct Impl;
    PropertyWndHost();
    // The first call loads the library and hands the window the callback; the window after it.
    PropertyWndInterface* window();

    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
