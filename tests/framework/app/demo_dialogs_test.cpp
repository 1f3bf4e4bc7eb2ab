// The keys and dialogs that steer playback: marker lines and jump times as tables, every
// playback key, the marker list and the jump dialog pausing playback while they are open.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "framework/app/demo/DemoDialogs.h"
#include "framework/app/demo/DemoMarkers.h"
#include "framework/app/demo/DemoRecords.h"
#include "framework/base/StringUtils.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "platform/settings.h"
#include "tests/support/temp_folder.h"

namespace apptest {
namespace {

TEST(DemoMarkerText, LinesShowTheTimeToTheEnd)
{
    // The time is what is left to the end, (length - update) * frameTime in milliseconds, cut down
    // to whole seconds: boss has 9000 updates of 10 ms, which is 90 seconds or 00:01:30, and the
    // last row's 10 ms become 00:00:00.
    const struct {
        const char* name;
        int update;
        int length;
        int frameTime;
        const char* line;
    } cases[] = {
        {"start", 0, 100, 10, "start (00:00:01)"},
        {"boss", 50, 9050, 10, "boss (00:01:30)"},
        {"late", 100, 360100, 10, "late (01:00:00)"},
        {"slow", 0, 1000, 20, "slow (00:00:20)"},
        {"", 99, 100, 10, " (00:00:00)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::DemoMarkerLine(c.name, c.update, c.length, c.frameTime), c.line) << c.line;
}

TEST(DemoMarkerText, JumpTimesAreColonSeparatedNumbers)
{
    // A lone field may exceed 59, as 90 does, and spaces around a number are allowed, but an empty
    // field, a minus sign or trailing text refuses the whole input. 9999:99:99 is refused too,
    // though its 36,002,439 seconds would fit an int.
    const struct {
        const char* text;
        std::optional<int> seconds;
    } cases[] = {
        {"90", 90},          {"1:30", 90},  {"1:0:0", 3600}, {" 2 : 05 ", 125}, {"0", 0},
        {"", std::nullopt},  {"1:", std::nullopt}, {":5", std::nullopt}, {"a", std::nullopt},
        {"1:30x", std::nullopt}, {"-5", std::nullopt}, {"99999999999", std::nullopt},
        {"9999:99:99", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::ParseDemoJumpSeconds(c.text), c.seconds) << '"' << c.text << '"';

    // One second is added to the time asked for: 0 goes back 1 second, which is 100 updates of 10
    // ms, to 900. 9 goes back 1000 updates to exactly 0, which is still valid; 10 would need 1100.
    EXPECT_EQ(Lumo::DemoJumpTarget(0, 1000, 10), 900);
    EXPECT_EQ(Lumo::DemoJumpTarget(9, 1000, 10), 0);
    EXPECT_EQ(Lumo::DemoJumpTarget(10, 1000, 10), std::nullopt) << "before the demo's start";
    EXPECT_EQ(Lumo::DemoJumpTarget(-1, 1000, 10), std::nullopt);
    // A frame time of 0 gives no target instead of a division by zero.
    EXPECT_EQ(Lumo::DemoJumpTarget(1, 1000, 0), std::nullopt);
}

class DemoKeysTest : public AppFixture {
protected:
    TestApp& MakePlayer()
    {
        TestApp& app = MakeApp();
        app.playingDemo = true;
        app.demoLength = 100000;
        app.updateCount = 500;
        return app;
    }
};

TEST_F(DemoKeysTest, EveryPlaybackKeyAsATable)
{
    struct State {
        double multiplier = 1.0;
        int fastForwardTo = 0;
        bool toEnd = false;
        bool step = false;
        bool paused = false;
    };
    // The keys 4 to 9 count back from the end of the 100,000 updates, 4 by 12,000 and 9 by 500,
    // while 0 goes to the end. n aims one update past the current 500 and sets the step flag. x
    // and 1 must leave all five values alone.
    const struct {
        char key;
        State after;
    } cases[] = {
        {'+', {1.5, 0, false, false, false}}, {'-', {1.0 / 1.5, 0, false, false, false}},
        {'=', {1.0, 0, false, false, false}}, {'0', {1.0, 100000, false, false, false}},
        {'4', {1.0, 88000, false, false, false}}, {'5', {1.0, 91000, false, false, false}},
        {'6', {1.0, 94000, false, false, false}}, {'7', {1.0, 97000, false, false, false}},
        {'8', {1.0, 99000, false, false, false}}, {'9', {1.0, 99500, false, false, false}},
        {'m', {1.0, 0, true, false, false}},      {'M', {1.0, 0, true, false, false}},
        {'n', {1.0, 501, false, true, false}},    {'P', {1.0, 0, false, false, true}},
        {'x', {1.0, 0, false, false, false}},     {'1', {1.0, 0, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        TestApp& app = MakePlayer();
        // The speed starts at 1.0, so without this the row would pass even if the key did nothing.
        if (c.key == '=')
            app.updateMultiplier = 3.0;
        app.HandleDemoPlaybackKey(static_cast<platform::WParam>(c.key));
        EXPECT_DOUBLE_EQ(app.updateMultiplier, c.after.multiplier);
        EXPECT_EQ(app.fastForwardToUpdate, c.after.fastForwardTo);
        EXPECT_EQ(app.fastForwardToEnd, c.after.toEnd);
        EXPECT_EQ(app.fastForwardStep, c.after.step);
        EXPECT_EQ(app.paused, c.after.paused);
        // app refers to the object destroyed here, so this has to stay the last step in the loop.
        app_.reset();
    }
}

TEST_F(DemoKeysTest, TheSoundKeyMutesAndRestoresBothVolumes)
{
    TestApp& app = MakePlayer();
    // Two different volumes, so a restore that swapped them would be noticed.
    app.SetMusicVolume(0.6);
    app.SetSfxVolume(0.3);
    app.HandleDemoPlaybackKey('s');
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
    app.HandleDemoPlaybackKey('S');
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.6);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.3);
}

TEST_F(DemoKeysTest, TheMarkerListPausesPlaybackAndRunsToAMarkerAhead)
{
    TestApp& app = MakePlayer();
    // With 1000 updates of 10 ms and playback at 500, boss at 600 has 400 updates or 4 seconds
    // left and end at 900 has 1 second; early at 100 is already past.
    app.demoLength = 1000;
    app.demoMarkers = {{"early", 100}, {"boss", 600}, {"end", 900}};
    app.demoStarted = true;
    app.demoLoadingDone = app.loadingCompleted = true;
    // The log's next record lies ten updates ahead.
    app.demoLastRecordUpdate = app.updateCount;
    Lumo::WriteDemoRecordStart(app.demoBuffer, 10, false, Lumo::demo_kind::kClose);

    app.HandleDemoPlaybackKey('l');
    auto* dialog = dynamic_cast<Lumo::DemoMarkerListDialog*>(app.FindDialog(Lumo::kDemoMarkerListDialogId));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->List()->GetLineCount(), 2) << "markers behind the current update are not listed";
    EXPECT_EQ(dialog->List()->GetLine(0), L"boss (00:00:04)");
    EXPECT_EQ(dialog->List()->GetLine(1), L"end (00:00:01)");
    EXPECT_TRUE(app.demoDialogOpen);
    EXPECT_FALSE(app.TryUpdate()) << "no updates while the list is open";
    app.HandleDemoPlaybackKey('9');
    EXPECT_EQ(app.fastForwardToUpdate, 0) << "keys type into the dialog";

    // The last argument is the click count and the one before it the row: row 0 is boss, because
    // early is not in the list.
    dialog->OnListItemClicked(Lumo::kDemoDialogFieldId, 0, 1);
    EXPECT_EQ(app.fastForwardToUpdate, 0) << "a single click picks nothing";
    dialog->OnListItemClicked(Lumo::kDemoDialogFieldId, 0, 2);
    EXPECT_EQ(app.fastForwardToUpdate, 600);
    EXPECT_EQ(app.FindDialog(Lumo::kDemoMarkerListDialogId), nullptr);
    EXPECT_FALSE(app.demoDialogOpen);
    // Closing takes the dialog out of FindDialog at once, but the object is left for this queue;
    // dialog must not be used from here on.
    app.ProcessDeleteQueue();
    EXPECT_TRUE(app.TryUpdate()) << "playback goes on once the list is closed";
}

TEST_F(DemoKeysTest, JumpToTimeCountsBackFromTheEndAndKeepsItsTextUnlogged)
{
    test_support::TempFolder temp("demo-jump");
    TestApp& app = MakePlayer();
    app.settingsFile = temp.path() + "/settings.ini";
    app.registryKey = "HarvoraTests\\Jump";
    app.demoStarted = true;
    std::string valueName;
    const std::string key = app.RegistryKeyPath("DemoJumpTime", &valueName);
    // The text is stored as 4 bytes without a terminator. It goes straight into the store, before
    // the log's size is noted, and also creates the key, without which the dialog would keep
    // nothing.
    ASSERT_TRUE(app.GetSettingsStore().set(key, valueName, platform::SettingType::String, "0:02", 4));
    const std::int64_t logBits = app.demoBuffer.GetDataBitSize();

    // 1:30 is 90 seconds, one more is added, and going back 91 * 100 updates from 100,000 leads to
    // 90,900.
    const struct {
        const char* text;
        int button;
        int fastForwardTo;
    } cases[] = {
        {"1:30", Lumo::Dialog::kFirstButtonId, 100000 - 91 * 100},
        {"999:00", Lumo::Dialog::kFirstButtonId, 0},  // before the demo's start: nothing
        {"bad", Lumo::Dialog::kFirstButtonId, 0},
        {"0:05", Lumo::Dialog::kSecondButtonId, 0},  // cancelled
    };
    // The text expected in the field at the next opening. The first button stores it even when it
    // leads to no jump, so bad is offered in the last row; cancelling stores nothing, so 0:05 is
    // lost.
    std::string shown = "0:02";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        app.fastForwardToUpdate = 0;
        app.HandleDemoPlaybackKey('J');
        auto* dialog = dynamic_cast<Lumo::DemoJumpToTimeDialog*>(app.FindDialog(Lumo::kDemoJumpToTimeDialogId));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Edit()->text, Lumo::WidenString(shown)) << "the last text entered is offered";
        dialog->Edit()->SetText(Lumo::WidenString(c.text), true);
        dialog->OnDialogButtonClicked(Lumo::kDemoJumpToTimeDialogId, c.button);
        EXPECT_EQ(app.fastForwardToUpdate, c.fastForwardTo);
        EXPECT_EQ(app.FindDialog(Lumo::kDemoJumpToTimeDialogId), nullptr);
        app.ProcessDeleteQueue();
        if (c.button == Lumo::Dialog::kFirstButtonId)
            shown = c.text;
    }
    const std::optional<platform::SettingValue> stored = app.GetSettingsStore().get(key, valueName);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::string(stored->data.begin(), stored->data.end()), "bad");
    EXPECT_EQ(app.demoBuffer.GetDataBitSize(), logBits) << "the dialog's settings are not logged";
}

TEST_F(DemoKeysTest, JumpToTimeCreatesNoSettingsKey)
{
    test_support::TempFolder temp("demo-jump-nokey");
    TestApp& app = MakePlayer();
    app.settingsFile = temp.path() + "/settings.ini";
    app.registryKey = "HarvoraTests\\NoKey";
    const std::string key = app.RegistryKeyPath("DemoJumpTime", nullptr);
    // The test means something only if the key is absent at the start; the test above creates it
    // beforehand.
    ASSERT_FALSE(app.GetSettingsStore().key_exists(key));

    app.HandleDemoPlaybackKey('j');
    auto* dialog = dynamic_cast<Lumo::DemoJumpToTimeDialog*>(app.FindDialog(Lumo::kDemoJumpToTimeDialogId));
    ASSERT_NE(dialog, nullptr);
    dialog->Edit()->SetText(L"0:09", true);
    dialog->OnDialogButtonClicked(Lumo::kDemoJumpToTimeDialogId, Lumo::Dialog::kFirstButtonId);
    EXPECT_EQ(app.fastForwardToUpdate, 100000 - 10 * 100) << "the jump itself happens";
    EXPECT_FALSE(app.GetSettingsStore().key_exists(key)) << "no key is made for the text";
    app.ProcessDeleteQueue();
}

}  // namespace
}  // namespace apptest
