// Configuration files and values: reading, the written form, typed values with their
// defaults, bad texts, the writable copy, and the flat value map.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include <stdexcept>
#include <string>

#include "platform/file_check.h"
#include "tandry/config/config_store.h"
#include "tandry/config/config_value.h"
#include "tandry/config/config_values.h"
#include "tandry/base/writable_copy.h"
#include "tandry/xml/xml_value_map.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/check_damage.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;

// The text around the elements of a written document. Lines end in CR LF, and the root is written
// as "root" even when the file read had another root name.
const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
const std::string tail = "</root>\r\n";

using ScopedRoot = tandry_test::ScopedWritableRoot;

// The system's stores are back to empty after each case.
class ConfigValues : public tandry_test::FreshStateTest {};

TEST(ConfigStore, WritesTheDocumentedForm) {
    test_support::TempFolder temp;
    // A save returns false while no writable root is set, so the root has to stand for as long as
    // the test saves. A file already below the root is written in place.
    ScopedRoot root(temp.path());
    ConfigStore store;
    // The float nearest to 0.032 is written with nine significant digits, 0.0320000015, which is
    // enough to read the same float back.
    store.set("app/@dt", 0.032f);
    store.set("app/@mouse_hover_time", -1);
    store.set("debug/@show_load_progress", true);
    const std::string expected = head +
                                 "  <app\r\n"
                                 "    dt=\"0.0320000015\"\r\n"
                                 "    mouse_hover_time=\"-1\"/>\r\n"
                                 "  <debug\r\n"
                                 "    show_load_progress=\"true\"/>\r\n" +
                                 tail;
    EXPECT_EQ(store.to_text(), expected);
    ASSERT_TRUE(store.save(temp.file("config/config.cfg.xml")));
    EXPECT_EQ(temp.read("config/config.cfg.xml"), expected);

    ConfigStore again;
    ASSERT_TRUE(again.load(temp.file("config/config.cfg.xml")));
    EXPECT_EQ(again.to_text(), expected);
    EXPECT_FLOAT_EQ(again.get<float>("app/@dt"), 0.032f);
    EXPECT_EQ(again.get<int>("app/@mouse_hover_time"), -1);
    // An absent key reads as zero and raises nothing; only a text that is present and does not
    // convert raises.
    EXPECT_EQ(again.get<int>("app/@missing"), 0);
}

TEST(ConfigStore, BoolsAreWrittenAsWordsWhenNewAndAsDigitsWhenChanged) {
    ConfigStore store;
    store.set_bool("options/@full_screen", true);
    EXPECT_EQ(store.text("options/@full_screen"), "true");
    // Setting the same value again still changes the text: the key now exists, so "true" becomes
    // "1". Both forms read back as true, but code that compares the texts sees a difference.
    store.set_bool("options/@full_screen", true);
    EXPECT_EQ(store.text("options/@full_screen"), "1");
    EXPECT_TRUE(store.get_bool("options/@full_screen", false));
    store.set_bool("options/@full_screen", false);
    EXPECT_EQ(store.text("options/@full_screen"), "0");
    EXPECT_FALSE(store.get<bool>("options/@full_screen"));
    // The second argument of get_bool is returned only because the key is absent; it is not
    // stored.
    EXPECT_TRUE(store.get_bool("options/@absent", true));
}

