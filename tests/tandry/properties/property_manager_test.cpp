// The XML property managers: the file's layout against hand-written fixtures, numbered
// names, names that cannot be written, the writable copy, damaged files and failed saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "foundation/property.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tandry/base/writable_copy.h"
#include "tests/support/check_damage.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {
// These tests read back the boxes a failed save shows.
const bool kRecordsMessageBoxes = [] {
    // The initialiser runs when this file's globals are set up, ahead of the test registrations
    // below it, so recording is on before a test body here starts.
    platform::record_message_boxes(true);
    return true;
}();
}  // namespace

namespace {

using tovek::properties::Properties;
using tovek::properties::Property;
using tovek::tandry::TandryPropertyManager;

using ScopedRoot = tandry_test::ScopedWritableRoot;

// Looks the group up first so that a second key joins the existing group. The raw pointer taken
// from create_properties() stays usable because the manager keeps the group.
void add(TandryPropertyManager& manager, const std::string& group, const std::string& key, const std::string& value) {
    Properties* found = manager.find_properties(group);
    if (!found) found = manager.create_properties(group).get();
    found->add_property(std::make_shared<Property>(key, value));
}

// Two different markers tell a missing group from a missing key, and neither equals a value used
// in these tests, so a failed comparison shows which one was absent.
std::string value_of(const TandryPropertyManager& manager, const std::string& group, const std::string& key) {
    const Properties* found = manager.find_properties(group);
    if (!found) return "<no group>";
    const Property* property = found->find_property(key);
    return property ? property->value() : "<no key>";
}

// Carriage returns and the blank line are part of the expected form, since to_text() and the saved
// file are compared with it character by character.
const std::string header = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n";

// The worked example of the file form: twenty lines.
const std::string worked_example = header +
                                   "<root>\r\n"
                                   "  <menu\r\n"
                                   "    image=\"menu.png\"\r\n"
                                   "  >\r\n"
                                   "    <play\r\n"
                                   "      dimensions=\"100; 30\"\r\n"
                                   "      position=\"10; 20\"\r\n"
                                   "    />\r\n"
                                   "  </menu>\r\n"
                                   "  <tips>\r\n"
                                   "    <tip.\r\n"
                                   "      offset=\"1; 2\"\r\n"
                                   "    />\r\n"
                                   "    <tip.\r\n"
                                   "      offset=\"3; 4\"\r\n"
                                   "    />\r\n"
                                   "  </tips>\r\n"
                                   "</root>";

TEST(TandryPropertyManager, WritesAndReadsTheWorkedExample) {
    test_support::TempFolder temp;
    // With the writable root at the temporary folder itself, the writable copy of a file in it is
    // that same file. This is why the save can be read back under the original name.
    ScopedRoot root(temp.path());
    {
        TandryPropertyManager manager;
        manager.open(temp.file("xml/properties.xml"));
        // The keys go in out of order on purpose of the check: tip.00002 comes before tip.00001
        // and position before dimensions, while the expected text has groups and keys in name
        // order.
        add(manager, "root/tips/tip.00002", "offset", "3; 4");
        add(manager, "root/menu/play", "position", "10; 20");
        add(manager, "root/menu/play", "dimensions", "100; 30");
        add(manager, "root/menu", "image", "menu.png");
        add(manager, "root/tips/tip.00001", "offset", "1; 2");
        manager.create_properties("root/empty");
        EXPECT_EQ(manager.to_text(), worked_example);
        ASSERT_TRUE(manager.save_if_modified());
        EXPECT_FALSE(temp.exists("xml/properties.xml.bak")) << "a first save has nothing to back up";
    }
    EXPECT_EQ(temp.read("xml/properties.xml"), worked_example);
    TandryPropertyManager loaded;
    ASSERT_TRUE(loaded.open(temp.file("xml/properties.xml")));
    // The four are root/menu, root/menu/play and the two tips. The elements root and tips carry no
    // attributes and exist just to hold their children.
    EXPECT_EQ(loaded.groups().size(), 4u) << "the group without properties is gone";
    EXPECT_EQ(value_of(loaded, "root/tips/tip.00002", "offset"), "3; 4");
    EXPECT_EQ(value_of(loaded, "root/menu/play", "dimensions"), "100; 30");
    EXPECT_EQ(loaded.find_properties("root/menu/play")->property_list()[0]->key(), "dimensions");
    EXPECT_FALSE(loaded.modified());
}

TEST(TandryPropertyManager, ReadsFixtures) {
    test_support::TempFolder temp;
    // One fixture combines a repeated element, numbered names in short and full form, an element
    // without attributes, escaped characters and a second top-level element.
    const std::string file = temp.write("p.xml",
                                        "<root><a k=\"first\"><c v=\"1\"/></a><a k=\"second\" extra=\"x\"><d v=\"2\"/></a>"
                                        "<list><item. v=\"i1\"/><item. v=\"i2\"/><tip.00007 v=\"t\"/></list>"
                                        "<bare><deep w=\"q&amp;&lt;&quot;&cr;\"/></bare></root><second top=\"y\"/>");
    TandryPropertyManager manager;
    ASSERT_TRUE(manager.open(file));
    EXPECT_EQ(value_of(manager, "root/a", "k"), "first") << "the first element of a name wins";
    // The attributes of a repeated element are not merged: extra is dropped although the first
    // element has no such key.
    EXPECT_EQ(value_of(manager, "root/a", "extra"), "<no key>");
    EXPECT_EQ(value_of(manager, "root/a/c", "v"), "1");
    EXPECT_EQ(value_of(manager, "root/a/d", "v"), "2") << "children of the repeated element are read";
    // A name ending in a dot gets its number from its place in the run, so the two item. elements
    // become item.00001 and item.00002, while tip.00007 keeps the number it states.
    EXPECT_EQ(value_of(manager, "root/list/item.00001", "v"), "i1");
    EXPECT_EQ(value_of(manager, "root/list/item.00002", "v"), "i2");
    EXPECT_EQ(value_of(manager, "root/list/tip.00007", "v"), "t");
    // The five parts of the text decode to q, an ampersand, a less-than sign, a quote and, for
    // &cr;, a newline.
    EXPECT_EQ(value_of(manager, "root/bare/deep", "w"), "q&<\"\n");
    EXPECT_EQ(value_of(manager, "second", "top"), "y");
    EXPECT_EQ(manager.find_properties("root/bare"), nullptr) << "an element without attributes is no group";
    EXPECT_FALSE(manager.modified());
}

// The short form drops the number, and reading counts from 1 again. It is therefore correct just
// for names whose numbers run 1, 2, 3 and so on without a gap; other names must keep their digits
// or their groups would come back under different names.
TEST(TandryPropertyManager, NumberedNamesAreShortenedOnlyForAGapFreeRun) {
    struct Case {
        std::vector<std::string> groups;
        std::vector<std::string> written;
    };
    // Examples: shortened, a lone tip.00007 would be read back as tip.00001, and the pair 1 and 3
    // as 1 and 2. The run is judged separately for each name before the dot, so a gap in b leaves
    // the short form of a intact, and the other way round.
    const Case cases[] = {
        {{"r/tip.00001", "r/tip.00002"}, {"<tip.", "<tip."}},
        {{"r/tip.00007"}, {"<tip.00007"}},
        {{"r/tip.00001", "r/tip.00003"}, {"<tip.00001", "<tip.00003"}},
        {{"r/tip.00001", "r/x.00001", "r/x.00002"}, {"<tip.", "<x.", "<x."}},
        {{"r/tip.00002", "r/tip.00003"}, {"<tip.00002", "<tip.00003"}},
        {{"r/a.00001", "r/a.00002", "r/b.00001", "r/b.00003"}, {"<a.", "<a.", "<b.00001", "<b.00003"}},
        {{"r/a.00001", "r/a.00003", "r/b.00001", "r/b.00002"}, {"<a.00001", "<a.00003", "<b.", "<b."}},
    };
    for (const Case& c : cases) {
        test_support::TempFolder temp;
        ScopedRoot root(temp.path());
        TandryPropertyManager manager;
        manager.open(temp.file("p.xml"));
        // The value is the group's own name, so after reloading a group that came back under
        // another number shows up as a wrong or missing value.
        for (const std::string& group : c.groups) add(manager, group, "v", group);
        const std::string text = manager.to_text();
        std::size_t at = 0;
        for (const std::string& name : c.written) {
            // The closing line break keeps "<tip." from matching "<tip.00001", and the two spaces
            // of indent pin the match to a direct child of r.
            at = text.find("\r\n  " + name + "\r\n", at);
            ASSERT_NE(at, std::string::npos) << name << " in\n" << text;
            // Steps past the start of this match, so that a second "<tip." in the list must be
            // found in a later element.
            ++at;
        }
        ASSERT_TRUE(manager.save_if_modified());
        TandryPropertyManager loaded;
        ASSERT_TRUE(loaded.open(temp.file("p.xml")));
        for (const std::string& group : c.groups) EXPECT_EQ(value_of(loaded, group, "v"), group) << text;
    }
}

// A name that cannot be written costs its own group or key and nothing more: the save still
// returns true and the remaining content reaches the file.
TEST(TandryPropertyManager, NamesThatCannotStandInTheFileAreLeftOutAndLogged) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    TandryPropertyManager manager;
    manager.open(temp.file("p.xml"));
    add(manager, "root/good", "ok", "1");
    add(manager, "root/good", "bad key", "2");
    add(manager, "root/bad name", "k", "3");
    // The next four names have an empty path part at the start, an empty part in the middle, no
    // name at all, and a trailing dot, which is the short form of a numbered name and would be
    // read back with a number.
    add(manager, "/leading", "k", "4");
    add(manager, "root//doubled", "k", "5");
    add(manager, "", "k", "6");
    add(manager, "root/dot.", "k", "7");
    // Values have no such limits. Spaces at the ends, a tab, bytes above the ASCII range, markup
    // characters and a newline must survive writing and reading unchanged.
    add(manager, "root/value", "v", " spaced\ttabbed \xE9\xFF <>&\"\n end ");
    // Capturing starts after the adds, so the messages checked below come from the save and not
    // from adding the names.
    tandry_test::LogCapture log;
    ASSERT_TRUE(manager.save_if_modified());
    EXPECT_NE(log.text().find("group 'root/bad name'"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("key 'bad key' of group 'root/good'"), std::string::npos);
    TandryPropertyManager loaded;
    ASSERT_TRUE(loaded.open(temp.file("p.xml")));
    // Just root/good, without its bad key, and root/value are left of the seven groups added.
    EXPECT_EQ(loaded.groups().size(), 2u);
    EXPECT_EQ(value_of(loaded, "root/good", "ok"), "1");
    EXPECT_EQ(value_of(loaded, "root/value", "v"), " spaced\ttabbed \xE9\xFF <>&\"\n end ");
}

TEST(TandryPropertyManager, OnlyTheWritableCopyIsWrittenAndItIsReadFirst) {
    test_support::TempFolder temp;
    const std::string data_file = temp.write("data/xml/properties.xml", "<root><g k=\"shipped\"/></root>");
    {
        TandryPropertyManager manager;
        manager.open(data_file);
        manager.find_properties("root/g")->find_property("k")->set_value("changed");
        test_support::RecordedMessageBoxes boxes;
        // The data file could be written here, but it is not a fallback: without a writable root
        // the save fails and reports it in one message box.
        EXPECT_FALSE(manager.save_if_modified()) << "without a writable root nothing is written";
        ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
        EXPECT_EQ(platform::shown_message_boxes()[0].text, "Properties was not saved: " + data_file);
        EXPECT_EQ(platform::shown_message_boxes()[0].title, "Error");
        // The change is still pending, and a manager saves when it is destroyed. Suppressing that
        // avoids a second failed attempt at the end of the block.
        manager.suppress_saving();
    }
    ScopedRoot root(temp.file("user"));
    // Worked out after the root is set, since the path must lie beneath it.
    const std::string copy = tovek::tandry::writable_copy_path(data_file);
    {
        // No save is called in this block; the destructor writes the change to the copy.
        TandryPropertyManager manager;
        manager.open(data_file);
        manager.find_properties("root/g")->find_property("k")->set_value("changed");
    }
    EXPECT_EQ(temp.read("data/xml/properties.xml"), "<root><g k=\"shipped\"/></root>");
    EXPECT_NE(temp.read(copy).find("k=\"changed\""), std::string::npos);
    TandryPropertyManager again;
    // The caller passes the data file's path both times. The value differs because open() looks
    // for the writable copy before it turns to the data file.
    ASSERT_TRUE(again.open(data_file));
    EXPECT_EQ(value_of(again, "root/g", "k"), "changed");
}

TEST(TandryPropertyManager, DamagedFilesAreNeverReplaced) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.file("user"));
    const std::string data_file = temp.write("data/p.xml", "<root><g k=\"shipped\"/></root>");
    const std::string copy = tovek::tandry::writable_copy_path(data_file);
    const std::string damaged_copy = "<root><g k=\"mine\"/><h>";
    // write() takes a name relative to the temporary folder, so the folder's path and the slash
    // after it are cut off.
    temp.write(copy.substr(temp.path().size() + 1), damaged_copy);
    {
        TandryPropertyManager manager;
        // The result is true because the data file could be read in full. The broken copy is moved
        // aside under ".broken" with its bytes kept, which frees its name for a later save.
        EXPECT_TRUE(manager.open(data_file));
        EXPECT_EQ(value_of(manager, "root/g", "k"), "shipped") << "a broken copy gives way to the data file";
        EXPECT_EQ(temp.read(copy + ".broken"), damaged_copy);
        EXPECT_FALSE(platform::exists(copy));
    }
    // Now there is no copy to fall back on and the data file itself is damaged: <i> is still open
    // when </root> arrives. The group g comes before that point, so its value is loaded.
    const std::string damaged_data = "<root><g k=\"partial\"/><h x=\"1\"><i></root>";
    temp.write("data/p.xml", damaged_data);
    TandryPropertyManager manager;
    EXPECT_FALSE(manager.open(data_file));
    EXPECT_EQ(value_of(manager, "root/g", "k"), "partial") << "what was read is kept";
    EXPECT_TRUE(manager.save_refused());
    manager.find_properties("root/g")->find_property("k")->set_value("edited");
    // Saving a partly read file would lose what came after the damage, so the save is refused. The
    // change stays marked as unsaved, and neither the copy nor the data file is touched.
    EXPECT_FALSE(manager.save_if_modified());
    EXPECT_TRUE(manager.modified());
    EXPECT_FALSE(platform::exists(copy));
    EXPECT_EQ(temp.read("data/p.xml"), damaged_data);
    manager.suppress_saving();
}

