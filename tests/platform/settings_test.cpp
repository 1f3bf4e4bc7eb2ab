/*
 * Runs the settings store against real files in a temporary folder, from single values through
 * damaged files, backups and batches to saves that fail. Many tests write through one store and
 * open a second one on the same path, so that they check what reached the disk and not what the
 * first store holds in memory. Tests of loading put the text in place first, because the
 * constructor reads the file, copies a damaged one aside and rewrites it. They then look at
 * load_warning(), at the values and at the neighbouring ".bak", ".broken" and ".check" files.
 * Failures are provoked by a file size limit or by a file standing where a folder is needed, and
 * they last only as long as that obstacle does.
 */
#include "platform/settings.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/check_damage.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/scoped_env.h"

namespace {

using platform::SettingsStore;
using platform::SettingType;
using platform::SettingValue;
using test_support::FileSizeLimit;
using namespace std::string_literals;

constexpr const char* kKey = "SOFTWARE\\Tovek\\Harvora";

// The view carries its own length, so zero bytes survive when the caller passes a std::string,
// while a bare literal ends at its first zero. The braces select the iterator-pair constructor,
// and each char is converted modulo 256, so '\xff' becomes 255 even where char is signed.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The text starts with a zero byte and ends with 0xFF. Code that stops at the first zero would
// lose all of it, while code that drops trailing zeros has nothing to drop.
std::string every_byte() {
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    return text;
}

TEST(SettingsTest, EveryTypeRoundTripsThroughTheFile) {
    // Type and bytes are stored as given and not checked against each other: a Dword of three
    // bytes and a None with two bytes must come back unchanged. Names and data with special bytes
    // are built with an explicit length; without it "a\0b\0\0" would shrink to the single byte "a"
    // instead of five. The last case shows that the empty name is an ordinary name.
    struct Case {
        std::string name;
        SettingType type;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"MusicVolume", SettingType::Dword, {85, 0, 0, 0}},
        {"PreferredX", SettingType::Dword, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"DemoJumpTime", SettingType::String, bytes_of("12:30")},
        {"AllBytes", SettingType::String, bytes_of(every_byte())},
        {"Quotes", SettingType::String, bytes_of("say \"\\x41\" and \\")},
        {"Empty", SettingType::String, {}},
        {"Blob", SettingType::Binary, bytes_of(every_byte())},
        {"EmptyBlob", SettingType::Binary, {}},
        {"Nothing", SettingType::None, {1, 2}},
        {"ShortDword", SettingType::Dword, {1, 2, 3}},
        {"MultiText", static_cast<SettingType>(7), bytes_of(std::string("a\0b\0\0", 5))},
        {std::string("odd \"name\" \\ \n\x01\xff", 16), SettingType::Dword, {1, 0, 0, 0}},
        {"", SettingType::String, bytes_of("default value")},
    };
    test_support::TempFolder temp;
    // Only the path is made here. The folder "config" does not exist yet, so the first set has to
    // create it.
    const std::string file = temp.file("config/settings.ini");
    {
        SettingsStore store(file);
        EXPECT_TRUE(store.load_warning().empty());
        // The empty cases pass a size of 0 with a pointer that may be null, since an empty
        // vector's data() promises nothing more, and set has to accept that.
        for (const Case& c : cases) ASSERT_TRUE(store.set(kKey, c.name, c.type, c.data.data(), c.data.size())) << c.name;
    }
    SettingsStore reloaded(file);
    EXPECT_TRUE(reloaded.load_warning().empty()) << reloaded.load_warning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = reloaded.get(kKey, c.name);
        // Has to be an ASSERT: the lines below dereference the value, which is not allowed when
        // nothing was found.
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
    // The four bytes are read lowest first, so {85, 0, 0, 0} gives 85, and four times 0xFF gives
    // the largest 32-bit number, which must not be mistaken for a failed read.
    EXPECT_EQ(reloaded.get_dword(kKey, "MusicVolume"), 85u);
    EXPECT_EQ(reloaded.get_dword(kKey, "PreferredX"), 0xFFFFFFFFu);
    EXPECT_EQ(reloaded.get_string(kKey, "AllBytes"), every_byte()) << "only trailing zeros are dropped";
}

