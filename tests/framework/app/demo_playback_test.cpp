// Recording through the application's recording points, and playback of a hand-built log:
// every kind reaches what it drives, records wait for their update, a transfer gets its
// record when it polls, and a damaged log stops playback without harm.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "framework/app/demo/DemoRecords.h"
#include "framework/app/net/HTTPTransfer.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/window_messages.h"
#include "tests/support/temp_folder.h"

namespace apptest {
namespace {

namespace kinds = Lumo::demo_kind;

// Walks each byte from its least significant bit, so the string has the order in which the fields
// were written: a byte of 0x05 gives "10100000". It ends at the write position, which keeps
// padding bits out of the comparison.
std::string LogBits(const Lumo::Buffer& buffer)
{
    std::string bits;
    for (std::int64_t i = 0; i < buffer.GetWriteBitPosition(); ++i)
        bits.push_back(((buffer.GetData()[i / 8] >> (i % 8)) & 1) != 0 ? '1' : '0');
    return bits;
}

// A test either records into an app's demoBuffer or builds log_ with Add and hands it to Play.
// Mouse reads app_, so MakeApp has to come first.
class DemoPlaybackTest : public AppFixture {
protected:
    platform::Message Mouse(std::uint32_t code, int x, int y)
    {
        return platform::Message{app_->mainWindow, code, 0, platform::make_lparam(x, y)};
    }
    // Appends a record `delta` updates after the previous one.
    void Add(int delta, Lumo::DemoRecord record)
    {
        // A delta above 15 does not fit the four bits of the header and becomes filler records
        // plus the rest, so one Add can put several records in the log.
        Lumo::WriteDemoRecordStart(log_, delta, record.mouse, record.kind);
        Lumo::WriteDemoPayload(log_, record);
    }
    static Lumo::DemoRecord Kind(int kind, bool flag = false, int value = 0)
    {
        Lumo::DemoRecord record;
        record.kind = kind;
        record.flag = flag;
        record.value = value;
        return record;
    }
    void Play(TestApp& app)
    {
        app.playingDemo = true;
        app.demoBuffer.SetData(log_.GetData(), log_.GetDataLength());
        app.StartDemo();
    }
    Lumo::Buffer log_;
};

TEST_F(DemoPlaybackTest, QuietUpdatesAndMouseMovesAreLoggedCompactly)
{
    test_support::TempFolder temp("demo-record");
    TestApp& app = MakeApp();
    app.recordingDemo = true;
    app.demoFileName = temp.path() + "/run.dmo";
    app.StartDemo();
    app.updateCount = 10;
    app.RecordDemoMessage(platform::Message{app.mainWindow, platform::msg::KeyDown, 'A', 0});
    // 50 - 10 = 40 quiet updates are more than one header holds: two fillers take 15 each and the
    // move itself carries the last 10.
    app.updateCount = 50;
    app.RecordDemoMessage(Mouse(platform::msg::MouseMove, 31, 31));  // short: within 31
    // The last logged position is (31, 31), so x is 32 away, while six signed bits end at 31. A
    // button record carries no position, which is why a move record goes ahead of it.
    app.RecordDemoMessage(Mouse(platform::msg::LButtonDown, 63, 31));  // 32 away: absolute
    app.RecordDemoMessage(Mouse(platform::msg::MouseMove, -5, 5000));  // clamped to 0 .. 4095
    const std::string expected =
        "0101 0 11000 10000010"                        // delta 10, key down 'A'
        "1111 0 11111 1111 0 11111 0101 1 0 111110 111110"  // two fillers, delta 10, move by (31, 31)
        "0000 0 00000 111111000000 111110000000"       // to (63, 31)
        "0000 1 1 1 100"                                // left button down, count 1
        "0000 0 00000 000000000000 111111111111";       // to (0, 4095)
    std::string clean = expected;
    std::erase(clean, ' ');
    EXPECT_EQ(LogBits(app.demoBuffer), clean);
    // The clamped position is the one in the log, so it has to be the base for the next relative
    // move as well, or recording and playback would drift apart.
    EXPECT_EQ(app.demoMouseX, 0);
    EXPECT_EQ(app.demoMouseY, 4095);

    // The file holds the log as it stands, with the update count as the demo's length.
    const std::size_t logBytes = app.demoBuffer.GetDataLength();
    const std::string logged(reinterpret_cast<const char*>(app.demoBuffer.GetData()), logBytes);
    // Destroying the app while it records writes the file, so this comes before the read. The log
    // was copied above because demoBuffer goes with the app, and `app` must not be used from here
    // on.
    app_.reset();
    const std::string file = temp.read("run.dmo");
    // The offsets below are unsigned subtractions from the file size, and a file that is too short
    // would wrap them round.
    ASSERT_GT(file.size(), logBytes + 4);
    // The explicit size of 4 keeps the zero bytes; without it the string would end after 0x32,
    // which is 50.
    EXPECT_EQ(file.substr(file.size() - logBytes - 4, 4), std::string("\x32\0\0\0", 4)) << "the length: 50 updates";
    EXPECT_EQ(file.substr(file.size() - logBytes), logged);
}

TEST_F(DemoPlaybackTest, RelayedTextIsCutTheSameWhenLoggedAndWhenReplayed)
{
    test_support::TempFolder temp("demo-relay");
    TestApp& app = MakeApp();
    app.recordingDemo = true;
    app.demoFileName = temp.path() + "/relay.dmo";
    app.StartDemo();
    std::string text(40000, 'q');
    // The call shortens its argument in place as well as logging it, so the recording run and the
    // replay work on the same text.
    app.DemoRelayString(text);
    EXPECT_EQ(text.size(), Lumo::Buffer::kMaxStringLength) << "the program goes on with what was logged";

    // Played back, the logged text replaces whatever the program has now.
    log_.SetData(app.demoBuffer.GetData(), app.demoBuffer.GetDataLength());
    // Destroying a recording app saves its demo, which this test has no use for, so recording ends
    // first. log_ is filled before that because demoBuffer goes with the app.
    app.recordingDemo = false;
    app_.reset();
    TestApp& player = MakeApp();
    Play(player);
    std::string now = "other";
    player.DemoRelayString(now);
    EXPECT_EQ(now, std::string(Lumo::Buffer::kMaxStringLength, 'q'));
}

TEST_F(DemoPlaybackTest, AFailedSaveIsLoggedAndLeavesNothing)
{
    test_support::TempFolder temp("demo-save");
    std::vector<std::string> output;
    platform::set_debug_output_sink([&output](std::string_view text) { output.emplace_back(text); });
    TestApp& app = MakeApp();
    app.recordingDemo = true;
    app.demoFileName = temp.path() + "/missing-folder/run.dmo";
    app.StartDemo();
    testing::internal::CaptureStderr();
    app.SaveDemoFile();
    const std::string said = testing::internal::GetCapturedStderr();
    // The sink refers to the local `output`, so it is taken out before the vector goes. Clearing
    // recordingDemo next keeps the app's destruction from trying the save again.
    platform::set_debug_output_sink({});
    app.recordingDemo = false;
    EXPECT_FALSE(platform::exists(app.demoFileName));
    ASSERT_FALSE(output.empty());
    EXPECT_NE(output.back().find("missing-folder/run.dmo"), std::string::npos) << output.back();
    // The player hears of it too, with the path as the system writes it.
    EXPECT_EQ(said, app.productName + ": The demo could not be saved to " + temp.path() + "/missing-folder/run.dmo\n");
}

TEST_F(DemoPlaybackTest, EveryKindReachesWhatItDrivesAtItsUpdate)
{
    TestApp& app = MakeApp();
    // Covers x from 90 to 140 and y from 40 to 70, so a click at (100, 50) arrives as (10, 10) in
    // the widget's own coordinates. It lives on the stack, which is why the test removes it from
    // the manager at the end.
    ProbeWidget probe(90, 40, 50, 30);
    app.widgetManager->AddChild(&probe);
    app.widgetManager->SetFocus(&probe);

    Lumo::HTTPTransfer transfer;
    Lumo::DemoRecord moveTo = Kind(kinds::kMouseTo);
    moveTo.x = 100;
    moveTo.y = 50;
    Lumo::DemoRecord down;
    down.mouse = true;
    down.kind = Lumo::demo_mouse::kButton;
    down.flag = true;
    down.value = 1;
    Lumo::DemoRecord up = down;
    up.flag = false;
    Lumo::DemoRecord moveBy;
    moveBy.mouse = true;
    moveBy.kind = Lumo::demo_mouse::kMoveBy;
    moveBy.x = 2;
    moveBy.y = -3;
    Add(0, Kind(kinds::kScreenMode, false, 75));
    Add(0, Kind(kinds::kLoadingDone));
    Add(1, moveTo);
    Add(0, down);
    // A relative move adds to the last position: (100, 50) becomes (102, 47), still inside the
    // probe, so the release that follows reaches it too.
    Add(0, moveBy);
    Add(0, up);
    Add(0, Kind(kinds::kKeyDown, false, 65));
    Add(0, Kind(kinds::kChar, true, 0x416));
    Add(0, Kind(kinds::kWheel, false, -1));
    Add(0, Kind(kinds::kRelayBuffer));  // nobody asks for it at this update: passed over
    Add(2, Kind(kinds::kMinimize, true));
    Add(0, Kind(kinds::kMouseEnter));
    Lumo::DemoRecord result = Kind(kinds::kTransfer, false, Lumo::HTTP_RESULT_DONE);
    result.transferId = static_cast<std::uint32_t>(transfer.GetTransferId());
    result.bytes = "body";
    Add(0, result);
    Add(20, Kind(kinds::kClose));
    Play(app);
    app.loadingThreadDone = true;

    app.ReadDemoScreenMode();
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(app.refreshRate, 75);

    // Update 0: loading completes with the recorded record, then update 1 may run.
    app.StepDemoPlayback();
    EXPECT_TRUE(app.demoLoadingDone);
    ASSERT_TRUE(app.TryUpdate());
    EXPECT_EQ(app.updateCount, 1);
    EXPECT_TRUE(probe.downs.empty()) << "records of update 1 wait for it";

    EXPECT_FALSE(app.TryUpdate()) << "no update while records are due";
    app.StepDemoPlayback();
    ASSERT_EQ(probe.downs.size(), 1u);
    EXPECT_EQ(probe.downs[0].x, 10);
    EXPECT_EQ(probe.downs[0].y, 10);
    ASSERT_EQ(probe.ups.size(), 1u);
    EXPECT_EQ(app.demoMouseX, 102);
    EXPECT_EQ(app.demoMouseY, 47);
    EXPECT_EQ(probe.keysDown, std::vector<int>{65});
    EXPECT_EQ(probe.chars, std::vector<wchar_t>{static_cast<wchar_t>(0x416)});
    EXPECT_EQ(probe.wheel, std::vector<int>{-1});

    ASSERT_TRUE(app.TryUpdate());
    ASSERT_TRUE(app.TryUpdate());
    // Updates 2 and 3 have run, but the minimize and mouse-enter records still stand ahead of the
    // transfer's record in the log, and only a playback step gets past them.
    EXPECT_EQ(transfer.GetResult(), Lumo::HTTP_RESULT_IDLE) << "the transfer's record is not due yet";
    app.StepDemoPlayback();
    EXPECT_TRUE(app.minimized);
    EXPECT_TRUE(app.mouseInWindow);
    EXPECT_EQ(transfer.GetResult(), Lumo::HTTP_RESULT_DONE);
    EXPECT_EQ(transfer.GetContent(), "body");

    // Twenty quiet updates (a filler record stands at the fifteenth), then the close record.
    while (!app.shutdown && app.updateCount < 30) {
        // Stepping comes first because TryUpdate refuses while records are due. The close record
        // falls at update 3 + 20 = 23, and the bound of 30 ends the loop if updates run past it.
        app.StepDemoPlayback();
        app.TryUpdate();
    }
    EXPECT_TRUE(app.shutdown) << "the close record ends the program";
    EXPECT_EQ(app.updateCount, 23);
    app.widgetManager->RemoveChild(&probe);
}

TEST_F(DemoPlaybackTest, ActivationAndTheMouseLeavingAreReplayed)
{
    TestApp& app = MakeApp();
    ProbeWidget probe(0, 0, 50, 30);
    app.widgetManager->AddChild(&probe);
    Lumo::DemoRecord moveTo = Kind(kinds::kMouseTo);
    moveTo.x = 10;
    moveTo.y = 10;
    Add(0, moveTo);
    Add(0, Kind(kinds::kMouseLeave));
    Add(0, Kind(kinds::kActivate, false));
    Play(app);
    // Both flags start as the opposite of what the records set, so the checks below see a real
    // change.
    app.mouseInWindow = true;
    app.active = true;
    app.urlPending = true;
    app.pendingUrl = "https://example.org/";

    app.StepDemoPlayback();
    EXPECT_EQ(probe.enters, 1);
    EXPECT_EQ(probe.leaves, 1) << "the mouse leaves the widget it was over";
    EXPECT_FALSE(app.mouseInWindow);
    EXPECT_FALSE(app.active);
    EXPECT_EQ(app.openedUrls, std::vector<std::string>{"https://example.org/"})
        << "losing the activation while a page opens counts as the page opened";
    app.widgetManager->RemoveChild(&probe);
}

TEST_F(DemoPlaybackTest, ADamagedLogStopsPlaybackWhereItBreaks)
{
    TestApp& app = MakeApp();
    ProbeWidget probe(0, 0, 50, 30);
    app.widgetManager->AddChild(&probe);
    app.widgetManager->SetFocus(&probe);
    Add(1, Kind(kinds::kKeyDown, false, 66));
    // Written by hand because WriteDemoPayload takes the length from the bytes it is given and
    // could not announce too many.
    Lumo::WriteDemoRecordStart(log_, 1, false, kinds::kRelayBuffer);
    log_.WriteLong(1000);  // announces 1000 bytes, two follow
    log_.WriteShort(7);
    Play(app);
    // This log has no loading record, so loading is marked complete by hand; the first update
    // waits for it.
    app.demoLoadingDone = true;
    app.loadingCompleted = true;

    ASSERT_TRUE(app.TryUpdate());
    app.StepDemoPlayback();
    EXPECT_EQ(probe.keysDown, std::vector<int>{66});
    // The next record is read whole when its header is needed: it is damaged, so playback
    // stands at the last update it could read.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(app.TryUpdate());
        app.StepDemoPlayback();
    }
    EXPECT_TRUE(app.demoExhausted);
    EXPECT_EQ(app.updateCount, 1);
    Lumo::Buffer relayed;
    // Two length bytes and four characters make the 6 bytes expected below, so the unchanged size
    // shows that the program kept its own data.
    relayed.WriteString("real");
    app.DemoRelayBuffer(relayed);
    EXPECT_EQ(relayed.GetDataLength(), 6u) << "nothing is taken from a damaged log";
    app.widgetManager->RemoveChild(&probe);
}

}  // namespace
}  // namespace apptest