TEST(TandryPropertyManager, FailedSavesLeaveTheFileAndItsBackup) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const std::string file = temp.file("p.xml");
    {
        // Two saves are needed to set up the test: the first creates the file with k="1", the
        // second moves that file to the backup and writes k="2".
        TandryPropertyManager manager;
        manager.open(file);
        add(manager, "root/g", "k", "1");
        ASSERT_TRUE(manager.save_if_modified());
        manager.find_properties("root/g")->find_property("k")->set_value("2");
        ASSERT_TRUE(manager.save_if_modified());
    }
    const std::string old_file = temp.read("p.xml");
    const std::string old_backup = temp.read("p.xml.bak");
    TandryPropertyManager manager;
    manager.open(file);
    // 8192 characters cannot fit under the limit of 256 set below, so the write must fail partway.
    add(manager, "root/big", "k", std::string(8192, 'v'));
    test_support::RecordedMessageBoxes boxes;
    {
        test_support::FileSizeLimit full_disk(256);
        EXPECT_FALSE(manager.save_if_modified());
    }
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_TRUE(manager.modified());
    // The old file and the older backup are both intact, so a save must finish writing the new
    // text before it renames either of them.
    EXPECT_EQ(temp.read("p.xml"), old_file);
    EXPECT_EQ(temp.read("p.xml.bak"), old_backup);

    // The old file cannot become the backup: the rename fails.
    platform::remove_file(temp.file("p.xml.bak"));
    // A folder under the backup's name blocks the rename of the old file. It is removed again
    // below so that the last save can make its backup.
    test_support::folder_that_stays(temp.file("p.xml.bak"));
    EXPECT_FALSE(manager.save_if_modified());
    EXPECT_EQ(temp.read("p.xml"), old_file);
    platform::remove_tree(temp.file("p.xml.bak"));

    if (::geteuid() != 0) {  // permissions do not stop the superuser
        ::chmod(temp.path().c_str(), S_IRUSR | S_IXUSR);
        // Without write permission on the folder no new file can be created in it, so the save
        // fails before it reaches the old file.
        EXPECT_FALSE(manager.save_if_modified());
        ::chmod(temp.path().c_str(), S_IRWXU);
        EXPECT_EQ(temp.read("p.xml"), old_file);
    }

    // A read-only file is replaced, its old content kept as the backup.
    platform::set_read_only(file, true);
    // The earlier failures left the change pending, so there is still something to save. Replacing
    // works by rename, which on POSIX systems depends on the folder's permissions and not on those
    // of the file.
    EXPECT_TRUE(manager.save_if_modified());
    EXPECT_EQ(temp.read("p.xml.bak"), old_file);
    EXPECT_NE(temp.read("p.xml").find("root"), std::string::npos);
    EXPECT_EQ(temp.read("p.xml").find("p.xml.tmp"), std::string::npos);
    // The new text is written under this temporary name first; after a successful save it must
    // have been renamed away.
    EXPECT_FALSE(temp.exists("p.xml.tmp"));
}

}  // namespace
