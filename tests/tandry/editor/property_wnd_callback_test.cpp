// The property window's callback over the two managers of a registry: its list of groups and
// holder counts through every event, copying and removing groups, saving, and groups that go
// behind its back.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/files.h"
#include "tandry/editor/property_wnd_callback.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/editor/recording_window.h"

namespace {

using namespace tovek::tandry;
using editor_test::Lines;
using editor_test::RecordingWindow;
using tovek::properties::PropertyHolder;

// The managers start with five groups between them, two common and three language ones, at list
// indices 0 to 4, and the counts in the tests build on that. The names root/menu/play and
// root/shop/old stand in both managers, so a name alone does not tell which group is meant.
const char* const callback_common_xml =
    R"(<root><menu><play position="1; 2" size="3"/></menu><shop><old x="1"/></shop></root>)";
const char* const callback_lang_xml =
    R"(<root><menu><play label="Play"/><quit label="Quit"/></menu><shop><old label="Old"/></shop></root>)";

class CallbackTest : public editor_test::RegistryFixture {
protected:
    void SetUp() override { open(callback_common_xml, callback_lang_xml); }
    // The list as name@manager, read through the interface the window uses.
    static Lines listed(PropertyWndCallback& callback) {
        Lines names;
        // The count comes first because asking for it also drops stale groups, so the indices in
        // the loop belong to the list as it is after that.
        const int count = callback.group_count();
        for (int i = 0; i < count; ++i) {
            const auto group = callback.group(i);
            names.push_back(group->name() + "@" + RecordingWindow::manager_name(*group));
        }
        return names;
    }
};

TEST_F(CallbackTest, ListsBothManagersCommonFirstAndCountsTheirHolders) {
    // This holder is older than the callback, so the callback has to find it while it is being
    // made; no holder_added event will reach it later.
    PropertyHolder early(lang(), "root/menu/quit");
    PropertyWndCallback callback;
    EXPECT_EQ(listed(callback), (Lines{"root/menu/play@common", "root/shop/old@common", "root/menu/play@lang",
                                       "root/menu/quit@lang", "root/shop/old@lang"}));
    EXPECT_TRUE(callback.has_holders(*lang().find_properties("root/menu/quit")));
    EXPECT_FALSE(callback.has_holders(*lang().find_properties("root/menu/play")));
    EXPECT_FALSE(callback.has_holders(*common().find_properties("root/menu/play")));
    EXPECT_EQ(callback.key_extension("root/menu/play", "position"), nullptr);
}

TEST_F(CallbackTest, AnEmptyRegistryListsNothing) {
    PropertyHolder holder(lang(), "root/menu/play");
    tovek::properties::Properties& group = *holder.properties();
    PropertyManagerRegistry empty;
    set_property_manager_registry(&empty);
    PropertyWndCallback callback;
    EXPECT_EQ(callback.group_count(), 0);
    EXPECT_FALSE(callback.has_holders(group));
    // The local `empty` ends with the test body while TearDown runs after it, so the fixture's
    // registry has to be published again here.
    set_property_manager_registry(&registry_);
}

TEST_F(CallbackTest, EveryEventKeepsTheListAndTheCountsAndReachesTheWindow) {
    RecordingWindow window;
    PropertyWndCallback callback;
    callback.set_window(&window);
    {
        PropertyHolder made(lang(), "root/menu/new");
        EXPECT_EQ(window.log, (Lines{"group_added root/menu/new", "holder_added root/menu/new"}));
        EXPECT_EQ(callback.group_count(), 6);
        EXPECT_EQ(callback.group(5)->name(), "root/menu/new");
        EXPECT_TRUE(callback.has_holders(*made.properties()));
        // Reading a missing key with a default stores that default in the group, which is why
        // own_property("k") can be dereferenced below. The log is cleared afterwards so that only
        // the two set_value calls show.
        made.get_string("k", "v");
        window.log.clear();
        callback.set_value(*made.properties()->own_property("k"), "w");
        callback.set_value(*made.properties()->own_property("k"), "w");
        EXPECT_EQ(window.log, (Lines{"property_changed k=w"})) << "an equal value tells nobody";
        EXPECT_EQ(made.get_string("k", ""), "w");
        PropertyHolder second(lang(), "root/menu/new");
        window.log.clear();
    }
    EXPECT_EQ(window.log, (Lines{"holder_removed root/menu/new", "holder_removed root/menu/new"}));
    EXPECT_FALSE(callback.has_holders(*lang().find_properties("root/menu/new")));
    // The group stayed in its manager when its holders went, so this holder raises the count again
    // and adds no group. The total further down is therefore five, plus root/menu/new, plus
    // root/quiet, which makes seven.
    PropertyHolder again(lang(), "root/menu/new");
    EXPECT_TRUE(callback.has_holders(*lang().find_properties("root/menu/new")));

    // Without a window the events still keep the list and the counts.
    callback.set_window(nullptr);
    window.log.clear();
    PropertyHolder quiet(common(), "root/quiet");
    EXPECT_EQ(callback.group_count(), 7);
    EXPECT_TRUE(window.log.empty());
}

TEST_F(CallbackTest, AnIndexOutsideTheListIsAnError) {
    PropertyWndCallback callback;
    for (int index : {-1, 5, 6, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(callback.group(index), std::out_of_range);
    }
    EXPECT_NO_THROW(callback.group(4));
}

TEST_F(CallbackTest, GroupsThatLeftTheirManagerAreDroppedAndTheWindowToldBeforeAnyUse) {
    RecordingWindow window;
    PropertyWndCallback callback;
    callback.set_window(&window);
    // The key moves to the language manager; the common group, left empty, goes silently.
    move_property_to_manager("root/shop/old", "x", false);
    // The common file gives this group the single key x, so moving it away leaves the group empty
    // and nothing keeps the object alive. The window will later be handed an expired pointer for
    // it.
    ASSERT_EQ(common().find_properties("root/shop/old"), nullptr);
    // A group removed while someone still holds it has no manager.
    const tovek::properties::PropertiesPtr kept = lang().find_properties_shared("root/menu/quit");
    lang().remove_properties("root/menu/quit");
    window.log.clear();
    EXPECT_EQ(listed(callback), (Lines{"root/menu/play@common", "root/menu/play@lang", "root/shop/old@lang"}));
    // The lines follow the list: the common root/shop/old at index 1 comes before root/menu/quit
    // at index 3. The first object is gone and has no name left to log, while `kept` holds the
    // second alive, so its name can still be read.
    EXPECT_EQ(window.log, (Lines{"group_removed (gone)", "group_removed root/menu/quit"}));

    // An index is never given a stale group, even without a count first.
    lang().remove_properties("root/menu/play");
    window.log.clear();
    // The list was play@common, play@lang, old@lang. With the removed group still in it, index 1
    // would be play@lang; once that is dropped, old@lang moves up from index 2 to 1.
    EXPECT_EQ(callback.group(1)->name(), "root/shop/old");
    EXPECT_EQ(window.log, (Lines{"group_removed (gone)"}));
}

// One copy and what it must leave behind. The cases run one after another on the same managers, so
// groups copied by an earlier case are still there for the later ones, and new_groups is measured
// from the count just before each copy.
struct CopyCase {
    const char* name;
    std::string source;
    std::string target;
    // manager, group, key, value expected afterwards
    std::vector<std::tuple<const char*, std::string, std::string, std::string>> values;
    int new_groups;
};

// No copy asks anything or shows a message: without a target manager nothing happens, and a
// target name is taken as it comes (the save leaves out what cannot stand in the file).
TEST_F(CallbackTest, CopyingGroupsByPrefix) {
    // The case with a blank needs a common group whose name begins with its target prefix.
    // Otherwise it would have no target manager and copy nothing, like the case with root/menu/q,
    // which matches only the language group root/menu/quit.
    common().create_properties("root/x y");
    // The source prefix is cut from a group's name and the rest is put after the target prefix
    // with no separator added. From root/menu/ to root/x y, root/menu/play becomes root/x yplay;
    // with root/menu/play as the source nothing is left over, so the copy is named root/shop/.
    const CopyCase cases[] = {
        {"the language's groups stay in the language manager, the others go to the target's",
         "root/menu/", "root/shop/",
         {{"common", "root/shop/play", "position", "1; 2"}, {"common", "root/shop/play", "size", "3"},
          {"lang", "root/shop/play", "label", "Play"}, {"lang", "root/shop/quit", "label", "Quit"},
          {"common", "root/shop/quit", "label", "<none>"}, {"lang", "root/shop/play", "position", "<none>"}},
         3},
        {"a target found only in the language manager copies nothing", "root/shop/", "root/menu/q",
         {{"lang", "root/menu/qold", "label", "<none>"}, {"common", "root/menu/qold", "x", "<none>"}}, 0},
        {"a source matching nothing changes nothing", "root/none/", "root/shop/",
         {{"common", "root/shop/old", "x", "1"}}, 0},
        {"a target name with a blank is copied", "root/menu/", "root/x y",
         {{"common", "root/x yplay", "position", "1; 2"}, {"lang", "root/x yquit", "label", "Quit"}}, 3},
        {"an empty last part is copied", "root/menu/play", "root/shop/",
         {{"common", "root/shop/", "position", "1; 2"}, {"lang", "root/shop/", "label", "Play"}}, 2},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::RecordedMessageBoxes boxes;
        PropertyWndCallback callback;
        const int before = callback.group_count();
        callback.copy_groups(c.source, c.target);
        for (const auto& [manager, group, key, expected] : c.values) {
            SCOPED_TRACE(group + " " + key);
            EXPECT_EQ(value(std::string(manager) == "common" ? static_cast<tovek::properties::PropertyManager&>(common())
                                                              : lang(),
                            group, key),
                      expected);
        }
        EXPECT_TRUE(platform::shown_message_boxes().empty());
        EXPECT_EQ(callback.group_count(), before + c.new_groups);
    }
}

TEST_F(CallbackTest, CopyingIntoAnExistingGroupOverwritesTheSourcesKeysOnly) {
    // Two pairs of groups: in x the key k differs, m is only in the source and n only in the
    // target, while y is equal on both sides. The data gets there through get_string, which stores
    // its default.
    PropertyHolder a(common(), "root/a/x");
    a.get_string("k", "1");
    a.get_string("m", "2");
    PropertyHolder b(common(), "root/b/x");
    b.get_string("k", "9");
    b.get_string("n", "5");
    PropertyHolder same(common(), "root/b/y");
    same.get_string("k", "1");
    PropertyHolder source_y(common(), "root/a/y");
    source_y.get_string("k", "1");
    RecordingWindow window;
    PropertyWndCallback callback;
    callback.set_window(&window);
    callback.copy_groups("root/a/", "root/b/");
    EXPECT_EQ(value(common(), "root/b/x", "k"), "1");
    EXPECT_EQ(value(common(), "root/b/x", "m"), "2");
    EXPECT_EQ(value(common(), "root/b/x", "n"), "5");
    // The copy opens a holder on each target group while it writes there, hence the added and
    // removed lines. In root/b/x the key k goes from 9 to 1 and is told; the new key m gives no
    // property_changed line, and neither does the equal k of root/b/y.
    EXPECT_EQ(window.log, (Lines{"holder_added root/b/x", "property_changed k=1", "holder_removed root/b/x",
                                 "holder_added root/b/y", "holder_removed root/b/y"}))
        << "only a value that changed is told";
}

TEST_F(CallbackTest, RemovingAGroupByNameTakesItFromBothManagersAndUnbindsItsHolders) {
    test_support::RecordedMessageBoxes boxes;
    RecordingWindow window;
    PropertyWndCallback callback;
    callback.set_window(&window);
    common().set_modified(false);
    lang().set_modified(false);
    callback.remove_groups("root/menu/play");
    EXPECT_EQ(window.log, (Lines{"group_removed root/menu/play", "group_removed root/menu/play"}));
    EXPECT_EQ(common().find_properties("root/menu/play"), nullptr);
    EXPECT_EQ(lang().find_properties("root/menu/play"), nullptr);
    EXPECT_TRUE(common().modified());
    EXPECT_TRUE(lang().modified());
    EXPECT_EQ(callback.group_count(), 3);

    // A group in use on the screen goes as well: its holders are unbound and keep their
    // defaults, and their going changes no count.
    auto in_use = std::make_unique<PropertyHolder>(lang(), "root/shop/old");
    ASSERT_TRUE(callback.has_holders(*in_use->properties()));
    window.log.clear();
    callback.remove_groups("root/shop/old");
    EXPECT_EQ(lang().find_properties("root/shop/old"), nullptr);
    EXPECT_EQ(common().find_properties("root/shop/old"), nullptr);
    EXPECT_EQ(in_use->properties(), nullptr);
    // The label in the file was Old; an unbound holder no longer sees it and answers with the
    // default it is given.
    EXPECT_EQ(in_use->get_string("label", "default"), "default");
    // Unbinding is not the end of the holder, so no holder_removed line appears yet. It comes with
    // the reset below, and with an empty name, because the holder has no group any more.
    EXPECT_EQ(window.log, (Lines{"group_removed root/shop/old", "group_removed root/shop/old"}));
    EXPECT_EQ(callback.group_count(), 1);
    window.log.clear();
    in_use.reset();
    EXPECT_EQ(window.log, (Lines{"holder_removed "}));
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    callback.remove_groups("root/nothing");
    EXPECT_EQ(callback.group_count(), 1);
}

TEST_F(CallbackTest, AHolderUnboundByTheManagerChangesNoCountWhenItGoes) {
    RecordingWindow window;
    PropertyWndCallback callback;
    callback.set_window(&window);
    auto holder = std::make_unique<PropertyHolder>(lang(), "root/menu/quit");
    // This holder must still be counted afterwards: the end of the unbound one, which has no
    // group, may not lower the count of another group.
    PropertyHolder other(lang(), "root/shop/old");
    lang().remove_properties("root/menu/quit");
    window.log.clear();
    holder.reset();
    EXPECT_EQ(window.log, (Lines{"holder_removed "}));
    EXPECT_TRUE(callback.has_holders(*lang().find_properties("root/shop/old")));
}

TEST_F(CallbackTest, SaveAllSavesTheModifiedManagersCommonFirst) {
    test_support::RecordedMessageBoxes boxes;
    // Folders where the files were: every save fails, and says so in order.
    auto break_file = [this](const std::string& name) {
        ASSERT_TRUE(platform::remove_file(temp_.file(name)));
        temp_.make_folder(name);
    };
    break_file("common.xml");
    break_file("lang.xml");
    PropertyWndCallback callback;
    struct SaveCase {
        bool common_modified;
        bool lang_modified;
        std::vector<std::string> failed;
    };
    const SaveCase cases[] = {{true, true, {"common.xml", "lang.xml"}},
                              {false, true, {"lang.xml"}},
                              {true, false, {"common.xml"}},
                              {false, false, {}}};
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.common_modified) + std::to_string(c.lang_modified));
        platform::clear_shown_message_boxes();
        common().set_modified(c.common_modified);
        lang().set_modified(c.lang_modified);
        callback.save_all();
        const auto shown = platform::shown_message_boxes();
        // The loop below uses the positions of `shown` to index c.failed, so the test has to stop
        // here if the sizes differ.
        ASSERT_EQ(shown.size(), c.failed.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NE(shown[i].text.find(c.failed[i]), std::string::npos) << shown[i].text;
    }
    lang().suppress_saving();
    platform::clear_shown_message_boxes();
    // In the loop above a modified language manager gave one message. The common flag is still
    // false from the last case, so the empty list here is due to the suppression alone.
    lang().set_modified(true);
    callback.save_all();
    EXPECT_TRUE(platform::shown_message_boxes().empty()) << "a manager whose saving is suppressed";
}

}  // namespace
