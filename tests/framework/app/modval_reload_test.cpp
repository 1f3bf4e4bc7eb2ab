// The developer reload. With no marked value in use: a warning box and no change (the marked
// values of modval_marked_values.cpp are used only by ModValMarkedValues, which runs in a
// process of its own). With them: reloads of an edited copy of their source file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/app/devtools/ModValReload.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "tests/framework/app/modval_marked_values.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ModValReload, NoMarkedValuesGiveTheWarningAndFalse)
{
    platform::clear_shown_message_boxes();
    platform::record_message_boxes(true);
    // The recorder gathers boxes over both rounds, hence reload + 1. A second reload must warn
    // again, not stay silent after the first.
    for (int reload = 0; reload < 2; ++reload) {
        EXPECT_FALSE(Lumo::ReloadModValues());
        const auto boxes = platform::shown_message_boxes();
        ASSERT_EQ(boxes.size(), static_cast<std::size_t>(reload + 1));
        EXPECT_EQ(boxes.back().title, "MODVAL WARNING!");
        EXPECT_EQ(boxes.back().text, "WARNING: No file changes detected.  Files parsed: \r\n  none");
        EXPECT_EQ(boxes.back().icon, platform::MessageBoxIcon::Warning);
        EXPECT_EQ(boxes.back().buttons, platform::MessageBoxButtons::Ok);
    }
    platform::record_message_boxes(false);
    platform::clear_shown_message_boxes();
}

namespace fs = std::filesystem;

class ModValMarkedValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::clear_shown_message_boxes();
        platform::record_message_boxes(true);
        previousFolder_ = fs::current_path();
        fs::current_path(folder_.path());
        std::ifstream original(HARVORA_SOURCE_ROOT "/tests/framework/app/modval_marked_values.cpp", std::ios::binary);
        std::ostringstream text;
        text << original.rdbuf();
        source_ = text.str();
        // An original that did not open leaves source_ empty. A fatal failure in SetUp makes the
        // test body be skipped, while TearDown still runs and restores the working folder.
        ASSERT_FALSE(source_.empty());
        Save();
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the temporary folder is no longer the working
        // folder when folder_ goes.
        fs::current_path(previousFolder_);
        platform::record_message_boxes(false);
        platform::clear_shown_message_boxes();
    }

    // Writes the copy with a modification time later than any before it.
    void Save()
    {
        folder_.write(kCopy, source_);
        static int saves = 0;
        const auto program = fs::last_write_time(platform::executable_path());
        // Times are counted from the program's own: the first save is one hour past it, the next
        // two, and so on. saves is static, so the count goes on across the tests of the process,
        // and the order of saves does not depend on the clock or on how finely the file system
        // keeps time.
        fs::last_write_time(folder_.file(kCopy), program + std::chrono::hours(++saves));
    }

    void Edit(const std::string& from, const std::string& to)
    {
        const std::size_t at = source_.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        // Changes the first match in memory alone; the reload sees it after the next Save.
        source_.replace(at, from.size(), to);
    }

    int LineOf(const std::string& text) const
    {
        const std::size_t at = source_.find(text);
        return 1 + static_cast<int>(std::count(source_.begin(), source_.begin() + static_cast<long>(at), '\n'));
    }

    // Reads every value, which registers it at its first use.
    void UseValues()
    {
        modval_sample::Speed();
        modval_sample::Gravity();
        modval_sample::Friction();
        modval_sample::Greeting();
        modval_sample::Mask();
        modval_sample::OneLine();
    }

    static constexpr const char* kCopy = "modval_marked_values.cpp";
    test_support::TempFolder folder_{"harvora-modval-copy"};
    fs::path previousFolder_;
    std::string source_;
};

TEST_F(ModValMarkedValues, AReloadPicksUpTheLiteralsOfTheEditedSource)
{
    // A value enters use when it is read, so without this call the reload would have no file to
    // parse and would warn.
    UseValues();
    ASSERT_TRUE(Lumo::ReloadModValues()) << "the copy is newer than the program";
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    EXPECT_EQ(modval_sample::Speed(), 12);
    EXPECT_EQ(modval_sample::Greeting(), std::string("hello"));

    // There was no Save since the last reload, so the copy's time is unchanged: the result is
    // false, and the box lists the file that was looked at.
    EXPECT_FALSE(Lumo::ReloadModValues());
    auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "MODVAL WARNING!");
    EXPECT_EQ(boxes[0].text, "WARNING: No file changes detected.  Files parsed: \r\n  modval_marked_values.cpp");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Warning);

    Edit("M(12)", "M(40)");
    Edit("M(9.5)", "M(-3.25)");
    Edit("M(0.25f)", "M(1.5f)");
    Edit("M(\"hello\")", "M(\"a\\\"b\")");
    Edit("M(0x10)", "M(0x1F)");
    Edit("{M(1), M(2)}", "{M(5), M(6)}");
    Save();
    ASSERT_TRUE(Lumo::ReloadModValues());
    // The one box is the warning from above, still recorded; this reload added none.
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_EQ(modval_sample::Speed(), 40);
    EXPECT_DOUBLE_EQ(modval_sample::Gravity(), -3.25);
    EXPECT_FLOAT_EQ(modval_sample::Friction(), 1.5f);
    EXPECT_EQ(modval_sample::Greeting(), std::string("a\"b"));
    EXPECT_EQ(modval_sample::Mask(), 31u);
    // The line's one marker takes the first site's literal; the other value keeps its own.
    const auto [first, second] = modval_sample::OneLine();
    // Comparing the two truth values asks that exactly one of the pair became 5: 5, 2 and 1, 5
    // pass, while 1, 2 and 5, 5 fail. Which one it is stays open.
    EXPECT_NE(first == 5, second == 5) << first << ", " << second;
    EXPECT_NE(first, 6);
    EXPECT_NE(second, 6);
}

TEST_F(ModValMarkedValues, AFailedReloadKeepsWhatItStoredAndTheNextStartsAgain)
{
    UseValues();
    Edit("M(12)", "M(13)");
    Edit("M(0x10)", "M(-0x10)");
    Save();
    // Read from the program instead of assumed to be 16, since an earlier test in the same process
    // may have left another value, such as 31.
    const unsigned maskBefore = modval_sample::Mask();
    EXPECT_FALSE(Lumo::ReloadModValues());
    auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "MODVAL ERROR");
    EXPECT_EQ(boxes[0].text,
              "ERROR in modval_marked_values.cpp on line " + std::to_string(LineOf("M(-0x10)")) + ".  Parsing Error.");
    EXPECT_EQ(modval_sample::Speed(), 13) << "stored before the failing line";
    EXPECT_EQ(modval_sample::Mask(), maskBefore);

    Edit("M(-0x10)", "M(0x11)");
    Save();
    EXPECT_TRUE(Lumo::ReloadModValues());
    EXPECT_EQ(modval_sample::Mask(), 17u);
    EXPECT_EQ(modval_sample::Speed(), 13);

    fs::remove(folder_.file(kCopy));
    // A file in use that is gone is an error, not the warning about unchanged files. The
    // successful retry added no box, so this one is the second.
    EXPECT_FALSE(Lumo::ReloadModValues());
    boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "MODVAL ERROR!");
    EXPECT_EQ(boxes[1].text, "ERROR: Unable to open modval_marked_values.cpp for reparsing.");
    EXPECT_EQ(boxes[1].icon, platform::MessageBoxIcon::Error);
}

}  // namespace