TEST(SettingsTest, TypedShorthands) {
    test_support::TempFolder temp;
    SettingsStore store(temp.file("settings.ini"));
    ASSERT_TRUE(store.set_dword(kKey, "SfxVolume", 0x12345678));
    ASSERT_TRUE(store.set_string(kKey, "Name", "Player"));
    const char terminated[] = "text";
    // sizeof counts the closing zero, so five bytes are stored. get_string drops that zero again
    // and returns the four letters.
    ASSERT_TRUE(store.set(kKey, "Terminated", SettingType::String, terminated, sizeof terminated));

    // Pins the byte order of stored numbers: the lowest byte, 0x78, comes first whatever the
    // machine's own order is.
    EXPECT_EQ(store.get(kKey, "SfxVolume")->data, (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(store.get_dword(kKey, "SfxVolume"), 0x12345678u);
    EXPECT_EQ(store.get_string(kKey, "Name"), "Player");
    EXPECT_EQ(store.get_string(kKey, "Terminated"), "text");
    // A typed read does not convert. A value of another type answers like a missing one, so
    // callers need get() to tell the two apart.
    EXPECT_FALSE(store.get_dword(kKey, "Name")) << "wrong type";
    EXPECT_FALSE(store.get_string(kKey, "SfxVolume"));
    EXPECT_FALSE(store.get_dword(kKey, "Missing"));
    // Belongs to the failed read of "Missing" just above; another store call in between could
    // change the error.
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_FALSE(store.get_dword("SOFTWARE\\Other", "SfxVolume"));

    // Setting an existing name replaces its type along with its data, so a number can turn into a
    // string without being removed first.
    ASSERT_TRUE(store.set_string(kKey, "SfxVolume", "now a string"));
    EXPECT_EQ(store.get(kKey, "SfxVolume")->type, SettingType::String);
}

TEST(SettingsTest, KeysIgnoreCaseAndSeparatorsNamesIgnoreCase) {
    test_support::TempFolder temp;
    SettingsStore store(temp.file("settings.ini"));
    // Both calls reach one value: case, the kind of slash and a trailing slash make no difference.
    // The second call therefore overwrites 1 with 2, which the reads below expect.
    ASSERT_TRUE(store.set_dword("SOFTWARE\\Tovek\\Harvora\\Sub", "Value", 1));
    ASSERT_TRUE(store.set_dword("software/tovek/harvora/SUB/", "VALUE", 2));  // the same value

    // Paths are compared part by part after empty parts are dropped, so doubled, leading and
    // trailing separators do not matter. A parent such as "Software" exists because a key lies
    // below it, although it has no value of its own. "SOFT" and "SOFTWARE\Tov" are only the
    // beginnings of names and do not match. A path of nothing but separators is the empty path,
    // which is no key.
    struct Case {
        const char* key;
        bool exists;
    } cases[] = {
        {"SOFTWARE\\Tovek\\Harvora\\Sub", true}, {"software/TOVEK//harvora\\sub\\", true},
        {"Software", true},                       {"software\\tovek", true},
        {"\\SOFTWARE\\Tovek\\", true},            {"SOFT", false},
        {"SOFTWARE\\Tov", false},                 {"SOFTWARE\\Tovek\\Harvora\\Sub\\Deeper", false},
        {"", false},                              {"\\/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(store.key_exists(c.key), c.exists) << c.key;

    EXPECT_EQ(store.get_dword("SOFTWARE/TOVEK/HARVORA/sub", "value"), 2u);
    // The first store is still open here. A set outside a batch writes the file before it returns,
    // so a second store already sees the value.
    SettingsStore reloaded(store.file());
    EXPECT_EQ(reloaded.get_dword("software\\tovek\\harvora\\sub", "vAlUe"), 2u);
    // The first spelling stays in the file.
    const std::string text = temp.read("settings.ini");
    EXPECT_NE(text.find("[SOFTWARE\\Tovek\\Harvora\\Sub]\n\"Value\"=dword:00000002\n"), std::string::npos) << text;
}

TEST(SettingsTest, FileFormatIsReadableText) {
    test_support::TempFolder temp;
    SettingsStore store(temp.file("settings.ini"));
    ASSERT_TRUE(store.set_dword(kKey, "MusicVolume", 85));
    // The text holds a quote, a line break and a byte above 0x7F, three things that cannot stand
    // in a quoted line as they are. The length of 10 counts the line break and \xe9 as one byte
    // each.
    ASSERT_TRUE(store.set_string(kKey, "DemoJumpTime", std::string("1:00 \"x\"\n\xe9", 10)));
    const std::uint8_t blob[] = {0x0a, 0xff};
    // Brackets and the percent sign are written as % and two hex digits: "[" becomes %5b, "]"
    // becomes %5d and "%" becomes %25. A plain "]" could be taken for the end of the header, and a
    // plain "%" for the start of an escape.
    ASSERT_TRUE(store.set(std::string(kKey) + "\\Odd[1]%", "Blob", SettingType::Binary, blob, 2));
    const std::string text = temp.read("settings.ini");
    // Starts at the first key header, so the text above it can change without breaking this test.
    // With no header at all, find gives npos and substr throws, which fails the test too.
    const std::string body = text.substr(text.find("\n["));
    // The whole rest of the file is compared, which also fixes the order: "DemoJumpTime" stands
    // before "MusicVolume" although it was set later. The number 85 is written as eight hex
    // digits, 00000055.
    EXPECT_EQ(body,
              "\n[SOFTWARE\\Tovek\\Harvora]\n"
              "\"DemoJumpTime\"=string:\"1:00 \\\"x\\\"\\x0a\\xe9\"\n"
              "\"MusicVolume\"=dword:00000055\n"
              "\n[SOFTWARE\\Tovek\\Harvora\\Odd%5b1%5d%25]\n"
              "\"Blob\"=binary:0aff\n");
    SettingsStore reloaded(store.file());
    // The escapes in the header are undone on loading, so the key is found under its real name,
    // again without regard to case.
    EXPECT_TRUE(reloaded.key_exists(std::string(kKey) + "\\odd[1]%"));
}

TEST(SettingsTest, HandWrittenFilesLoad) {
    test_support::TempFolder temp;
    // Mixes what a person may write: both line endings, both comment signs, empty lines,
    // upper-case hex digits, stray separators in a header and a last line without a line end. The
    // last header names the first key again in another case, so "Later" has to join "Volume" and
    // "Text" instead of starting a new key.
    temp.write("settings.ini",
               "# written by hand\r\n"
               "\r\n"
               "[Software/Company//Product\\]\r\n"
               "; a comment\r\n"
               "\"Volume\"=dword:0000ABCD\r\n"
               "\"Text\"=string:\"caf\\xE9\"\r\n"
               "[Software\\Company\\Empty]\n"
               "[software\\company\\product]\n"
               "\"Later\"=hex(11):0102030405060708");
    SettingsStore store(temp.file("settings.ini"));
    EXPECT_TRUE(store.load_warning().empty()) << store.load_warning();
    EXPECT_EQ(store.get_dword("SOFTWARE\\COMPANY\\PRODUCT", "volume"), 0xABCDu);
    EXPECT_EQ(store.get_string("Software\\Company\\Product", "Text"), "caf\xe9");
    // A header with no values below it still makes a key.
    EXPECT_TRUE(store.key_exists("Software\\Company\\Empty"));
    auto later = store.get("Software\\Company\\Product", "Later");
    ASSERT_TRUE(later);
    // The number in hex(11) is decimal: it gives type 11, not 17.
    EXPECT_EQ(static_cast<std::uint32_t>(later->type), 11u);
    EXPECT_EQ(later->data.size(), 8u);
}

TEST(SettingsTest, EditedFilesWithAByteOrderMarkAndBlanksAroundLinesLoad) {
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"byte-order mark before the first key", "\xEF\xBB\xBF[Key]\n\"Value\"=dword:00000005\n"},
        {"byte-order mark before a comment", "\xEF\xBB\xBF; saved by an editor\r\n[Key]\r\n\"Value\"=dword:00000005\r\n"},
        {"indented lines", "  [Key]\n\t\"Value\"=dword:00000005\n"},
        {"trailing blanks", "[Key] \t\n\"Value\"=dword:00000005  \r\n"},
        {"blanks before a comment", "   ; note\n[Key]\n\"Value\"=dword:00000005\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder temp;
        // The folder is declared before the store, so it is destroyed after it and the file stays
        // in place for as long as the store lives.
        SettingsStore store(temp.write("settings.ini", c.content));
        EXPECT_TRUE(store.load_warning().empty()) << store.load_warning();
        EXPECT_EQ(store.get_dword("Key", "Value"), 5u);
        // These variations count as valid text, not as damage, so no copy may be set aside.
        EXPECT_FALSE(temp.exists("settings.ini.broken"));
    }
    // Blanks inside quotes and key paths stay.
    test_support::TempFolder temp;
    // Trimming applies to the ends of the line only. The blank before "]" belongs to the key path,
    // and those within the quotes belong to the name and the text.
    SettingsStore store(temp.write("settings.ini", "[Key ]\n\" Name \"=string:\" text \"\n"));
    EXPECT_TRUE(store.load_warning().empty()) << store.load_warning();
    EXPECT_EQ(store.get_string("Key ", " Name "), " text ");
}

TEST(SettingsTest, DamagedLinesAreSkippedAndEveryOtherValueIsKept) {
    // Each damaged part sits between a readable key before it and one after it.
    const std::string damaged[] = {
        "hello"s,
        "[Key]\n\"Value\"=dword:0000001\n"s,                 // 7 digits
        "[Key]\n\"Value\"=dword:000000011\n"s,
        "[Key]\n\"Value\"=binary:abc\n"s,
        "[Key]\n\"Value\"=binary:zz\n"s,
        "[Key]\n\"Value\"=string:\"no end\n"s,
        "[Key]\n\"Value\"=string:\"bad \\q escape\"\n"s,
        "[Key]\n\"Value\"=string:\"x\" trailing\n"s,
        "[Key]\n\"Value\"=float:1.5\n"s,
        "[Key]\n\"Value\"=hex(99999999999):00\n"s,
        "[Key]\nValue=dword:00000001\n"s,
        "[Key\n\"Value\"=dword:00000001\n"s,               // the value of a bad key goes nowhere
        "[\\/]\n\"Value\"=dword:00000001\n"s,
        "[Key%zz]\n\"Value\"=dword:00000001\n"s,
        "[Key]\n\"Value\"=string:\"\\x4\"\n"s,
        "[Key]\n\"Value\"=dword:0000\0\x01\xff"s,          // cut off in the middle
    };
    // The damage follows directly on this key's values. A loader that skipped a bad header but
    // kept the current key would put the next value in here, which the check for "Value" under
    // "Before" would catch.
    const std::string before = "[Before]\n\"Kept\"=dword:00000007\n\"Name\"=string:\"left\"\n";
    // The leading line break ends damage that has none of its own, such as "hello" or the line cut
    // off in the middle. Otherwise "[After]" would be glued to it and be lost as well.
    const std::string after = "\n[After]\n\"Also\"=dword:00000009\n";
    for (const std::string& part : damaged) {
        const std::string content = before + part + after;
        SCOPED_TRACE(content);
        test_support::TempFolder temp;
        const std::string file = temp.write("settings.ini", content);
        SettingsStore store(file);
        EXPECT_NE(store.load_warning().find(file), std::string::npos) << store.load_warning();
        EXPECT_NE(store.load_warning().find(".broken"), std::string::npos) << store.load_warning();
        EXPECT_EQ(store.get_dword("Before", "Kept"), 7u);
        EXPECT_EQ(store.get_string("Before", "Name"), "left");
        EXPECT_EQ(store.get_dword("After", "Also"), 9u);
        // A bad value is left out altogether and not half read: seven digits do not become the
        // number 1, and "abc" does not become the one byte 0xAB.
        EXPECT_FALSE(store.get("Key", "Value"));
        EXPECT_FALSE(store.get("Before", "Value")) << "a value under a bad key path stays out of the key before it";
        EXPECT_EQ(temp.read("settings.ini.broken"), content) << "the damaged file is kept as it was";

        // The file now holds the readable values and loads cleanly.
        SettingsStore reloaded(file);
        EXPECT_TRUE(reloaded.load_warning().empty()) << reloaded.load_warning();
        EXPECT_EQ(reloaded.get_dword("Before", "Kept"), 7u);
        EXPECT_EQ(reloaded.get_dword("After", "Also"), 9u);
        // An ordinary save after the repair must leave the copy of the damaged file alone.
        ASSERT_TRUE(store.set_dword("Key", "Fresh", 1));
        EXPECT_EQ(temp.read("settings.ini.broken"), content);
    }
}

// Lines of arbitrary bytes between two readable keys never cost those keys their values, and
// the file rewritten from what was read always loads cleanly.
TEST(SettingsTest, ArbitraryDamageNeverCostsTheReadableValues) {
    const std::string before = "[Before]\n\"Kept\"=dword:00000007\n";
    const std::string after = "\n[After]\n\"Also\"=binary:0a0b\n";
    // Mostly the format's own characters, so that many lines come close to valid ones.
    const std::string alphabet = "[]\"\\=:%x0123456789abcdefABCDEFstringdwordbinaryhex()none \t\r\n;#"s +
                                 "\0\x01\x7f\x80\xff"s;
    // The seed is fixed and the standard defines the sequence of this generator, so each run tries
    // the same damage and a failure can be repeated.
    std::minstd_rand random(12345);
    auto next = [&random] { return static_cast<std::uint32_t>(random()); };
    for (int round = 0; round < 150; ++round) {
        std::string damage;
        // The length runs from 0 to 119. At 0 the file is intact, which is one reason why the
        // warning below is not demanded in each round.
        const std::uint32_t length = next() % 120;
        for (std::uint32_t i = 0; i < length; ++i) damage += alphabet[next() % alphabet.size()];
        const std::string content = before + damage + after;
        // PrintToString writes unprintable bytes as escapes, so the damage can be read in the
        // failure message and copied from it.
        SCOPED_TRACE(::testing::PrintToString(damage));
        test_support::TempFolder temp;
        const std::string file = temp.write("settings.ini", content);
        SettingsStore store(file);
        EXPECT_EQ(store.get_dword("Before", "Kept"), 7u);
        auto also = store.get("After", "Also");
        ASSERT_TRUE(also);
        EXPECT_EQ(also->data, (std::vector<std::uint8_t>{0x0a, 0x0b}));
        // Some random lines are harmless, for example blank ones or comments. Only when the store
        // reports damage does the copy have to exist, and then it must match byte for byte.
        if (!store.load_warning().empty()) {
            EXPECT_EQ(temp.read("settings.ini.broken"), content);
        }
        SettingsStore reloaded(file);
        EXPECT_TRUE(reloaded.load_warning().empty()) << reloaded.load_warning();
        EXPECT_EQ(reloaded.get_dword("Before", "Kept"), 7u);
        EXPECT_TRUE(reloaded.get("After", "Also"));
    }
}

TEST(SettingsTest, AValueBeforeTheFirstKeyIsSkippedAndTheCountOfDamagedLinesIsReported) {
    test_support::TempFolder temp;
    const std::string file = temp.write("settings.ini",
                                        "\"Orphan\"=dword:00000001\n"
                                        "[Key]\n"
                                        "\"Good\"=dword:00000002\n"
                                        "garbage\n");
    SettingsStore store(file);
    EXPECT_NE(store.load_warning().find("line 1: a value before the first key path"), std::string::npos)
        << store.load_warning();
    EXPECT_NE(store.load_warning().find("2 damaged lines"), std::string::npos) << store.load_warning();
    EXPECT_EQ(store.get_dword("Key", "Good"), 2u);
    // The orphan must not be held back and given to the first key that follows.
    EXPECT_FALSE(store.get("Key", "Orphan"));
}

TEST(SettingsTest, ADamagedFileThatCannotBeRewrittenStaysWhereItIs) {
    test_support::TempFolder temp;
    const std::string content = "[Key]\n\"Good\"=dword:00000002\nbroken line\n";
    const std::string file = temp.write("settings.ini", content);
    {
        // The content is 40 bytes long, so a limit of 16 stops the copy, while reading is not
        // affected. The store is built inside this scope because the copying happens in its
        // constructor.
        FileSizeLimit limit(16);  // the copy aside cannot be written
        SettingsStore store(file);
        EXPECT_NE(store.load_warning().find("could not be copied aside"), std::string::npos) << store.load_warning();
        EXPECT_EQ(store.get_dword("Key", "Good"), 2u);
    }
    // Without a copy the rewrite has to be skipped, since it would destroy the only record of the
    // damaged line. The part of the copy that did fit must not stay behind either.
    EXPECT_EQ(temp.read("settings.ini"), content) << "nothing of the damaged file is lost";
    EXPECT_FALSE(temp.exists("settings.ini.broken"));
}

// Every damaged file is kept: a second one takes the next free name, as the players' files do.
TEST(SettingsTest, ASecondDamagedFileNeverOverwritesTheFirstDamagedCopy) {
    test_support::TempFolder temp;
    const std::string file = temp.file("settings.ini");
    const std::string first = "[Key]\n\"Good\"=dword:00000002\nfirst damage\n";
    const std::string second = "[Key]\n\"Good\"=dword:00000003\nsecond damage\n";
    temp.write("settings.ini", first);
    // The store is a temporary: it repairs the file and is gone by the end of the statement. The
    // closing quote in the search tells ".broken" from ".broken.2".
    EXPECT_NE(SettingsStore(file).load_warning().find(file + ".broken\""), std::string::npos);
    // Written by hand again, without the checks the store wrote beside it and its ".bak" (with
    // the ".bak"'s check left, the file would have lost its check: see below).
    temp.write("settings.ini", second);
    std::filesystem::remove(file + ".check");
    std::filesystem::remove(file + ".bak.check");
    const SettingsStore store(file);
    EXPECT_NE(store.load_warning().find(file + ".broken.2\""), std::string::npos) << store.load_warning();
    EXPECT_EQ(store.get_dword("Key", "Good"), 3u);
    EXPECT_EQ(temp.read("settings.ini.broken"), first);
    EXPECT_EQ(temp.read("settings.ini.broken.2"), second);

    // A file that cannot be read at all (here a folder in its place) is moved aside the same way.
    std::filesystem::remove(file);
    // Writing to a path below "settings.ini" puts a folder under that name, which is why the plain
    // file had to be removed first.
    temp.write("settings.ini/inside", "x");
    const SettingsStore unreadable(file);
    EXPECT_NE(unreadable.load_warning().find(file + ".broken.3\""), std::string::npos) << unreadable.load_warning();
    EXPECT_EQ(temp.read("settings.ini.broken.3/inside"), "x");
    EXPECT_EQ(temp.read("settings.ini.broken"), first);
}

// The file is written with its check: damage whose lines still read (a cut at a line end, a
// flip inside a name, a file emptied) is told, the file kept aside, and the settings of its
// ".bak" (the run before) used and written back; so is a file whose check is a folder, or
// missing while its ".bak" has a sound one. A file without a check beside it or its ".bak"
// is read as it is.
TEST(SettingsTest, AFileThatFailsItsCheckIsKeptAsideAndItsBackupRead) {
    using test_support::check_kept;
    // Each case changes the file's text with the first function and its check with the second. In
    // the first three the check stays and no longer fits the text; in the last two the check
    // itself is gone or unusable.
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
        std::function<void(const std::string& check)> damage_check;
    } cases[] = {
        {"cut at a line end", [](const std::string& text) { return text.substr(0, text.find("\"MusicVolume\"")); },
         check_kept},
        {"emptied", [](const std::string&) { return std::string(); }, check_kept},
        {"a flip inside a name",
         [](const std::string& text) {
             std::string flipped = text;
             // 'F' is 0x46, and flipping the bit 0x04 gives 0x42, which is 'B'. The line still
             // reads as a valid value, so only the check can reveal the change.
             flipped[flipped.find("FullScreen")] ^= 0x04;  // "BullScreen"
             return flipped;
         },
         check_kept},
        {"a name changed, its check removed",
         [](const std::string& text) { return test_support::first_letter_changed(text, "FullScreen", 'V'); },
         test_support::check_removed},
        {"its check a folder", test_support::same_text, test_support::folder_in_place},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        const std::string file = temp.file("settings.ini");
        {
            // Two runs are needed to get a useful ".bak". This one leaves a volume of 40; the next
            // finds that file, keeps it as the backup and writes 60. Reading 40 later therefore
            // proves that the backup was used.
            SettingsStore run(file);
            ASSERT_TRUE(run.set_dword(kKey, "FullScreen", 1));
            ASSERT_TRUE(run.set_dword(kKey, "MusicVolume", 40));
        }
        {
            SettingsStore run(file);
            ASSERT_TRUE(run.set_dword(kKey, "MusicVolume", 60));
        }
        const std::string sound_backup = temp.read("settings.ini.bak");
        const std::string damaged = c.damage(temp.read("settings.ini"));
        // Written past the store, so the check beside the file still describes the text from
        // before the damage.
        temp.write("settings.ini", damaged);
        c.damage_check(file + ".check");
        {
            SettingsStore store(file);
            EXPECT_NE(store.load_warning().find("check"), std::string::npos) << store.load_warning();
            EXPECT_NE(store.load_warning().find(file + ".broken\" and rewritten"), std::string::npos)
                << store.load_warning();
            EXPECT_NE(store.load_warning().find(file + ".bak\""), std::string::npos) << store.load_warning();
            EXPECT_EQ(store.get_dword(kKey, "FullScreen"), 1u);
            EXPECT_EQ(store.get_dword(kKey, "MusicVolume"), 40u) << "the settings of the run before";
            EXPECT_EQ(temp.read("settings.ini.broken"), damaged);
            EXPECT_EQ(temp.read("settings.ini.bak"), sound_backup) << "the sound .bak stays";
            // This is the store's first own change after the repair, the moment when a store
            // normally renews the backup. Here that must not happen, because the file it found was
            // damaged.
            ASSERT_TRUE(store.set_dword(kKey, "MusicVolume", 50)) << store.save_problem();
            EXPECT_EQ(temp.read("settings.ini.bak"), sound_backup) << "through the run";
        }
        // The save above wrote the file and its check anew, so the next run loads the file itself
        // without a warning and finds 50, not the 40 of the backup.
        const SettingsStore again(file);
        EXPECT_TRUE(again.load_warning().empty()) << again.load_warning();
        EXPECT_EQ(again.get_dword(kKey, "MusicVolume"), 50u);
    }

    // Without its check (written by an older version), the same flip reads as it is.
    test_support::TempFolder temp;
    const std::string file = temp.write("settings.ini", "[SOFTWARE\\Tovek\\Harvora]\n\"BullScreen\"=dword:00000001\n");
    const SettingsStore store(file);
    EXPECT_TRUE(store.load_warning().empty()) << store.load_warning();
    EXPECT_EQ(store.get_dword(kKey, "BullScreen"), 1u);
}

// A save cut short where the file system has no hard links leaves the old file as ".bak" and
// no file under the name: the settings are read from the ".bak" and the file is there again.
TEST(SettingsTest, AMissingFileIsReadFromItsBackup) {
    test_support::TempFolder temp;
    const std::string file = temp.file("settings.ini");
    {
        SettingsStore store(file);
        ASSERT_TRUE(store.set_dword(kKey, "MusicVolume", 40));
    }
    // Stands in for the interrupted save: the text is whole, but only under the backup's name.
    std::filesystem::rename(file, file + ".bak");
    {
        const SettingsStore store(file);
        EXPECT_EQ(store.get_dword(kKey, "MusicVolume"), 40u);
        EXPECT_NE(store.load_warning().find(file + ".bak"), std::string::npos) << store.load_warning();
    }
    // The constructor alone puts the file back; no set was needed. That is why the next store has
    // nothing to warn about.
    EXPECT_TRUE(temp.exists("settings.ini"));
    const SettingsStore again(file);
    EXPECT_EQ(again.get_dword(kKey, "MusicVolume"), 40u);
    EXPECT_TRUE(again.load_warning().empty()) << again.load_warning();
}

TEST(SettingsTest, MissingFileIsNoProblem) {
    test_support::TempFolder temp;
    SettingsStore store(temp.file("deep/folder/settings.ini"));
    EXPECT_TRUE(store.load_warning().empty());
    EXPECT_FALSE(store.key_exists(kKey));
    EXPECT_FALSE(temp.exists("deep")) << "nothing is written before the first change";
    ASSERT_TRUE(store.set_dword(kKey, "InProgress", 1));
    EXPECT_TRUE(temp.exists("deep/folder/settings.ini"));
    ASSERT_TRUE(store.set_dword(kKey, "InProgress", 0));
    EXPECT_FALSE(temp.exists("deep/folder/settings.ini.bak")) << "there was no file before this run to keep";
    // The data is a well-formed four-byte number, so the refusal is due to the empty key path
    // alone.
    EXPECT_FALSE(store.set(std::string(), "Name", SettingType::Dword, "abcd", 4));
    EXPECT_EQ(platform::last_error(), EINVAL);
}

// The ".bak" is the file a store found: every later write of the same store (the same run)
// replaces only the file, and the next store (the next run) keeps the file the first left.
TEST(SettingsTest, TheBackupIsTheFileBeforeTheStoresFirstWrite) {
    test_support::TempFolder temp;
    const std::string file = temp.file("settings.ini");
    {
        SettingsStore first_run(file);
        ASSERT_TRUE(first_run.set_dword(kKey, "MusicVolume", 40));
    }
    const std::string before = temp.read("settings.ini");
    SettingsStore run(file);
    // Four writes of different kinds follow: a new value, a changed one, a removal and a string.
    // Only the first may renew the backup; if each did, it would end up holding a state from the
    // middle of this run.
    ASSERT_TRUE(run.set_dword(kKey, "InProgress", 1));
    ASSERT_TRUE(run.set_dword(kKey, "MusicVolume", 55));
    ASSERT_TRUE(run.remove_value(kKey, "InProgress"));
    ASSERT_TRUE(run.set_string(kKey, "Name", "x"));
    EXPECT_EQ(temp.read("settings.ini.bak"), before);
    const std::string after = temp.read("settings.ini");
    EXPECT_NE(after, before);

    // Loading does not touch the backup; the new store's first write does. It then holds the last
    // state of the run before.
    SettingsStore next_run(file);
    ASSERT_TRUE(next_run.set_dword(kKey, "InProgress", 1));
    EXPECT_EQ(temp.read("settings.ini.bak"), after);
}

// A batch's changes reach the file in one write at its (outermost) commit; a batch that
// changed nothing writes nothing.
TEST(SettingsTest, ABatchWritesItsChangesOnceAtTheEnd) {
    test_support::TempFolder temp;
    const std::string file = temp.file("settings.ini");
    SettingsStore store(file);
    // Written outside a batch, so there is a file to compare with while the batch is open.
    ASSERT_TRUE(store.set_dword(kKey, "A", 1));
    const std::string before = temp.read("settings.ini");
    // Batches nest, and each begin needs its own commit. After two begins the first commit only
    // closes the inner batch, and the second one writes.
    store.begin_batch();
    store.begin_batch();
    EXPECT_TRUE(store.set_dword(kKey, "A", 2));
    EXPECT_TRUE(store.set_dword(kKey, "B", 3));
    EXPECT_TRUE(store.remove_value(kKey, "A"));
    EXPECT_EQ(store.get_dword(kKey, "B"), 3u) << "the store answers with its changes at once";
    EXPECT_TRUE(store.commit_batch());
    EXPECT_EQ(temp.read("settings.ini"), before) << "the inner commit writes nothing";
    EXPECT_TRUE(store.commit_batch());
    EXPECT_EQ(SettingsStore(file).get_dword(kKey, "B"), 3u);
    EXPECT_FALSE(SettingsStore(file).get_dword(kKey, "A"));

    // Nothing changed: the file is not written again (its modification stays).
    std::filesystem::remove(file);
    // The file was removed so that a needless write would show: it would bring the file back.
    store.begin_batch();
    EXPECT_TRUE(store.commit_batch());
    EXPECT_FALSE(temp.exists("settings.ini"));
}

// A batch whose write fails says so, keeps its changes, and the next write takes them along.
TEST(SettingsTest, AFailedBatchWriteKeepsItsChangesForTheNextWrite) {
    test_support::TempFolder temp;
    const std::string file = temp.file("blocked/settings.ini");
    SettingsStore store(file);
    // The store was opened before this file took the folder's name, so loading went normally and
    // only the write meets the obstacle.
    temp.write("blocked", "a file where the folder should be");
    store.begin_batch();
    // Succeeds although nothing can be saved at the moment, because inside a batch a set does not
    // write. The failure shows at the commit, whose result must therefore be checked.
    EXPECT_TRUE(store.set_dword(kKey, "A", 7));
    EXPECT_FALSE(store.commit_batch());
    std::filesystem::remove(temp.file("blocked"));
    // This set knows nothing of "A", yet its write carries the store's whole contents, so the
    // change left over from the failed batch is saved with it.
    ASSERT_TRUE(store.set_dword(kKey, "B", 8));
    EXPECT_EQ(SettingsStore(file).get_dword(kKey, "A"), 7u);
    EXPECT_EQ(SettingsStore(file).get_dword(kKey, "B"), 8u);
}

TEST(SettingsTest, RemovingValuesAndKeys) {
    test_support::TempFolder temp;
    SettingsStore store(temp.file("settings.ini"));
    // "A\BB" begins with the same characters as "A\B" but is not below it. It is there to catch a
    // removal that compares plain text and not whole path parts.
    ASSERT_TRUE(store.set_dword("A\\B", "One", 1));
    ASSERT_TRUE(store.set_dword("A\\B", "Two", 2));
    ASSERT_TRUE(store.set_dword("A\\B\\C", "Three", 3));
    ASSERT_TRUE(store.set_dword("A\\BB", "Four", 4));

    EXPECT_TRUE(store.remove_value("a/b", "ONE"));
    // Removing something twice is an error, not a quiet success: the value went with the call
    // above, where it was spelled differently.
    EXPECT_FALSE(store.remove_value("A\\B", "One"));
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_FALSE(store.remove_value("A\\Missing", "Two"));
    EXPECT_TRUE(store.key_exists("A\\B")) << "an emptied key stays";

    EXPECT_TRUE(store.remove_key("a\\b"));  // with its subkey, but not its neighbour A\BB
    EXPECT_FALSE(store.remove_key("A\\B"));
    EXPECT_EQ(platform::last_error(), ENOENT);

    SettingsStore reloaded(store.file());
    EXPECT_FALSE(reloaded.key_exists("A\\B"));
    EXPECT_FALSE(reloaded.key_exists("A\\B\\C"));
    EXPECT_FALSE(reloaded.get_dword("A\\B", "Two"));
    EXPECT_EQ(reloaded.get_dword("A\\BB", "Four"), 4u);
}

TEST(SettingsTest, FailedSaveLeavesStoreAndFileUnchanged) {
    test_support::TempFolder temp;
    const std::string file = temp.file("settings.ini");
    SettingsStore store(file);
    ASSERT_TRUE(store.set_dword(kKey, "Kept", 7));
    ASSERT_TRUE(store.set_dword(kKey, "Other", 8));
    const std::string saved = temp.read("settings.ini");
    {
        // Tries a new value, a changed one, a removed value and a removed key, since each has
        // something different to undo when the save fails. EFBIG is the system's error for a write
        // beyond the size limit, and it is read straight after the last of them.
        FileSizeLimit limit(16);
        EXPECT_FALSE(store.set_dword(kKey, "New", 1));
        EXPECT_FALSE(store.set_dword(kKey, "Kept", 99));
        EXPECT_FALSE(store.remove_value(kKey, "Other"));
        EXPECT_FALSE(store.remove_key(kKey));
        EXPECT_EQ(platform::last_error(), EFBIG);
    }
    // Asks the same store, not a reloaded one, to show that its memory was put back to match the
    // file. A caller that gets false can count on nothing having changed.
    EXPECT_FALSE(store.get(kKey, "New"));
    EXPECT_EQ(store.get_dword(kKey, "Kept"), 7u);
    EXPECT_EQ(store.get_dword(kKey, "Other"), 8u);
    EXPECT_EQ(temp.read("settings.ini"), saved);

    // A folder that cannot be made: the file's folder is a plain file.
    temp.write("blocker", "x");
    // Loading treats a path below a plain file like a missing file and does not warn. The problem
    // only appears at the first write, and the key that write would have made must not remain in
    // memory.
    SettingsStore blocked(temp.file("blocker/settings.ini"));
    EXPECT_TRUE(blocked.load_warning().empty()) << blocked.load_warning();
    EXPECT_FALSE(blocked.set_dword(kKey, "Value", 1));
    EXPECT_FALSE(blocked.key_exists(kKey));
}

TEST(SettingsTest, DefaultFileIsUnderTheConfigurationFolder) {
    // The variable has to be set before default_file is called. Only the text of the path is
    // compared, so the folder need not exist.
    test_support::ScopedEnv env("XDG_CONFIG_HOME", "/home/player/.config");
    EXPECT_EQ(SettingsStore::default_file("Tovek", "Harvora"), "/home/player/.config/Tovek/Harvora/settings.ini");
}

}  // namespace
