#pragma once
// What the in-house application asks of the live layout editor: its window procedure turns
// F9 and Ctrl+H into these calls, and keeps the screens' input back while the editor's
// overlay is shown or the editor's own window keeps it. The editor (tandry/editor) installs
// its own hooks; until then the base class answers that nothing is shown and does nothing.
#include <cstdint>

#include "tandry/properties/visual_holders_manager.h"

namespace tovek::tandry {

class LayoutEditorHooks {
public:
    virtual ~LayoutEditorHooks() = default;
    // F9: hides the property window when it is shown (then saves the modified property
    // managers), otherwise shows it.
    virtual void toggle_property_window() {}
    // Ctrl+H, while a visual holders manager is published: shows or hides its overlay.
    virtual void toggle_holders_overlay() {}
    // Whether the overlay is shown; input then goes to the editor only.
    virtual bool holders_overlay_shown() const { return false; }
    // The application is going: the property window host is let go first.
    virtual void release_property_window() {}
    // A holder left the published manager: the overlay forgets it.
    virtual void forget_holder(RectanglePropertyHolderBase* holder) { (void)holder; }
    // The published manager was withdrawn: its overlay is hidden and goes.
    virtual void holders_manager_withdrawn(TandryVisualHoldersManager& manager) { (void)manager; }
    // A window message that the editor takes for itself (its window is under the mouse or has
    // the keyboard): the screens do not get it.
    virtual bool keeps_input(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam) {
        (void)message;
        (void)wparam;
        (void)lparam;
        return false;
    }
};

// The installed hooks (null: the do-nothing base). Not owned.
void set_layout_editor_hooks(LayoutEditorHooks* hooks);
LayoutEditorHooks& layout_editor_hooks();

// A visual holders manager is published and its overlay is shown: the screens get no input
// and game screens pause their play.
bool visual_holders_shown();

// The application's manager: it passes the editor's share of its work to the hooks.
class AppVisualHoldersManager : public TandryVisualHoldersManager {
public:
    // Going while published, it is withdrawn first, so the editor lets its overlay go.
    ~AppVisualHoldersManager() override {
        if (instance() == this) set_instance(nullptr);
    }

protected:
    void on_holder_removed(RectanglePropertyHolderBase* holder) override { layout_editor_hooks().forget_holder(holder); }
    void on_withdrawn() override { layout_editor_hooks().holders_manager_withdrawn(*this); }
};

}  // namespace tovek::tandry
