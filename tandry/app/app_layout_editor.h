#pragma once
// What the in-house application asks of the live layout editor: its window procedure turns
// F9 and Ctrl+H into these calls, and keeps the screens' input back while the editor's
// overlay is shown. The editor installs its own hooks; until then the base class answers
// that nothing is shown and does nothing.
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
};

// The installed hooks (null: the do-nothing base). Not owned.
void set_layout_editor_hooks(LayoutEditorHooks* hooks);
LayoutEditorHooks& layout_editor_hooks();

}  // namespace tovek::tandry