TEST(ConfigStore, TextsThatDoNotConvertRaiseWithTheirMessage) {
    struct Case {
        const char* text;
        const char* message;
        std::function<void(const ConfigStore&)> read;
    };
    // Each reader drops its result, as only the exception counts. "12x" shows that a number
    // followed by other characters is refused as a whole, and "-1" that an unsigned value does not
    // wrap round to a large one.
    const Case cases[] = {
        {"yes", "Cannot convert value to bool", [](const ConfigStore& s) { s.get<bool>("a/@v"); }},
        {"12x", "Cannot convert value to Int", [](const ConfigStore& s) { s.get<int>("a/@v"); }},
        {"fast", "Cannot convert value to float", [](const ConfigStore& s) { s.get<float>("a/@v"); }},
        {"-1", "Cannot convert value to UInt", [](const ConfigStore& s) { s.get<unsigned int>("a/@v"); }},
    };
    for (const Case& c : cases) {
        ConfigStore store;
        // The text goes in as it is, with no conversion, which is how a bad text can reach the
        // readers.
        store.insert_value("a/@v", c.text);
        try {
            c.read(store);
            // This records the failure and lets the remaining cases run, where FAIL would leave
            // the test.
            ADD_FAILURE() << c.text << " converted";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Loading the values treats two kinds of gap differently. For a key that is absent the default is
// also put into the store and so reaches the file; for a key whose text does not convert only the
// value object takes the default, and the text stays for the user to correct.
TEST_F(ConfigValues, MissingKeysGetTheirDefaultsAndBadTextsAreKept) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // Of the four values registered below, the file holds one good text and one bad one; the two
    // under "app" are absent.
    const std::string file = temp.write("app.cfg.xml", "<root><debug cheats_enabled=\"1\" show=\"yes\"/></root>");
    ConfigStore store;
    ConfigValueReadOnly<bool> show(store, "debug/@show", true);
    ConfigValueReadOnly<bool> cheats(store, "debug/@cheats_enabled", false);
    ConfigValueReadOnly<float> dt(store, "app/@dt", 0.032f);
    ConfigValueReadOnly<int> hover(store, "app/@mouse_hover_time", -1);
    EXPECT_EQ(dt.value(), 0.0f) << "zero before the first load";
    ASSERT_TRUE(store.load(file));
    tandry_test::LogCapture log;
    // True tells the caller that defaults were needed, here for the two absent "app" keys.
    EXPECT_TRUE(store.load_values());
    EXPECT_TRUE(show.value()) << "a text that is no bool gives the default";
    EXPECT_NE(log.text().find("'debug/@show' cannot be read from the text 'yes'"), std::string::npos) << log.text();
    // The message names the file as well as the key, so a bad text can be found.
    EXPECT_NE(log.text().find("app.cfg.xml"), std::string::npos);
    EXPECT_TRUE(cheats.value());
    EXPECT_FLOAT_EQ(dt.value(), 0.032f);
    EXPECT_EQ(hover.value(), -1);
    ASSERT_TRUE(store.save(file));
    const std::string written = temp.read("app.cfg.xml");
    // A value that was read is not rewritten in the store's own form: "1" does not turn into
    // "true".
    EXPECT_NE(written.find("cheats_enabled=\"1\""), std::string::npos) << "the user's text is kept";
    EXPECT_NE(written.find("show=\"yes\""), std::string::npos);
    EXPECT_NE(written.find("dt=\"0.0320000015\""), std::string::npos);

    ConfigStore complete;
    ConfigValueReadOnly<bool> same(complete, "debug/@cheats_enabled", false);
    ASSERT_TRUE(complete.load(file));
    // The saved file now holds the only key registered with this store, so nothing had to be
    // filled in and the result is false.
    EXPECT_FALSE(complete.load_values()) << "a complete file needs no default";
}

TEST_F(ConfigValues, UserValuesReadAndWriteThroughTheStore) {
    // No file is loaded here: the store starts empty, and load_values alone gives both options
    // their defaults.
    ConfigStore store;
    UserConfigValue<int> volume(store, "options/@music_volume", 50);
    UserConfigValue<bool> full(store, "options/@full_screen", true);
    EXPECT_TRUE(store.load_values());
    EXPECT_EQ(volume.get(), 50);
    // The default came in as a new key and is written as a word. The set below finds the key there
    // and writes the digit "0".
    EXPECT_EQ(store.text("options/@full_screen"), "true");
    volume.set(70);
    full.set(false);
    EXPECT_EQ(volume.get(), 70);
    EXPECT_FALSE(full.get());
    EXPECT_EQ(store.text("options/@full_screen"), "0");
    EXPECT_TRUE(store.load_values()) << "a user value's load always reports a change";
}

// Every reader of "app/@dt" gets a step the update loop can run: a file's value that is none
// is logged when read and replaced by the default, and so is a step set by the program.
TEST_F(ConfigValues, AnUnusableUpdateStepGivesTheDefault) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // Unlike a plain value object, which is zero until its store is loaded, the step already has
    // its default, so an update loop never sees a step of 0 from an unread file.
    EXPECT_FLOAT_EQ(config_dt(), 0.032f) << "before the file is read";
    // The step is what config_dt must return, and logged tells whether a message naming "app/@dt"
    // is expected. The usable texts must pass without one.
    struct Case {
        const char* text;
        float step;
        bool logged;
    };
    // A step runs while its whole milliseconds (s x 1000 + 0.5, truncated) are not negative and
    // fit a 64-bit integer: -0.0014 s gives 0 ms (run as 1), -0.0015 s gives -1; 9e15 s is
    // 9e18 ms, 1e16 s would be 1e19.
    const Case cases[] = {
        {"0.01", 0.01f, false},          {"1", 1.0f, false},          {"0", 0.0f, false},
        {"-0.0014", -0.0014f, false},    {"-0.0015", 0.032f, true},   {"-0.5", 0.032f, true},
        {"1.5", 1.5f, false},            {"60", 60.0f, false},        {"2147483.75", 2147483.75f, false},
        {"9e15", 9e15f, false},          {"1e16", 0.032f, true},      {"1e40", 0.032f, true},
        {"inf", 0.032f, true},           {"nan", 0.032f, true},       {"-inf", 0.032f, true},
        {"1e-30", 1e-30f, false},
    };
    // The text "1e40" is beyond the largest float, about 3.4e38, so it is refused although it is a
    // well-formed number. Tiny, zero and slightly negative steps are kept, since they still round
    // to a millisecond count that is not negative.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = temp.write("dt.cfg.xml", std::string("<root><app dt=\"") + c.text + "\"/></root>");
        // The capture is made anew for each case, so a message from one text cannot count for the
        // next.
        tandry_test::LogCapture log;
        // The store is the program's shared one, so each load has to replace what the case before
        // left in it.
        ASSERT_TRUE(app_config().load(file));
        app_config().load_values();
        EXPECT_FLOAT_EQ(config_dt(), c.step);
        EXPECT_EQ(log.text().find("app/@dt") != std::string::npos, c.logged) << log.text();
        // Only the value handed out is replaced. The store keeps the unusable text, so a later
        // save would not hide it from the user.
        EXPECT_EQ(app_config().text("app/@dt"), c.text) << "the file's text stays";
    }
    const float unusable[] = {-0.0015f, -1.0f, 1e16f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    // The last file case left a step of 1e-30, so the first of these shows the default taking the
    // place of a usable step, not just staying where it was.
    for (const float set : unusable) {
        set_config_dt(set);
        EXPECT_FLOAT_EQ(config_dt(), 0.032f) << set;
    }
    // Usable steps are taken over after the refused ones, so a refusal does not block later
    // changes.
    for (const float set : {0.25f, 2.0f}) {
        set_config_dt(set);
        EXPECT_FLOAT_EQ(config_dt(), set);
    }
}

// This key has no default that is written: an absent server reads as an empty string, and loading
// the values does not add the key, though it adds the other system values.
TEST_F(ConfigValues, TheReportServerIsReadOnlyWhenTheFileNamesOne) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const struct {
        const char* text;
        const char* server;
    } cases[] = {
        {"<root><debug show_load_progress=\"true\"/></root>", ""},
        {"<root><debug report_server=\"reports.example:8080\"/></root>", "reports.example:8080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(app_config().load(temp.write("server.cfg.xml", c.text)));
        app_config().load_values();
        // The first file has no server and the second has one, so the value has to follow each
        // load of the same shared store.
        EXPECT_EQ(config_report_server(), c.server);
    }
    // The load drops the server of the file before. If old pairs survived a load, the key would
    // still be found in the text below.
    ASSERT_TRUE(app_config().load(temp.write("server.cfg.xml", "<root/>")));
    app_config().load_values();
    EXPECT_EQ(app_config().to_text().find("report_server"), std::string::npos) << "no key is added";
}

// Within an element the pairs come out in the order in which the values were registered, not by
// name: "use_visual_property_holders" stands before "mouse_hover_time". A change to the
// registration order changes the files written from defaults.
TEST_F(ConfigValues, TheSystemValuesRegisterInTheirTableOrder) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // A failed load does not stop the defaults: load_values then supplies the whole document.
    EXPECT_FALSE(app_config().load(temp.file("missing.cfg.xml")));
    EXPECT_TRUE(app_config().load_values());
    EXPECT_EQ(app_config().to_text(), head +
                                          "  <app\r\n"
                                          "    dt=\"0.0320000015\"\r\n"
                                          "    use_visual_property_holders=\"false\"\r\n"
                                          "    mouse_hover_time=\"-1\"/>\r\n"
                                          "  <debug\r\n"
                                          "    show_load_progress=\"true\"\r\n"
                                          "    cheats_enabled=\"false\"\r\n"
                                          "    debug_quests=\"false\"\r\n"
                                          "    product_placement=\"false\"/>\r\n" +
                                          tail);
    EXPECT_FLOAT_EQ(config_dt(), 0.032f);
    EXPECT_FALSE(config_use_visual_property_holders());
    EXPECT_EQ(config_mouse_hover_time(), -1);
    EXPECT_TRUE(config_show_load_progress());
    set_config_dt(0.01f);
    EXPECT_FLOAT_EQ(config_dt(), 0.01f);

    // The user's options live in a second store with its own file and its own registered values,
    // loaded separately from the program's settings.
    EXPECT_FALSE(user_config().load(temp.file("missing_user.cfg.xml")));
    user_config().load_values();
    EXPECT_EQ(option_music_volume().get(), 50);
    EXPECT_EQ(option_sound_volume().get(), 100);
    EXPECT_TRUE(option_custom_cursor().get());
    EXPECT_EQ(option_show_capacity().get(), 1);
}

