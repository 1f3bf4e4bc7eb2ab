// Installing and removing the layout editor: the application's hooks and the property window's
// library come and go together, and the panel's library gives no window without an application.
#include <gtest/gtest.h>

#include "tandry/app/app_layout_editor.h"
#include "tandry/editor/layout_editor.h"
#include "tandry/editor/property_wnd_host.h"

namespace {

using namespace tovek::tandry;

TEST(LayoutEditorInstall, InstallingSetsTheHooksAndRemovingTakesThemBack) {
    EXPECT_EQ(installed_layout_editor(), nullptr);
    EXPECT_EQ(dynamic_cast<LayoutEditor*>(&layout_editor_hooks()), nullptr);
    install_layout_editor();
    LayoutEditor* first = installed_layout_editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&layout_editor_hooks(), first);
    install_layout_editor();
    EXPECT_EQ(&layout_editor_hooks(), installed_layout_editor()) << "a second install replaces the first";
    remove_layout_editor();
    EXPECT_EQ(installed_layout_editor(), nullptr);
    EXPECT_EQ(dynamic_cast<LayoutEditor*>(&layout_editor_hooks()), nullptr);
    EXPECT_FALSE(layout_editor_hooks().holders_overlay_shown());
    remove_layout_editor();
}

TEST(LayoutEditorInstall, ThePanelsLibraryGivesNoWindowWithoutAPublishedManagerOrAnApplication) {
    install_layout_editor();
    std::unique_ptr<PropertyWndLibrary> library = installed_layout_editor()->load_panel_library();
    EXPECT_EQ(library->property_wnd_interface(), nullptr) << "the editor is off";
    TandryVisualHoldersManager manager;
    TandryVisualHoldersManager::set_instance(&manager);
    EXPECT_EQ(library->property_wnd_interface(), nullptr) << "there is no application";
    TandryVisualHoldersManager::set_instance(nullptr);
    library.reset();
    // Without an application Ctrl+H has nothing to show and F9 no window.
    installed_layout_editor()->toggle_holders_overlay();
    EXPECT_EQ(installed_layout_editor()->overlay(), nullptr);
    remove_layout_editor();
}

}  // namespace
