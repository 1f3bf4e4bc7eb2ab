// The property window host with a recording window library: one load a run, what happens
// without a window, selections both ways, and F9 with its saves.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tandry/editor/layout_editor.h"
#include "tandry/editor/property_wnd_host.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/editor/recording_window.h"

namespace {

using namespace tovek::tandry;
using editor_test::Lines;
using tovek::properties::PropertiesPtr;

// The group root/menu/play stands in both managers, while root/only_common and root/only_lang each
// stand in one. That gives the tests a group with a namesake and groups without.
const char* const host_common_xml = R"(<root><menu><play position="1; 2"/></menu><only_common a="1"/></root>)";
const char* const host_lang_xml = R"(<root><menu><play label="Play"/></menu><only_lang b="2"/></root>)";

class HostTest : public editor_test::RegistryFixture {
protected:
    void SetUp() override {
        open(host_common_xml, host_lang_xml);
        // The loader has to be in place before a test first needs the window, since that first
        // need is what loads the library.
        editor_test::install_recording_library(library_);
    }
    // Every later save fails, and the failure names the file.
    void break_files() {
        for (const char* name : {"common.xml", "lang.xml"}) {
            ASSERT_TRUE(platform::remove_file(temp_.file(name)));
            temp_.make_folder(name);
        }
    }