// Keys leave out the root's name, except for the root's own attributes. A name that occurs twice
// is kept twice, and lookups return the first.
TEST(ConfigStore, ReadsRootAttributesRepeatedAndNestedElements) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const std::string file = temp.write("c.xml",
                                        "<config top=\"1\"><app a=\"first\"/><app a=\"second\" b=\"2\"/>"
                                        "<outer><inner deep=\"x&amp;y\"/></outer><plain/></config>");
    ConfigStore store;
    ASSERT_TRUE(store.load(file));
    EXPECT_EQ(store.text("config/@top"), "1") << "the root's own attributes stay under its name";
    EXPECT_EQ(store.text("app/@a"), "first") << "the first pair of a name wins";
    EXPECT_EQ(store.text("app/@b"), "2");
    EXPECT_EQ(store.text("outer/inner/@deep"), "x&y");
    // An element cannot carry one attribute twice, so the writer spreads repeats over several
    // elements. The first "app" takes a="first" and b, which came from the second element read,
    // and the second "app" is left with a="second" alone. The old root becomes an ordinary
    // element, and "plain" vanishes because it holds no value.
    EXPECT_EQ(store.to_text(), head +
                                   "  <app\r\n"
                                   "    a=\"first\"\r\n"
                                   "    b=\"2\"/>\r\n"
                                   "  <app\r\n"
                                   "    a=\"second\"/>\r\n"
                                   "  <config\r\n"
                                   "    top=\"1\"/>\r\n"
                                   "  <outer>\r\n"
                                   "    <inner\r\n"
                                   "      deep=\"x&amp;y\"/>\r\n"
                                   "  </outer>\r\n" +
                                   tail);
    // The value holds a quote, angle brackets and a line break, each of which would spoil the
    // attribute or change on reading if it were written without escaping.
    store.set_text("app/@quote", "say \"<hi>\"\nbye");
    ASSERT_TRUE(store.save(file));
    ConfigStore again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(again.to_text(), store.to_text()) << "names, values and repeated names read back as written";
    EXPECT_EQ(again.text("app/@a"), "first");
    EXPECT_EQ(again.text("app/@quote"), "say \"<hi>\"\nbye");
}

TEST(ConfigStore, DataFilesAreReadFromTheirCopyAndOnlyTheCopyIsWritten) {
    test_support::TempFolder temp;
    const std::string data_file = temp.write("data/config/app.cfg.xml", "<root><app v=\"shipped\"/></root>");
    ConfigStore store;
    ASSERT_TRUE(store.load(data_file));
    // The file lies outside any writable place, so it can be read but not written.
    EXPECT_FALSE(store.save(data_file)) << "without a writable root nothing is written";
    {
        // The root stands only inside this block. Saving under the same name now goes to the copy
        // below the root, and the data file must keep its bytes.
        ScopedRoot root(temp.file("user"));
        store.set_text("app/@v", "changed");
        ASSERT_TRUE(store.save(data_file));
        EXPECT_EQ(temp.read("data/config/app.cfg.xml"), "<root><app v=\"shipped\"/></root>");
        const std::string copy = writable_copy_path(data_file);
        // The copy's path is the root followed directly by the whole path of the data file, so
        // files of the same name in different folders do not meet.
        EXPECT_EQ(copy, temp.file("user") + data_file);
        EXPECT_NE(temp.read(copy).find("v=\"changed\""), std::string::npos);
        ConfigStore again;
        // Loading by the data file's own name finds the copy first, which is how a change comes
        // back at the next start.
        ASSERT_TRUE(again.load(data_file));
        EXPECT_EQ(again.text("app/@v"), "changed");
        // A path that climbs out with ".." gets no copy and gives an empty string; otherwise a
        // write could land outside the root. A relative path without it is joined with a slash.
        EXPECT_EQ(writable_copy_path("../outside.xml"), "");
        EXPECT_EQ(writable_copy_path("xml/a.xml"), temp.file("user") + "/xml/a.xml");
    }
}

// A save cut short where the file system has no hard links leaves the old file as ".bak" and
// none under its name: the file is read from the ".bak" and written again at the next save.
TEST(ConfigStore, AMissingFileIsReadFromItsBackupAndWrittenAgain) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const std::string file = temp.write("user.cfg.xml.bak", "<root><options music_volume=\"7\"/></root>");
    ConfigStore store;
    // Cutting the four characters of ".bak" gives the name of the file itself, which does not
    // exist yet.
    ASSERT_TRUE(store.load(file.substr(0, file.size() - 4)));
    EXPECT_EQ(store.text("options/@music_volume"), "7");
    EXPECT_TRUE(store.changed()) << "the file itself is still to be written";
    ASSERT_TRUE(store.save(temp.file("user.cfg.xml")));
    EXPECT_NE(temp.read("user.cfg.xml").find("music_volume=\"7\""), std::string::npos);
}

