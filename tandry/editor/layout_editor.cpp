/*
 * Holds the one installed editor and ties the application's hooks to two tools, the property panel
 * and the holders overlay. Installing registers the editor for the hooks and a loader for the
 * property window. The loader's library builds the panel on the first request that can succeed and
 * records it in the editor, which then passes input to it. The overlay belongs to one holders
 * manager and is made anew when a different one has taken its place. Removal lets the window host
 * go while the editor still exists, since the library refers back to it.
 */
#include "tandry/editor/layout_editor.h"

#include "framework/app/LumoAppBase.h"
#include "framework/display/Font.h"
#include "tandry/editor/property_panel.h"
#include "tandry/editor/property_wnd_host.h"
#include "tandry/properties/property_manager_registry.h"

namespace tovek::tandry {

namespace {

// The panel's system font when the program names none.
constexpr const char* panel_face = "DejaVu Sans";
constexpr int panel_points = 8;

// Made on first use and null until an editor is installed.
std::unique_ptr<LayoutEditor>& installed() {
    static std::unique_ptr<LayoutEditor> editor;
    return editor;
}

}  // namespace

// The property window's library: its entry makes the panel once, on the application's widget
// manager, and gives it while the editor is on; freeing it deletes the panel.
class LayoutEditor::PanelLibrary : public PropertyWndLibrary {
public:
    explicit PanelLibrary(LayoutEditor& editor) : editor_(editor) {}
    ~PanelLibrary() override {
        // Cleared before the panel is deleted, and just when it is this library's own panel, so a
        // panel recorded by another library stays.
        if (editor_.panel_ == panel_.get()) editor_.panel_ = nullptr;
        panel_.reset();
    }

    PropertyWndInterface* property_wnd_interface() override {
        // Asked at each call, even after the panel was made: without a manager the caller gets
        // null, but the panel is kept for later calls.
        if (!TandryVisualHoldersManager::instance()) return nullptr;
        if (!panel_) {
            Lumo::LumoAppBase* app = Lumo::gApplication;
            if (!app || !app->widgetManager) return nullptr;
            font_ = editor_.settings_.panel_font
                        ? editor_.settings_.panel_font()
                        : std::unique_ptr<Lumo::Font>(app->CreateSystemFont(panel_face, panel_points, 0, false, false, false));
            // Nothing is kept on failure, so the next call tries to make the font again.
            if (!font_) return nullptr;
            panel_ = std::make_unique<PropertyPanel>(*app, font_.get());
            editor_.panel_ = panel_.get();
        }
        return panel_.get();
    }

private:
    LayoutEditor& editor_;
    // Declared before the panel, which draws with it: it goes after the panel.
    std::unique_ptr<Lumo::Font> font_;
    std::unique_ptr<PropertyPanel> panel_;
};

LayoutEditor::LayoutEditor(LayoutEditorSettings settings) : settings_(std::move(settings)) {}

LayoutEditor::~LayoutEditor() = default;

std::unique_ptr<PropertyWndLibrary> LayoutEditor::load_panel_library() { return std::make_unique<PanelLibrary>(*this); }

void LayoutEditor::toggle_property_window() {
    PropertyWndHost& host = PropertyWndHost::instance();
    if (!host.is_shown()) {
        host.show();
        return;
    }
    host.hide();
    // Both managers are cast to their common base so that one list can hold them; either may be
    // null.
    for (properties::PropertyManager* manager : {static_cast<properties::PropertyManager*>(common_property_manager()),
                                                 static_cast<properties::PropertyManager*>(lang_property_manager())}) {
        if (manager) manager->save_if_modified();
    }
}

void LayoutEditor::toggle_holders_overlay() {
    TandryVisualHoldersManager* manager = TandryVisualHoldersManager::instance();
    if (!manager || !Lumo::gApplication) return;
    // An overlay of a manager withdrawn without a word: that manager may be gone.
    if (overlay_ && overlay_manager_ != manager) {
        overlay_->discard();
        overlay_.reset();
    }
    // Hiding keeps the overlay, so later toggles use the same object. Its manager is remembered to
    // notice a change of manager.
    if (!overlay_) {
        overlay_ = std::make_unique<TandryVisualHoldersManager::Impl>(*manager, *Lumo::gApplication);
        overlay_manager_ = manager;
    }
    if (overlay_->is_shown())
        overlay_->hide();
    else
        overlay_->show();
}

bool LayoutEditor::holders_overlay_shown() const { return overlay_ && overlay_->is_shown(); }

void LayoutEditor::release_property_window() {
    if (overlay_) overlay_->hide();
    PropertyWndHost::reset_instance();
}

void LayoutEditor::forget_holder(RectanglePropertyHolderBase* holder) {
    if (overlay_) overlay_->forget_holder(holder);
}

void LayoutEditor::holders_manager_withdrawn(TandryVisualHoldersManager& manager) {
    // The withdrawal of some other manager leaves the overlay alone.
    if (!overlay_ || overlay_manager_ != &manager) return;
    overlay_->hide();
    overlay_.reset();
    overlay_manager_ = nullptr;
}

bool LayoutEditor::keeps_input(std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam) {
    return panel_ && panel_->keeps_input(message, wparam, lparam);
}

void install_layout_editor(LayoutEditorSettings settings) {
    // The old editor goes first; removed later, it would clear the hooks and loader of the new
    // one.
    remove_layout_editor();
    installed() = std::make_unique<LayoutEditor>(std::move(settings));
    LayoutEditor* editor = installed().get();
    set_layout_editor_hooks(editor);
    // The loader holds a bare pointer to the editor, so it must be cleared before the editor is
    // destroyed.
    set_property_wnd_library_loader([editor] { return editor->load_panel_library(); });
}

void remove_layout_editor() {
    if (!installed()) return;
    // The library's destructor writes to the editor's panel pointer, so the editor is reset last,
    // after the host, loader and hooks.
    installed()->release_property_window();
    set_property_wnd_library_loader(nullptr);
    set_layout_editor_hooks(nullptr);
    installed().reset();
}

LayoutEditor* installed_layout_editor() { return installed().get(); }

}  // namespace tovek::tandry
