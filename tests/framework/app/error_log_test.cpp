// The screen-saver error log: where it goes, truncation by the first write, appending after
// it, and the line format; message boxes in screen-saver mode write there instead.
#include <gtest/gtest.h>

#include "framework/app/ErrorLog.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/wall_clock.h"
#include "tests/framework/app/app_data_scope.h"
#include "tests/framework/app/app_test_support.h"
#include "tests/framework/app/fixed_time.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

// Checks the error log by writing to a temporary folder and comparing the whole text of
// ScrError.txt, or the parts that are fixed. The wall clock is pinned through this helper, and the
// tick by a manual clock where the exact number matters. The last test goes through the
// application's message box calls instead of the log class, so it covers the route from a box to a
// log line.
platform::LocalTime TimeOfDay(int hour, int minute, int second)
{
    return apptest::MakeLocalTime(2026, 12, 12, 6, hour, minute, second);
}

TEST(ErrorLogFileTest, FirstWriteTruncatesLaterWritesAppendEachWithTimeAndTick)
{
    test_support::TempFolder temp;
    temp.write("ScrError.txt", "left from an earlier run\n");
    platform::ManualClock clock(7'000'000'000ull);  // tick 7000000
    platform::ScopedClock scopedClock(clock);
    platform::ScopedFixedLocalTime fixed(TimeOfDay(14, 3, 27));

    Lumo::ErrorLogFile log;
    ASSERT_TRUE(log.Write(temp.path() + "/", "first"));
    EXPECT_EQ(temp.read("ScrError.txt"), "first 14:03:27 7000000\n");

    clock.advance_ms(1234);
    platform::ScopedFixedLocalTime later(TimeOfDay(9, 0, 5));
    // The explicit length of 13 keeps the zero byte and "hidden" in the string. The expected line
    // shows that the text is cut at the zero byte.
    ASSERT_TRUE(log.Write(temp.path() + "/", std::string("second\0hidden", 13)));
    EXPECT_EQ(temp.read("ScrError.txt"), "first 14:03:27 7000000\nsecond 09:00:05 7001234\n");
}

TEST(ErrorLogFileTest, OnlyTheFirstAttemptTruncatesEvenWhenItFails)
{
    test_support::TempFolder temp;
    temp.write("ScrError.txt", "kept\n");
    platform::ScopedFixedLocalTime fixed(TimeOfDay(0, 0, 0));

    Lumo::ErrorLogFile log;
    // The folder does not exist, so this write fails, yet it uses up the one truncation. The next
    // write must therefore leave "kept" in place.
    EXPECT_FALSE(log.Write(temp.path() + "/missing/", "lost"));
    ASSERT_TRUE(log.Write(temp.path() + "/", "added"));
    const std::string content = temp.read("ScrError.txt");
    // Searching backwards from position 0 tests for a prefix. The tick is left out because no
    // manual clock is set here.
    EXPECT_EQ(content.rfind("kept\nadded 00:00:00 ", 0), 0u) << content;
}

TEST(ErrorLogFileTest, WithoutAnApplicationDataFolderNothingIsWritten)
{
    Lumo::ErrorLogFile log;
    EXPECT_FALSE(log.Write("", "nowhere"));
    EXPECT_FALSE(platform::exists("ScrError.txt"));
}

class ScreenSaverBoxesTest : public apptest::AppFixture {};

TEST_F(ScreenSaverBoxesTest, BoxesGoToTheLogInsteadOfTheScreen)
{
    apptest::ScopedAppDataFolder appData;
    test_support::RecordedMessageBoxes boxes;
    platform::ScopedFixedLocalTime fixed(TimeOfDay(23, 59, 1));
    apptest::TestApp& app = MakeApp();
    app.screenSaverMode = true;

    EXPECT_EQ(app.ShowMessageBox("plain words", "Title", 4), 1);
    app.ShowErrorBoxW(L"wide \x00E9" L"t\x00E9");
    EXPECT_TRUE(platform::shown_message_boxes().empty());

    const std::string tick = std::to_string(platform::tick_count());
    const std::string content = appData.temp.read("ScrError.txt");
    EXPECT_NE(content.find("plain words 23:59:01 " + tick + "\n"), std::string::npos) << content;
    // Each accented letter arrives as the single byte E9, not as a two-byte UTF-8 sequence.
    EXPECT_NE(content.find("wide \xE9t\xE9 23:59:01 " + tick + "\n"), std::string::npos) << content;
}

}  // namespace