TEST(ConfigStore, ADamagedFileIsKeptAsBrokenBeforeItIsWrittenAgain) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // The "debug" element is never closed, so the end tag of the root is the first thing that does
    // not fit; "app" has been read by then.
    const std::string damaged = "<root><app a=\"1\"/><debug b=\"2\"></root>";
    const std::string file = temp.write("user.cfg.xml", damaged);
    ConfigStore store;
    // A syntax error does not make the load fail, so a true result does not mean that the whole
    // file was read. Compare a file nested too deep, which is refused.
    EXPECT_TRUE(store.load(file)) << "read up to its syntax error";
    EXPECT_EQ(store.text("app/@a"), "1") << "what was read before the damage stays";
    ASSERT_TRUE(store.save(file));
    // The damaged bytes are kept whole under ".broken", while the file itself now holds only what
    // could be read.
    EXPECT_EQ(temp.read("user.cfg.xml.broken"), damaged);
    EXPECT_NE(temp.read("user.cfg.xml").find("a=\"1\""), std::string::npos);
}

// The options file is written with its check: damage that still reads as a document (a cut at
// a line end, a flip inside a name) is told, the file kept aside, and its ".bak" read in its
// place; so is a file whose check is a folder, or missing while its ".bak" has a sound one.
// The next saves work, and the sound ".bak" stays through the run. A file written without a
// check beside it or its ".bak" (by an older version) is read as it is.
TEST(ConfigStore, ACheckedFileThatFailsItsCheckIsKeptAsideAndItsBackupRead) {
    using test_support::check_kept;
    // The letter f is 0x66, and flipping bit 0x04 gives 0x62, the letter b. The document stays
    // well formed, so only the check can tell. The text must contain the name, or the index would
    // be out of range.
    const auto flip_name = [](const std::string& text) {
        std::string flipped = text;
        flipped[flipped.find("full_screen")] ^= 0x04;  // "bull_screen"
        return flipped;
    };
    // The first function returns the new text of the file, the second acts on its check. Damaging
    // them separately covers a file that changed under a good check as well as a check that is
    // gone or cannot be read.
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
        std::function<void(const std::string& check)> damage_check;
    } cases[] = {
        {"cut at a line end", [](const std::string& text) { return text.substr(0, text.rfind("</root>")); }, check_kept},
        {"emptied", [](const std::string&) { return std::string(); }, check_kept},
        {"a flip inside a name", flip_name, check_kept},
        {"a name changed, its check removed",
         [](const std::string& text) { return test_support::first_letter_changed(text, "full_screen", 'v'); },
         test_support::check_removed},
        {"its check a folder", test_support::same_text, test_support::folder_in_place},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        ScopedRoot root(temp.path());
        const std::string file = temp.file("user.cfg.xml");
        {
            // Two runs are needed to get a backup: the first makes the file with volume 40, and
            // the second saves 60, which leaves the file with 40 as ".bak". The two volumes later
            // tell which file was read.
            ConfigStore first_run(platform::Check::Write);
            EXPECT_FALSE(first_run.load(file));
            first_run.set_text("options/@music_volume", "40");
            first_run.set_text("options/@full_screen", "0");
            ASSERT_TRUE(first_run.save(file));
        }
        {
            ConfigStore second_run(platform::Check::Write);
            EXPECT_TRUE(second_run.load(file));
            second_run.set_text("options/@music_volume", "60");
            ASSERT_TRUE(second_run.save(file));
        }
        const std::string sound_backup = temp.read("user.cfg.xml.bak");
        // The damage is worked out from the file's present text and written past the store, so the
        // check beside it is not brought up to date.
        const std::string damaged = c.damage(temp.read("user.cfg.xml"));
        temp.write("user.cfg.xml", damaged);
        c.damage_check(file + ".check");

        // The third run meets the damage. Its load still returns true, because the backup could
        // stand in; callers learn of the damage from the other members.
        ConfigStore store(platform::Check::Write);
        EXPECT_TRUE(store.load(file));
        EXPECT_TRUE(store.restored_from_backup());
        EXPECT_NE(store.damage().find("check"), std::string::npos) << store.damage();
        EXPECT_EQ(store.damaged_copy_kept(), file + ".broken");
        EXPECT_EQ(temp.read("user.cfg.xml.broken"), damaged);
        // The damaged file held 60, so 40 can only have come from the backup. The user loses the
        // last run's change but not the options before it.
        EXPECT_EQ(store.text("options/@music_volume"), "40") << "the options of the run before";
        EXPECT_EQ(store.text("options/@full_screen"), "0");
        EXPECT_TRUE(store.changed()) << "the file itself is still to be written";
        ASSERT_TRUE(store.save(file)) << store.save_problem();
        // An ordinary save would turn the file found into the backup. Here that would put damaged
        // or missing content over the only sound copy, so ".bak" has to stay as it was.
        EXPECT_EQ(temp.read("user.cfg.xml.bak"), sound_backup) << "the sound .bak stays";
        store.set_text("options/@music_volume", "50");
        ASSERT_TRUE(store.save(file)) << store.save_problem();
        EXPECT_EQ(temp.read("user.cfg.xml.bak"), sound_backup) << "a second save of the run keeps it too";

        // A fresh store stands for the next run: the file and its check agree again, and no damage
        // is reported.
        ConfigStore again(platform::Check::Write);
        EXPECT_TRUE(again.load(file));
        EXPECT_TRUE(again.damage().empty()) << again.damage();
        EXPECT_EQ(again.text("options/@music_volume"), "50");
    }

    // Without its check, a file is read as it is.
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // There is neither a check nor a ".bak" here, so nothing contradicts the odd name and it is
    // read as an ordinary option. In the case above with its check removed, the sound backup was
    // what gave the change away.
    const std::string file = temp.write("user.cfg.xml", "<root><options bull_screen=\"1\"/></root>");
    ConfigStore store(platform::Check::Write);
    EXPECT_TRUE(store.load(file));
    EXPECT_TRUE(store.damage().empty());
    EXPECT_EQ(store.text("options/@bull_screen"), "1");
    // A store made without Check::Write leaves no check file beside what it saves.
    ConfigStore unchecked;
    EXPECT_TRUE(unchecked.load(file));
    ASSERT_TRUE(unchecked.save(temp.file("app.cfg.xml")));
    EXPECT_FALSE(temp.exists("app.cfg.xml.check"));
}

