#pragma once
// The live layout editor as the in-house application meets it: the hooks its window procedure
// calls (F9 shows and hides the property panel and saves on hiding, Ctrl+H shows and hides the
// holders overlay), and the property window's library, whose entry gives the in-game panel
// while the editor is on.
//
// The program entry installs it once, before the application starts, and removes it after the
// application went:
//
//     tandry::install_layout_editor();
//     ... run the application ...
//     tandry::remove_layout_editor();
//
// The editor is on when the application configuration has use_visual_property_holders="true"
// in its "app" element; otherwise F9 and Ctrl+H do nothing and nothing is saved.
#include <functional>
#include <memory>

#include "tandry/app/app_layout_editor.h"
#include "tandry/editor/visual_holders_overlay.h"

namespace Lumo {
class Font;
}  // namespace Lumo

namespace tovek::tandry {

class PropertyPanel;
class PropertyWndLibrary;

struct LayoutEditorSettings {
    // Makes the font of the property panel; empty: a system font of the application.
    std::function<std::unique_ptr<Lumo::Font>()> panel_font;
};

class LayoutEditor : public LayoutEditorHooks {
public:
    explicit LayoutEditor(LayoutEditorSettings settings);
    ~LayoutEditor() override;
    LayoutEditor(const LayoutEditor&) = delete;
    LayoutEditor& operator=(const LayoutEditor&) = delete;

    void toggle_property_window() override;
    void toggle_holders_overlay() override;
    bool holders_overlay_shown() const override;
    // Hides the overlay (while the window can still be asked for its selection), then lets
    // the property window host go.
    void release_property_window() override;
    void forget_holder(RectanglePropertyHolderBase* holder) override;
    void holders_manager_withdrawn(TandryVisualHoldersManager& manager) override;
    bool keeps_input(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam) override;

    // The overlay of the published manager, null before the first Ctrl+H.
    TandryVisualHoldersManager::Impl* overlay() const { return overlay_.get(); }
    // The panel the window library made, null while there is none.
    PropertyPanel* panel() const { return panel_; }
    // The property window's library: its entry makes the panel.
    std::unique_ptr<PropertyWndLibrary> load_panel_library();

private:
    class PanelLibrary;

    LayoutEditorSettings settings_;
    std::unique_ptr<TandryVisualHoldersManager::Impl> overlay_;
    TandryVisualHoldersManager* overlay_manager_ = nullptr;
    PropertyPanel* panel_ = nullptr;
};

// Makes the editor and installs it: the application's hooks and the property window's loader.
// A second call replaces the first editor.
void install_layout_editor(LayoutEditorSettings settings = {});
// Lets the property window host go and takes the editor out; the application's hooks do
// nothing again.
void remove_layout_editor();
// The installed editor, null while none is.
LayoutEditor* installed_layout_editor();

}  // namespace tovek::tandry