    // The loader and the window handed to the host both refer to this object, which is destroyed
    // only after TearDown has let go of them.
    editor_test::RecordingLibraryState library_;
};

TEST_F(HostTest, TheLibraryIsLoadedOnceARunAndLetGoWithTheHost) {
    PropertyWndHost& host = PropertyWndHost::instance();
    EXPECT_FALSE(host.is_shown());
    EXPECT_EQ(library_.loads, 0) << "asking whether it is shown loads nothing";
    PropertyGroups list;
    host.show();
    host.selected_groups(list);
    host.select_groups(lang().find_properties("root/menu/play"), 1, 2);
    host.hide();
    EXPECT_TRUE(host.is_available());
    EXPECT_EQ(library_.loads, 1);
    EXPECT_EQ(library_.window.callback, &host.callback());
    EXPECT_EQ(host.callback().window(), &library_.window);
    // The window gets its callback before anything else is asked of it, even before the show that
    // caused the load.
    EXPECT_EQ(library_.window.log.front(), "set_callback");

    // This ends the current host, so the reference taken above must not be used from here on; the
    // next run asks instance() again.
    PropertyWndHost::reset_instance();
    EXPECT_EQ(library_.frees, 1);
    EXPECT_EQ(library_.window.log.back(), "set_callback null");
    EXPECT_EQ(library_.window.callback, nullptr);

    // The next run loads again.
    PropertyWndHost::instance().show();
    EXPECT_EQ(library_.loads, 2);
}

TEST_F(HostTest, WithoutAWindowNothingIsShownSelectedOrSaved) {
    struct NoWindow {
        const char* name;
        bool loadable;
        bool has_window;
    };
    for (const NoWindow& c : {NoWindow{"no library", false, true}, NoWindow{"an entry without a window", true, false}}) {
        SCOPED_TRACE(c.name);
        // A host remembers a failed load for as long as it lives, so each case needs a new host,
        // and the load counter starts again at zero.
        PropertyWndHost::reset_instance();
        library_.loadable = c.loadable;
        library_.has_window = c.has_window;
        library_.loads = 0;
        LayoutEditor editor{LayoutEditorSettings{}};
        lang().set_modified(true);
        // With a window, three presses would show, hide and show again, and the second would save
        // the modified manager.
        for (int press = 0; press < 3; ++press) {
            editor.toggle_property_window();
            EXPECT_FALSE(PropertyWndHost::instance().is_shown());
        }
        EXPECT_TRUE(lang().modified()) << "F9 never saves without a window";
        PropertyGroups list{lang().find_properties_shared("root/menu/play")};
        // The window does have a selection to give, so the false answer and the unchanged list
        // mean that the host never reached a window, not that nothing was selected.
        library_.window.selection = PropertyGroups{common().find_properties_shared("root/menu/play")};
        EXPECT_FALSE(PropertyWndHost::instance().selected_groups(list));
        EXPECT_EQ(list.size(), 1u);
        EXPECT_FALSE(PropertyWndHost::instance().is_available());
        EXPECT_EQ(library_.loads, 1) << "one attempt, however often it is asked";
    }
}

TEST_F(HostTest, TheSelectionIsAppendedToTheList) {
    PropertyWndHost& host = PropertyWndHost::instance();
    const PropertiesPtr a = common().find_properties_shared("root/menu/play");
    const PropertiesPtr b = lang().find_properties_shared("root/only_lang");
    const PropertiesPtr x = lang().find_properties_shared("root/menu/play");
    struct SelectionCase {
        const char* name;
        std::optional<PropertyGroups> selection;
        bool answer;
        PropertyGroups list;
    };
    // The answer is true only when groups were appended: x followed by a and b makes a list of
    // three in that order. An empty selection and no selection at all both answer false and leave
    // x alone.
    const SelectionCase cases[] = {
        {"two groups after the one there", PropertyGroups{a, b}, true, PropertyGroups{x, a, b}},
        {"an empty selection", PropertyGroups{}, false, PropertyGroups{x}},
        {"no selection at all", std::nullopt, false, PropertyGroups{x}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        library_.window.selection = c.selection;
        PropertyGroups list{x};
        EXPECT_EQ(host.selected_groups(list), c.answer);
        EXPECT_EQ(list, c.list);
    }
}

TEST_F(HostTest, ARightClickedGroupComesWithItsNamesakeOfTheOtherManager) {
    PropertyWndHost& host = PropertyWndHost::instance();
    ASSERT_TRUE(host.is_available());
    struct NamesakeCase {
        tovek::properties::Properties* group;
        std::string line;
    };
    // The clicked group comes first and its namesake second, whichever manager was clicked; a name
    // found in one manager goes alone. The 5 and 6 are the coordinates, handed on unchanged.
    const NamesakeCase cases[] = {
        {lang().find_properties("root/menu/play"), "select_groups 5 6 root/menu/play@lang root/menu/play@common"},
        {common().find_properties("root/menu/play"), "select_groups 5 6 root/menu/play@common root/menu/play@lang"},
        {lang().find_properties("root/only_lang"), "select_groups 5 6 root/only_lang@lang"},
        {common().find_properties("root/only_common"), "select_groups 5 6 root/only_common@common"},
    };
    for (const NamesakeCase& c : cases) {
        library_.window.log.clear();
        host.select_groups(c.group, 5, 6);
        EXPECT_EQ(library_.window.log, Lines{c.line});
    }
    library_.window.log.clear();
    // Without a group the window must not be called at all; a call would have left at least a line
    // with the coordinates.
    host.select_groups(nullptr, 5, 6);
    EXPECT_TRUE(library_.window.log.empty());
}

TEST_F(HostTest, F9ShowsThenHidesAndSavesTheModifiedManagersCommonFirst) {
    test_support::RecordedMessageBoxes boxes;
    LayoutEditor editor{LayoutEditorSettings{}};
    ASSERT_TRUE(PropertyWndHost::instance().is_available());
    // From here on each attempted save leaves a message with the name of its file, so the messages
    // stand for the saves and their order.
    break_files();
    struct F9Case {
        bool common_modified;
        bool lang_modified;
        std::vector<std::string> saved;
    };
    const F9Case cases[] = {{true, true, {"common.xml", "lang.xml"}}, {false, true, {"lang.xml"}}, {false, false, {}}};
    for (const F9Case& c : cases) {
        SCOPED_TRACE(c.saved.size());
        library_.window.log.clear();
        editor.toggle_property_window();
        EXPECT_TRUE(PropertyWndHost::instance().is_shown());
        // The flags are set between the two presses because the second press, the one that hides,
        // does the saving.
        common().set_modified(c.common_modified);
        lang().set_modified(c.lang_modified);
        platform::clear_shown_message_boxes();
        editor.toggle_property_window();
        EXPECT_FALSE(PropertyWndHost::instance().is_shown());
        EXPECT_EQ(library_.window.log, (Lines{"show", "hide"}));
        const auto shown = platform::shown_message_boxes();
        // Stops the test before the loop could index c.saved beyond its end.
        ASSERT_EQ(shown.size(), c.saved.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NE(shown[i].text.find(c.saved[i]), std::string::npos) << shown[i].text;
    }
}

TEST_F(HostTest, ASavedManagerWritesItsFileOnTheSecondF9) {
    LayoutEditor editor{LayoutEditorSettings{}};
    editor.toggle_property_window();
    lang().find_properties("root/menu/play")->own_property("label")->set_value("Go");
    // The new value lives only in the manager so far: the window is shown, but nothing has been
    // saved.
    EXPECT_EQ(temp_.read("lang.xml").find("Go"), std::string::npos);
    editor.toggle_property_window();
    EXPECT_NE(temp_.read("lang.xml").find("label=\"Go\""), std::string::npos);
    // The file can be written in this test, so the save succeeds and the manager no longer counts
    // as modified.
    EXPECT_FALSE(lang().modified());
}

}  // namespace