// However often a run saves the options, their ".bak" is the file as the run found it; a file
// the run made has none until the next run.
TEST(ConfigStore, TheBackupIsTheFileAsTheRunFoundIt) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const std::string file = temp.file("user.cfg.xml");
    {
        // One store object stands for one run. What it found at its load decides what may become
        // the backup, so several saves through one store differ from several stores saving once
        // each.
        ConfigStore made(platform::Check::Write);
        // The file does not exist yet, so the result of the load is of no interest here.
        made.load(file);
        for (const char* volume : {"10", "20", "30"}) {
            made.set_text("options/@music_volume", volume);
            ASSERT_TRUE(made.save(file));
        }
        EXPECT_FALSE(temp.exists("user.cfg.xml.bak"));
    }
    // This is the file with volume 30, the last of the three saves above.
    const std::string found = temp.read("user.cfg.xml");
    ConfigStore store(platform::Check::Write);
    ASSERT_TRUE(store.load(file));
    for (const char* volume : {"40", "50"}) {
        store.set_text("options/@music_volume", volume);
        ASSERT_TRUE(store.save(file));
        // After the second save the previous file holds 40, yet the backup still holds 30. A
        // backup taken at each save would lose the state from before the run.
        EXPECT_EQ(temp.read("user.cfg.xml.bak"), found);
        // The backup has a check of its own, so it can be tested before it is used in place of a
        // damaged file.
        EXPECT_EQ(platform::verify_file_check(file + ".bak"), platform::FileCheck::Sound);
    }
}

TEST(ConfigStore, AFailedSaveLeavesTheOldFile) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const std::string file = temp.write("c.cfg.xml", "<root><a v=\"old\"/></root>");
    ConfigStore store;
    ASSERT_TRUE(store.load(file));
    // At 4096 characters the value cannot fit under the limit of 64 bytes set below, so the write
    // has to break off part way.
    store.set_text("a/@v", std::string(4096, 'n'));
    {
        // The limit ends with this block; the saves after it must fail for their own reasons.
        test_support::FileSizeLimit full_disk(64);
        EXPECT_FALSE(store.save(file));
    }
    EXPECT_EQ(temp.read("c.cfg.xml"), "<root><a v=\"old\"/></root>");
    // The failed write left no backup either: the old file was not moved before the new one was
    // complete.
    EXPECT_FALSE(temp.exists("c.cfg.xml.bak"));

    test_support::folder_that_stays(file + ".bak");  // the old file cannot become the backup
    // The new text can be written this time, but the step that keeps the old file as ".bak" fails.
    // The save then gives up and does not replace a file that has no backup.
    EXPECT_FALSE(store.save(file));
    EXPECT_EQ(temp.read("c.cfg.xml"), "<root><a v=\"old\"/></root>");
    EXPECT_NE(store.save_problem().find("'" + file + ".bak'"), std::string::npos) << store.save_problem();

    if (::geteuid() != 0) {  // permissions do not stop the superuser
        // The folder in the backup's place goes first, so that the missing write permission is the
        // only cause left for a failure.
        std::filesystem::remove_all(temp.file("c.cfg.xml.bak"));
        ::chmod(temp.path().c_str(), S_IRUSR | S_IXUSR);
        // In a folder without write permission no file can be created or renamed. The permission
        // is given back before anything else is checked, as the temporary folder could not be
        // cleared without it.
        EXPECT_FALSE(store.save(file));
        ::chmod(temp.path().c_str(), S_IRWXU);
        EXPECT_EQ(temp.read("c.cfg.xml"), "<root><a v=\"old\"/></root>");
    }
}

// An element whose name ends in a dot gets a five-digit number, counted from 1 among the elements
// of that name in the same parent. Thus the second "entry." of the first group is "entry.00002",
// and the first one of the second group is "entry.00001" again.
TEST(XmlValueMap, NumbersSiblingsEndingInADotAndRestartsInsideEachParent) {
    test_support::TempFolder temp;
    const std::string file = temp.write("list.xml",
                                        "<root lang=\"en\"><item. v=\"a\"/><item. v=\"b\"/><item. v=\"c\"/>"
                                        "<same v=\"1\"/><same v=\"2\"/>"
                                        "<group. n=\"1\"><entry. v=\"x\"/><entry. v=\"y\"/></group.>"
                                        "<group. n=\"2\"><entry. v=\"z\"/></group.></root>");
    XmlValueMap map(file);
    ASSERT_TRUE(map.loaded());
    EXPECT_EQ(map.value("root/@lang"), "en");
    EXPECT_EQ(map.value("item.00001/@v"), "a");
    EXPECT_EQ(map.value("item.00002/@v"), "b");
    EXPECT_EQ(map.value("item.00003/@v"), "c");
    // This is the opposite of ConfigStore, where the first pair of a repeated name is the one
    // found.
    EXPECT_EQ(map.value("same/@v"), "2") << "the last value wins";
    EXPECT_EQ(map.value("group.00001/entry.00002/@v"), "y");
    EXPECT_EQ(map.value("group.00002/entry.00001/@v"), "z");
    EXPECT_EQ(map.value("missing/@v", "fallback"), "fallback");
    EXPECT_FALSE(map.contains("group.00002/entry.00002/@v"));
    std::map<std::string, std::string> attributes;
    // Only the group's own attributes are given, not those of the entries inside it.
    map.element_attributes("group.00001", attributes);
    EXPECT_EQ(attributes, (std::map<std::string, std::string>{{"n", "1"}}));

    XmlValueMap missing;
    EXPECT_FALSE(missing.load(temp.file("none.xml")));
    EXPECT_FALSE(missing.loaded());
}

// The numbering of one name is not touched by the end of another element whose name or path
// it merely begins with; names written with character references and names holding '/' are
// numbered and keyed as their elements' own keys are.
TEST(XmlValueMap, NumbersEachNameByItsOwnElementsOnly) {
    // The name serves both as the trace and as the file name, so it has to be usable in a path.
    // The values list each key with the text expected for it.
    struct Case {
        const char* name;
        const char* document;
        std::map<std::string, std::string> values;
    } cases[] = {
        {"a_name_beginning_with_a_closed_one",
         "<r><item. v=\"a\"/><item v=\"x\"></item><item. v=\"b\"/></r>",
         {{"item.00001/@v", "a"}, {"item/@v", "x"}, {"item.00002/@v", "b"}}},
        {"a_closed_name_inside_a_counted_one",
         "<r><dimension. v=\"1\"/><dime v=\"2\"/><dimension. v=\"3\"/></r>",
         {{"dimension.00001/@v", "1"}, {"dime/@v", "2"}, {"dimension.00002/@v", "3"}}},
        {"a_name_written_with_references",
         "<r><a&amp;b. v=\"1\"><c w=\"2\"/></a&amp;b.><a&amp;b. v=\"3\"><c w=\"4\"/></a&amp;b.></r>",
         {{"a&b.00001/@v", "1"}, {"a&b.00001/c/@w", "2"}, {"a&b.00002/@v", "3"}, {"a&b.00002/c/@w", "4"}}},
        {"a_root_named_with_a_slash",
         "<a/b. x=\"1\"><c. y=\"2\"/><c. y=\"3\"/></b.></a>",
         {{"a/b.00001/@x", "1"}, {"b.00001/c.00001/@y", "2"}, {"b.00001/c.00002/@y", "3"}}},
    };
    test_support::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the root named "a/b." the slash makes two levels, "a" and "b.". Its own attribute is
        // keyed with both, "a/b.00001/@x", while the elements inside leave out the root part "a"
        // and begin at "b.00001".
        const XmlValueMap map(temp.write(std::string(c.name) + ".xml", c.document));
        ASSERT_TRUE(map.loaded());
        for (const auto& [key, value] : c.values) EXPECT_EQ(map.value(key, "(missing)"), value) << key;
    }
}

// A file costs memory in proportion to its bytes: a long element path is not copied for each
// element read below it, nor into the key of each value. Up to the reader's nesting limit
// the deepest values are found; a file nested deeper keeps what came before.
TEST(XmlValueMap, LongPathsAndDeepFilesCostNoMoreThanTheirBytes) {
    test_support::TempFolder temp;
    std::string document = "<r>";
    const std::string long_name(400, 'n');
    // Each of the 200 nested names has over 400 characters, so the path to the innermost element
    // is about 81,000 characters long.
    for (int level = 0; level < 200; ++level) document += "<" + long_name + std::to_string(level) + ".>";
    // All 3000 small elements stand at the innermost level, where a copy of the path for each
    // would cost most.
    for (int item = 0; item < 3000; ++item) document += "<x. a=\"" + std::to_string(item) + "\" b=\"\"/>";
    for (int level = 199; level >= 0; --level) document += "</" + long_name + std::to_string(level) + ".>";
    document += "</r>";
    const std::string file = temp.write("long_paths.xml", document);
    std::string deepest_key;
    for (int level = 0; level < 200; ++level) deepest_key += long_name + std::to_string(level) + "./";
    {
        test_support::AllocationWatch watch;
        const XmlValueMap map(file);
        EXPECT_EQ(map.value(deepest_key + "x.03000/@a"), "2999");
        EXPECT_EQ(map.value(deepest_key + "x.00001/@a"), "0");
        if (test_support::AllocationWatch::available()) {
            // The document has about 218,000 bytes, so the bound is about 14 million. One copy of
            // the path per element would need 3000 times 81,000, about 243 million, and break it
            // clearly.
            EXPECT_LT(watch.total_allocated(), 64 * document.size()) << "the path is not copied per element";
        }
    }

    std::string at_limit = "<r>";
    // The root and 255 nested elements make 256 levels. Their end tags are left out, so this also
    // shows that values read before a file breaks off are kept.
    for (int level = 1; level < 256; ++level) at_limit += "<d. v=\"" + std::to_string(level) + "\">";
    std::string deep_key;
    for (int level = 1; level < 256; ++level) deep_key += "d.00001/";
    const XmlValueMap limit(temp.write("at_limit.xml", at_limit));
    EXPECT_EQ(limit.value(deep_key + "@v"), "255") << "256 levels with the root";

    // Cutting the first three characters removes "<r>", so that the kept element can stand ahead
    // of the nested ones; the extra "d." at the end makes level 257.
    const XmlValueMap deeper(temp.write("deeper.xml", "<r><kept v=\"1\"/>" + std::string(at_limit).substr(3) + "<d. v=\"x\">"));
    EXPECT_TRUE(deeper.loaded());
    EXPECT_EQ(deeper.value("kept/@v"), "1");
    // The element beyond the limit is missing but the map still counts as loaded. ConfigStore
    // refuses such a file as a whole.
    EXPECT_FALSE(deeper.contains(deep_key + "d.00001/@v"));
}

}  // namespace

namespace {

// The store accepts any key; it is the writer that tests whether a name can stand in the document.
// A name with a space or an equals sign would make the whole file unreadable, so the pair is
// dropped and the save goes on.
TEST(ConfigStore, NamesThatCannotStandInTheFileAreLeftOutAndLogged) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    ConfigStore store;
    store.set_text("app/@good", "1");
    store.set_text("app/@bad name", "2");
    store.set_text("bad element/@x", "3");
    store.set_text("app/@a=b", "4");
    // The capture begins after the values are set, so the messages found in it come from the save.
    tandry_test::LogCapture log;
    ASSERT_TRUE(store.save(temp.file("c.cfg.xml")));
    EXPECT_NE(log.text().find("attribute 'bad name' of 'app'"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("element 'bad element'"), std::string::npos);
    ConfigStore again;
    ASSERT_TRUE(again.load(temp.file("c.cfg.xml")));
    // The one good pair of "app" survives although two others of the same element were dropped.
    EXPECT_EQ(again.to_text(), head + "  <app\r\n    good=\"1\"/>\r\n" + tail);
}

}  // namespace

namespace {

TEST(ConfigStore, TheLastValueOfAnElementReadsBackWhateverItEndsIn) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    ConfigStore store;
    store.set_text("quotes/@first", "a");
    store.set_text("quotes/@last", "Tom & Jerry; <friends>");
    store.set_text("names/@slash", "ends in /");
    store.set_text("names/inner/@slash", "also/");
    ASSERT_TRUE(store.save(temp.file("c.cfg.xml")));
    // The ampersand and the opening bracket are escaped, while the closing bracket is written as
    // it is, which an attribute value allows.
    EXPECT_NE(temp.read("c.cfg.xml").find("last=\"Tom &amp; Jerry; &lt;friends>\"/>"), std::string::npos);
    // When a value ends in a slash and a nested element follows, the closing bracket goes on a
    // line of its own. That keeps the slash and the bracket apart, so the tag is not mistaken for
    // one that closes itself.
    EXPECT_NE(temp.read("c.cfg.xml").find("slash=\"ends in /\"\r\n  >\r\n"), std::string::npos);
    ConfigStore again;
    ASSERT_TRUE(again.load(temp.file("c.cfg.xml")));
    EXPECT_EQ(again.text("quotes/@last"), "Tom & Jerry; <friends>");
    EXPECT_EQ(again.text("names/@slash"), "ends in /") << "a value ending in '/' before a nested element";
    EXPECT_EQ(again.text("names/inner/@slash"), "also/");
}

}  // namespace

namespace {

// `depth` elements nested inside the root, each with the attribute v, then their end tags.
std::string nested_config(int depth) {
    std::string doc = "<root>";
    // The line break after each start tag puts the element with value i on line i + 1, which lets
    // a test foretell the line number of an error. The end tags all share one line.
    for (int i = 0; i < depth; ++i) doc += "<d v=\"" + std::to_string(i) + "\">\n";
    for (int i = 0; i < depth; ++i) doc += "</d>";
    return doc + "</root>";
}

// Repeats the name once per level: a depth of 3 gives "d/d/d/@v". The depth must be at least 1,
// since the first name is always there.
std::string nested_key(int depth) {
    std::string key = "d";
    for (int i = 1; i < depth; ++i) key += "/d";
    return key + "/@v";
}

TEST(ConfigStore, AFileNestedTooDeepIsMovedAsideAndTheStoreStartsFromTheDefaults) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // The cut removes the "<root>" of the nested text, so that the options element can stand in
    // front of it. It is well formed and read before the limit is met, which makes it a fair test
    // that nothing is kept.
    const std::string damaged = "<root><options music_volume=\"7\"/>" + nested_config(10000).substr(6);
    const std::string file = temp.write("user.cfg.xml", damaged);
    ConfigStore store;
    UserConfigValue<int> volume(store, "options/@music_volume", 50);
    tandry_test::LogCapture log;
    EXPECT_FALSE(store.load(file));
    EXPECT_NE(log.text().find("user.cfg.xml' line 256: Elements Nested Deeper Than 256"), std::string::npos) << log.text();
    EXPECT_FALSE(store.contains("options/@music_volume")) << "nothing of the refused file is kept";
    EXPECT_FALSE(store.contains(nested_key(1)));
    EXPECT_TRUE(store.changed());
    // No save has happened yet: the file is moved during the load. With a syntax error the load
    // returns true and keeps what it read, but here the store is left empty, and the file must be
    // out of the way before defaults are written.
    EXPECT_EQ(temp.read("user.cfg.xml.broken"), damaged) << "the user's file is kept aside at once";
    EXPECT_FALSE(temp.exists("user.cfg.xml"));
    // With the options gone from the store, the registered default 50 is filled in, not the 7 of
    // the refused file.
    store.load_values();
    EXPECT_EQ(volume.get(), 50);
    ASSERT_TRUE(store.save(file));
    ConfigStore again;
    ASSERT_TRUE(again.load(file));
    EXPECT_EQ(again.text("options/@music_volume"), "50");
}

TEST(ConfigStore, AFileAtTheNestingLimitLoadsAndSavesTheSame) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const int depth = 255;  // inside the root element: 256 levels
    const std::string file = temp.write("deep.cfg.xml", nested_config(depth));
    ConfigStore store;
    ASSERT_TRUE(store.load(file));
    EXPECT_EQ(store.text(nested_key(1)), "0");
    // The elements are numbered from 0, so the innermost of 255 holds 254.
    EXPECT_EQ(store.text(nested_key(depth)), std::to_string(depth - 1));
    ASSERT_TRUE(store.save(file));
    ConfigStore again;
    ASSERT_TRUE(again.load(file)) << "what the writer writes, the reader reads";
    EXPECT_EQ(again.to_text(), store.to_text());
    EXPECT_EQ(again.text(nested_key(depth)), std::to_string(depth - 1));
    // Lines are indented down to 16 levels only, so the file is not written back many times
    // the size it was read from.
    const std::string text = store.to_text();
    std::size_t widest = 0;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        // The distance from the start of a line to its first character other than a space is that
        // line's indentation.
        widest = std::max(widest, text.find_first_not_of(' ', at) - at);
        // After the last line break find gives npos, and npos + 1 is 0, so without this break a
        // text not ending in a line break would be walked from its start again for ever.
        if (text.find('\n', at) == std::string::npos) break;
    }
    // Each level adds two spaces and an attribute line two more, so level 16 gives 32 + 2 = 34.
    // Without the cap, level 255 would reach 512.
    EXPECT_EQ(widest, 34u) << "an attribute line below the 16th level";
}

// A lookup has to use the form of the key that the reader made: the same element is "a&b" for its
// own attributes but "a&amp;b" as the parent of "c".
TEST(ConfigStore, KeysKeepTheWrittenPathAboveAndTheReadNameOfTheElement) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    // Ancestors are keyed as written (entities and all), an element's own name as read; a
    // slash in a name is one more level of the key.
    const std::string file = temp.write("k.cfg.xml",
                                        "<r top=\"0\"><a&amp;b x=\"1\"><c y=\"2\"/></a&amp;b>"
                                        "<p/q z=\"3\"><s w=\"4\"/></q></p><e/><f><g h=\"5\"/></f></r>");
    ConfigStore store;
    ASSERT_TRUE(store.load(file));
    const std::pair<const char*, const char*> cases[] = {
        {"r/@top", "0"}, {"a&b/@x", "1"}, {"a&amp;b/c/@y", "2"}, {"p/q/@z", "3"}, {"p/q/s/@w", "4"}, {"f/g/@h", "5"},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(store.text(key), value) << key;
    std::vector<std::string> keys;
    store.for_each_element([&keys](const std::string& key, const std::vector<ConfigStore::Pair>&) { keys.push_back(key); });
    // Elements come sorted by the bytes of their keys, not in file order: "a&amp;b/c" precedes
    // "a&b" because a sorts before b in the third place.
    EXPECT_EQ(keys, (std::vector<std::string>{"a&amp;b/c", "a&b", "f/g", "p/q", "p/q/s", "r"}))
        << "elements without pairs are no keys";
}

// What counts is the text held, not whether a setter was called: setting the number 1 over the
// text "1" is no change, while setting true over "true" writes "1" and is one.
TEST(ConfigStore, ChangedTellsWhetherTheFileLacksWhatTheStoreHolds) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    const std::string file = temp.write("c.cfg.xml", "<root><o n=\"1\" b=\"true\"/></root>");
    struct Case {
        const char* what;
        std::function<void(ConfigStore&)> act;
        bool changed;
    };
    // Inserting a pair counts as a change even with the same text, since it adds a second pair and
    // does not replace the first.
    const Case cases[] = {
        {"nothing", [](ConfigStore&) {}, false},
        {"the same text", [](ConfigStore& s) { s.set_text("o/@n", "1"); }, false},
        {"the same number", [](ConfigStore& s) { s.set("o/@n", 1); }, false},
        {"another text", [](ConfigStore& s) { s.set_text("o/@n", "2"); }, true},
        {"a bool written as a digit", [](ConfigStore& s) { s.set("o/@b", true); }, true},
        {"a new key", [](ConfigStore& s) { s.set("o/@m", 3); }, true},
        {"a pair inserted", [](ConfigStore& s) { s.insert_value("o/@n", "1"); }, true},
        {"a failed load", [&temp](ConfigStore& s) { s.load(temp.file("missing.cfg.xml")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with its own store and a fresh load, so no change is carried over.
        ConfigStore store;
        ASSERT_TRUE(store.load(file));
        EXPECT_FALSE(store.changed());
        c.act(store);
        EXPECT_EQ(store.changed(), c.changed);
        // The failed load has given the store another file name, so the save check below does not
        // apply to that case.
        if (store.file_name() != file) continue;
        ASSERT_TRUE(store.save(file));
        EXPECT_FALSE(store.changed()) << "a save writes what the store holds";
        // The save has overwritten the file, and the next case needs the original text to start
        // from.
        temp.write("c.cfg.xml", "<root><o n=\"1\" b=\"true\"/></root>");
    }
}

// Being empty is about values, not elements: a file can load well and still leave the store empty,
// so emptiness does not tell a failed load.
TEST(ConfigStore, EmptyWhileNoElementHoldsAValueAndAgainAfterAReset) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    ConfigStore store;
    EXPECT_TRUE(store.empty());
    ASSERT_TRUE(store.load(temp.write("bare.cfg.xml", "<root><a><b/></a><c/></root>")));
    EXPECT_TRUE(store.empty()) << "elements without attributes hold no value";
    store.set("a/b/@n", 1);
    EXPECT_FALSE(store.empty());
    // A reset drops the pairs and the mark of a change together; the value set above would
    // otherwise still count as unsaved.
    store.reset();
    EXPECT_TRUE(store.empty());
    EXPECT_FALSE(store.contains("a/b/@n"));
    EXPECT_FALSE(store.changed()) << "a reset store holds nothing a file lacks";
    ASSERT_TRUE(store.load(temp.write("valued.cfg.xml", "<root><a><b n=\"2\"/></a></root>")));
    EXPECT_FALSE(store.empty());
    EXPECT_EQ(store.text("a/b/@n"), "2") << "a reset store reads afresh";
}

TEST(ConfigStore, AFlatFileOfManyElementsLoadsAndSavesWhole) {
    test_support::TempFolder temp;
    ScopedRoot root(temp.path());
    std::string doc = "<root>";
    // All the names differ, so the store holds 20,000 elements of one pair each side by side, the
    // wide counterpart of the deep files above.
    for (int i = 0; i < 20000; ++i) doc += "<e" + std::to_string(i) + " v=\"" + std::to_string(i) + "\"/>";
    const std::string file = temp.write("flat.cfg.xml", doc + "</root>");
    ConfigStore store;
    ASSERT_TRUE(store.load(file));
    ASSERT_TRUE(store.save(file));
    ConfigStore again;
    ASSERT_TRUE(again.load(file));
    for (int i : {0, 1, 9999, 19999}) EXPECT_EQ(again.text("e" + std::to_string(i) + "/@v"), std::to_string(i));
    // Comparing the whole texts covers the elements that the four spot checks leave out.
    EXPECT_EQ(again.to_text(), store.to_text());
}

}  // namespace

namespace {

TEST(ConfigStore, ADamagedUserFileIsKeptWhenTheStoreFallsBackToAnotherFile) {
    test_support::TempFolder temp;
    // Only the "user" folder is writable, so the shipped file beside it can be read but is not
    // changed by the save.
    ScopedRoot root(temp.file("user"));
    const std::string damaged = "<root><options music_volume=\"7\"></root>";
    const std::string user_file = temp.write("user/config/app_user.cfg.xml", damaged);
    const std::string shipped = temp.write("data/config/app_user.cfg.xml", "<root><options music_volume=\"50\"/></root>");
    ConfigStore store;
    EXPECT_TRUE(store.load(user_file)) << "read up to its syntax error";
    // The second load replaces the contents and the file name, yet the store must not forget that
    // the user's file was damaged. The save below goes to that first name and would otherwise
    // overwrite the only copy of the user's text.
    ASSERT_TRUE(store.load(shipped)) << "the shipped defaults";
    ASSERT_TRUE(store.save(user_file));
    EXPECT_EQ(temp.read("user/config/app_user.cfg.xml.broken"), damaged) << "the user's damaged file is not lost";
    EXPECT_NE(temp.read("user/config/app_user.cfg.xml").find("music_volume=\"50\""), std::string::npos);
}

}  // namespace
