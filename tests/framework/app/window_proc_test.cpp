// The main window and its window procedure: placement, full screen, display start results,
// screen-mode changes, which messages are queued and which are answered at once, and the
// focus bookkeeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "platform/debug.h"
#include "platform/headless/headless_control.h"
#include "platform/virtual_keys.h"

namespace apptest {
namespace {

namespace msg = platform::msg;
using platform::send_message;

// Fixture for the window tests. Each test drives a TestApp whose window lives on the emulated
// desktop, either by calling the application directly or by sending messages to its window, and
// then reads the state that the application, the fake display and the fake players have recorded.
class WindowProcTest : public AppFixture {
protected:
    // Copies the message codes in queue order and leaves the queue as it is, so a test can compare
    // the whole sequence at once and look at it again after sending more.
    std::vector<std::uint32_t> QueuedCodes(const TestApp& app)
    {
        std::vector<std::uint32_t> codes;
        for (const platform::Message& m : app.deferredMessages)
            codes.push_back(m.code);
        return codes;
    }
};

// --- Placement -------------------------------------------------------------------------------------

// The emulated desktop: work area 1024 x 728 at the origin, frames 4 / 24 / 4 / 4, so a
// 640 x 480 client area makes a 648 x 508 window.
TEST_F(WindowProcTest, NewWindowIsCentredAndPlacedHighOnTheWorkArea)
{
    TestApp& app = MakeApp();
    // An assertion, not an expectation, because every check below asks the platform about this
    // window.
    ASSERT_NE(app.mainWindow, 0u);
    EXPECT_TRUE(app.physicallyWindowed);
    EXPECT_FALSE(platform::is_fullscreen(app.mainWindow));
    EXPECT_EQ(platform::client_size(app.mainWindow), (platform::Size{640, 480}));
    // x = (1024 - 648) / 2 = 188, y = (int)((728 - 508) * 0.382) = 84; the client area
    // lies inside the frame.
    EXPECT_EQ(platform::window_position(app.mainWindow), (platform::Point{188 + 4, 84 + 24}));
    EXPECT_EQ(platform::window_title(app.mainWindow), "LumoApp");
    EXPECT_EQ(platform::window_user_data(app.mainWindow), &app);
}

// The remembered position is that of the outer window, frame included. It is clamped so that a
// margin of 4 pixels stays free on each side of the work area, which gives 4 to 372 for x and 4 to
// 216 for y.
TEST_F(WindowProcTest, RememberedPositionIsKeptInsideTheWorkArea)
{
    // The rows probe both ends of the range. 0 lies on the work area but inside the margin and
    // becomes 4, 372 is the largest x that is kept, and 373 is pulled back by one.
    const struct {
        int preferredX;
        int preferredY;
        int outerX;
        int outerY;
    } cases[] = {
        {100, 50, 100, 50},     // inside: kept
        {-100, -100, 4, 4},     // above and left of the work area
        {2000, 2000, 372, 216}, // 1024 - 648 - 4, 728 - 508 - 4
        {0, 0, 4, 4},
        {372, 216, 372, 216},   // just inside the far margin
        {373, 217, 372, 216},   // touching it
    };
    for (const auto& c : cases) {
        // The old application is destroyed first. Assigning the new pointer directly would
        // construct the second application while the first one and its window still existed.
        app_.reset();
        app_ = std::make_unique<TestApp>();
        app_->preferredX = c.preferredX;
        app_->preferredY = c.preferredY;
        app_->CreateMainWindow();
        // The expected values are outer corners, while the platform reports the corner of the
        // client area. The left frame of 4 and the caption of 24 are therefore added: a wish for
        // 100, 50 is read back as 104, 74.
        EXPECT_EQ(platform::window_position(app_->mainWindow), (platform::Point{c.outerX + 4, c.outerY + 24}))
            << c.preferredX << ", " << c.preferredY;
    }
}

// A framed window's client area is the drawing area itself on every desktop, large or small:
// it is neither scaled nor resized, and its size is no setting.
TEST_F(WindowProcTest, FramedWindowShowsTheDrawingAreaAtItsOwnSize)
{
    const struct {
        const char* label;
        platform::Size desktop;
    } cases[] = {
        {"ordinary desktop", {1024, 768}},
        {"4K desktop", {3840, 2160}},
        {"8K desktop", {7680, 4320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::headless::DesktopSettings desktop;
        desktop.size = c.desktop;
        // 40 rows at the bottom are kept out of the work area, so centring on the whole desktop
        // would give another y. For 1024 x 768 the client corner is x = 216 / 2 + 4 = 112 and y =
        // (int)(100 * 0.382) + 24 = 62.
        desktop.work_area = platform::Rect{0, 0, c.desktop.width, c.desktop.height - 40};
        // The desktop has to be set before CreateMainWindow, which places the window by the work
        // area it finds at that moment.
        ASSERT_TRUE(platform::headless::set_desktop(desktop));
        app_.reset();
        app_ = std::make_unique<TestApp>();
        app_->width = 800;
        app_->height = 600;
        app_->CreateMainWindow();
        EXPECT_EQ(platform::window_shown_size(app_->mainWindow), (platform::Size{800, 600}));
        EXPECT_EQ(platform::client_size(app_->mainWindow), (platform::Size{800, 600}));
        // Centred on the work area: the outer window is 808 x 628.
        EXPECT_EQ(platform::window_position(app_->mainWindow),
                  (platform::Point{(c.desktop.width - 808) / 2 + 4,
                                   static_cast<int>((c.desktop.height - 40 - 628) * 0.382) + 24}));
    }
}

TEST_F(WindowProcTest, FullScreenWindowCoversTheDesktop)
{
    app_ = std::make_unique<TestApp>();
    // The mode is chosen before the window is made, so the full-screen window is the first one and
    // no change of mode is involved.
    app_->windowed = false;
    app_->CreateMainWindow();
    EXPECT_FALSE(app_->physicallyWindowed);
    EXPECT_TRUE(platform::is_fullscreen(app_->mainWindow));
    EXPECT_EQ(platform::window_frame(app_->mainWindow), platform::FrameInsets{});
    // Exactly one start shows that full screen was accepted at the first attempt, with no fallback
    // to a window.
    ASSERT_EQ(app_->Display()->initWindowed.size(), 1u);
    EXPECT_FALSE(app_->Display()->initWindowed[0]);
}

// Two coordinate systems meet here: the presentation rectangle in the window, where the mouse is
// measured, and the rectangle of the widget tree, which is centred in the application's own width.
TEST_F(WindowProcTest, DisplayStartGivesTheTreeItsScreenAndMouseMapping)
{
    app_ = std::make_unique<TestApp>();
    app_->width = 800;
    // The values are put into the pending display because the application reads them while it
    // starts the display inside CreateMainWindow. Setting them afterwards would be too late for
    // the mapping.
    app_->pendingDisplay->presentation = Lumo::Rect(100, 0, 640, 480);
    app_->pendingDisplay->refreshRate = 75;
    TestApp& app = *app_;
    app.CreateMainWindow();
    FakeDisplay* display = app.Display();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->cursorAreaWidth, 64);
    EXPECT_EQ(display->initWindows, std::vector<platform::WindowId>{app.mainWindow});
    EXPECT_EQ(app.widgetManager->screenImage, display->GetScreenImage());
    // The picture is 640 wide in an application 800 wide, so it is centred at (800 - 640) / 2 =
    // 80.
    EXPECT_EQ(app.widgetDrawRect, Lumo::Rect(80, 0, 640, 480));
    EXPECT_EQ(app.refreshRate, 75);
    int x = 100 + 320;
    int y = 240;
    // Mapping takes off the presentation's left edge and adds the tree's: 420 - 100 + 80 = 400.
    // The vertical offsets are both 0, so y stays at 240.
    app.widgetManager->MapMouseToWidget(x, y);
    EXPECT_EQ(x, 80 + 320);
    EXPECT_EQ(y, 240);
}

// The emulated clock is moved by hand, so the timer falls due without any real waiting.
TEST_F(WindowProcTest, UpdateTimerRunsAtTheFrameTime)
{
    TestApp& app = MakeApp();
    clock_.advance_ms(10);
    bool timerSeen = false;
    platform::Message m;
    // The queue is drained completely, since messages from creating the window may lie before the
    // timer. Window and timer id are compared as well, so that some other timer cannot satisfy the
    // test.
    while (platform::peek_message(m)) {
        if (m.code == msg::Timer && m.window == app.mainWindow && m.wparam == Lumo::kUpdateTimerId)
            timerSeen = true;
    }
    EXPECT_TRUE(timerSeen);
}

// --- Display start results -------------------------------------------------------------------------

TEST_F(WindowProcTest, ColourDepthUnfitForAWindowForcesFullScreen)
{
    app_ = std::make_unique<TestApp>();
    // The list scripts the results of the coming starts. It holds a single failure, so the second
    // attempt succeeds, and initWindowed shows the order: first as a window, then full screen.
    app_->pendingDisplay->initResults = {Lumo::kDisplayInvalidColorDepth};
    app_->CreateMainWindow();
    TestApp& app = *app_;
    EXPECT_TRUE(app.forcedFullScreen);
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(app.physicallyWindowed);
    EXPECT_TRUE(platform::is_fullscreen(app.mainWindow));
    EXPECT_EQ(app.Display()->initWindowed, (std::vector<bool>{true, false}));

    // A later wish for a window stays a wish for full screen.
    const platform::WindowId window = app.mainWindow;
    // forcedFullScreen outlives the start that set it. The request is turned back into full
    // screen, which is already the current mode, so the window is not even made anew.
    app.SetWindowedMode(true);
    EXPECT_EQ(app.mainWindow, window);
    EXPECT_FALSE(app.windowed);
}

// The counterpart of the forced full screen: either failure sets forcedWindowed, and the second
// start runs in a framed window. The tree must end up with the screen image of the display that
// finally started.
TEST_F(WindowProcTest, FailedFullScreenFallsBackToAWindow)
{
    for (const int failure : {Lumo::kDisplayExclusiveFail, Lumo::kDisplayModeChangeFail}) {
        app_.reset();
        app_ = std::make_unique<TestApp>();
        app_->windowed = false;
        app_->pendingDisplay->initResults = {failure};
        app_->CreateMainWindow();
        EXPECT_TRUE(app_->forcedWindowed) << failure;
        EXPECT_TRUE(app_->windowed);
        EXPECT_TRUE(app_->physicallyWindowed);
        EXPECT_FALSE(platform::is_fullscreen(app_->mainWindow));
        EXPECT_EQ(app_->widgetManager->screenImage, app_->Display()->GetScreenImage());
    }
}

TEST_F(WindowProcTest, FailedRendererFallsBackTo2D)
{
    // Both codes lead to the same fallback while the display is in 3-D. The surface failure is
    // handled differently once the display is already 2-D, as the death test below shows.
    for (const int failure : {Lumo::kDisplay3DFail, Lumo::kDisplaySurfaceFail}) {
        app_.reset();
        app_ = std::make_unique<TestApp>();
        app_->pendingDisplay->is3D = true;
        app_->pendingDisplay->initResults = {failure};
        app_->pendingDisplay->errorString = "3D init error: CreateDevice: D3DERR_NOTAVAILABLE";
        app_->CreateMainWindow();
        FakeDisplay* display = app_->Display();
        EXPECT_FALSE(display->is3D) << failure;
        // The message is read after the successful 2-D start, so that start must not wipe out the
        // reason of the failed 3-D one.
        EXPECT_EQ(app_->Failed3DStart(), "3D init error: CreateDevice: D3DERR_NOTAVAILABLE") << "why 3-D is off";
        EXPECT_FALSE(app_->want3D);
        EXPECT_TRUE(app_->mode3DChanged);
        // One failed start in 3-D and one good start in 2-D. A third call would mean that the
        // fallback was repeated.
        EXPECT_EQ(display->initCalls, 2);
        EXPECT_EQ(app_->widgetManager->screenImage, display->GetScreenImage());
        EXPECT_FALSE(app_->Is3DAccelerated());

        // The window on the 2-D display gets its update timer like any other.
        clock_.advance_ms(static_cast<std::uint64_t>(app_->frameTime));
        // The fallback takes a different path through the start, so the timer is checked again
        // here. Without it the window would stand there but receive no updates.
        bool timerSeen = false;
        platform::Message m;
        while (platform::peek_message(m)) {
            if (m.code == msg::Timer && m.window == app_->mainWindow && m.wparam == Lumo::kUpdateTimerId)
                timerSeen = true;
        }
        EXPECT_TRUE(timerSeen) << failure;
    }
}

using WindowProcDeathTest = WindowProcTest;

// The display is left in its default renderer, so there is no 3-D to give up. The same surface
// failure that is survivable above now ends the process with exit code 1.
TEST_F(WindowProcDeathTest, FailedDisplayEndsTheProgram)
{
    // The threadsafe style starts the test program afresh for the dying part instead of continuing
    // in a plain fork, which matters as soon as other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The application is built inside the statement, so it exists in the dying process and not in
    // the one that checks the result. The expected text is a pattern that may match a part of the
    // error output, so it can stop before the error code.
    EXPECT_EXIT(
        {
            app_ = std::make_unique<TestApp>();
            app_->pendingDisplay->initResults = {Lumo::kDisplaySurfaceFail};
            app_->pendingDisplay->errorString = "CreateSurface Windowed Primary: DDERR_GENERIC";
            app_->CreateMainWindow();
        },
        ::testing::ExitedWithCode(1),
        "FATAL ERROR\nFailed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface Windowed Primary");
}

// An unfit colour depth is normally answered by going to full screen. With forcedWindowed already
// set that way is barred, and no mode is left to try.
TEST_F(WindowProcDeathTest, ColourDepthUnfitForBothModesEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            app_ = std::make_unique<TestApp>();
            app_->forcedWindowed = true;
            app_->pendingDisplay->initResults = {Lumo::kDisplayInvalidColorDepth};
            app_->CreateMainWindow();
        },
        ::testing::ExitedWithCode(1), "Please set your desktop color depth to 16 bit.");
}

// --- Screen modes --------------------------------------------------------------------------------

TEST_F(WindowProcTest, ChangingTheModeMakesANewWindowAndTellsTheSound)
{
    TestApp& app = MakeApp();
    const platform::WindowId framed = app.mainWindow;
    // Framed and full-screen windows are different windows: the old one is destroyed and the
    // display is started again on the new one. Window ids kept from before the change are stale.
    app.SetWindowedMode(false);
    EXPECT_NE(app.mainWindow, framed);
    EXPECT_FALSE(platform::window_exists(framed));
    EXPECT_FALSE(app.windowed);
    EXPECT_TRUE(platform::is_fullscreen(app.mainWindow));
    EXPECT_TRUE(platform::is_window_visible(app.mainWindow));
    EXPECT_EQ(platform::active_window(), app.mainWindow);
    // The sound manager is told exactly once and with the new id. If it were not told, it would go
    // on holding the id of a destroyed window.
    EXPECT_EQ(sound_->ownerWindows, std::vector<platform::WindowId>{app.mainWindow});
    EXPECT_EQ(sound_->ownerWindowed, std::vector<bool>{false});
    EXPECT_EQ(app.Display()->initCalls, 2);

    // The same mode again changes nothing unless forced.
    const platform::WindowId fullScreen = app.mainWindow;
    app.SetWindowedMode(false);
    EXPECT_EQ(app.mainWindow, fullScreen);
    // Reapplying skips the test for an unchanged mode, so a new window and a third display start
    // follow although nothing differs.
    app.ReapplyScreenMode();
    EXPECT_NE(app.mainWindow, fullScreen);
    EXPECT_EQ(app.Display()->initCalls, 3);
}

TEST_F(WindowProcTest, RendererSwitchRestartsTheDisplayOnTheSameWindow)
{
    TestApp& app = MakeApp();
    const platform::WindowId window = app.mainWindow;
    // Since the window stays framed, only the display is started again. The window id survives,
    // unlike in a change between framed and full screen.
    app.ChangeScreenMode(true, true, false);
    EXPECT_EQ(app.mainWindow, window);
    EXPECT_TRUE(app.Is3DAccelerated());
    EXPECT_TRUE(app.mode3DChanged);
    EXPECT_EQ(app.Display()->initCalls, 2);

    EXPECT_EQ(app.Failed3DStart(), "");

    // Switching on fails: back to 2-D at once, and the reason is kept until a start succeeds.
    app.Set3DMode(false, true);
    // 3-D was switched off just before, so that the next call is a real change. The one scripted
    // failure is used up by it, which is why the same request succeeds when it is repeated further
    // down.
    app.Display()->initResults = {Lumo::kDisplay3DFail};
    app.Set3DMode(true, true);
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_FALSE(app.want3D);
    // The last call to the display must have switched 3-D off again. Otherwise the display would
    // stay in 3-D while the application believes it is in 2-D.
    EXPECT_EQ(app.Display()->set3DCalls.back(), false);
    EXPECT_NE(app.Failed3DStart(), "");
    app.Set3DMode(true, true);
    EXPECT_TRUE(app.Is3DAccelerated());
    EXPECT_EQ(app.Failed3DStart(), "");
    app.Set3DMode(false, true);

    // Without a restart only the wish changes.
    const int inits = app.Display()->initCalls;
    // Is3DAccelerated already answers true here although the display has not been started again,
    // so its answer alone does not prove that a start took place.
    app.Set3DMode(true, false);
    EXPECT_TRUE(app.Is3DAccelerated());
    EXPECT_EQ(app.Display()->initCalls, inits);
}

// Asking for the setting that already holds must not recreate anything. A real change recreates
// the display's screen image, and the widget tree has to be handed the new one because it keeps
// its own reference.
TEST_F(WindowProcTest, VideoMemoryScreenReplacesTheTreesScreen)
{
    TestApp& app = MakeApp();
    app.UseVideoMemoryScreen(false);
    EXPECT_TRUE(app.Display()->recreatedWithVideoMemory.empty());
    app.UseVideoMemoryScreen(true);
    EXPECT_EQ(app.Display()->recreatedWithVideoMemory, std::vector<bool>{true});
    EXPECT_EQ(app.widgetManager->screenImage, app.Display()->GetScreenImage());
}

TEST_F(WindowProcTest, HiddenWindowSilencesTheMusic)
{
    TestApp& app = MakeApp();
    platform::show_window(app.mainWindow);
    app.HideMainWindow();
    EXPECT_TRUE(app.windowHidden);
    EXPECT_FALSE(platform::is_window_visible(app.mainWindow));
    // The stored volume itself becomes 0, unlike under a mute, which keeps it. This is the telling
    // check: a new window that is not yet active carries an automatic mute, so the player would
    // hear 0 in any case.
    EXPECT_DOUBLE_EQ(app.musicVolume, 0.0);
    EXPECT_DOUBLE_EQ(music_->volumes.back(), 0.0);
}

// --- Queueing --------------------------------------------------------------------------------------

struct QueueCase {
    // Also used as the name of the generated test, so it must be unique and consist of letters and
    // digits.
    const char* name;
    std::vector<std::uint32_t> sent;
    std::vector<std::uint32_t> queued;
    // The test library finds this function through the argument's type. Without it a failing case
    // would be printed as the raw bytes of the structure.
    friend void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }
};

// WindowProcTest already brings the library's test base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class QueueingTest : public WindowProcTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueingTest, WindowProcedureQueuesInputAndWindowState)
{
    TestApp& app = MakeApp();
    app.deferredMessages.clear();
    // Enable is sent with 1 because 0 would mark the window as disabled and so change the state
    // the other messages meet. All other messages carry 0.
    for (const std::uint32_t code : GetParam().sent)
        send_message(app.mainWindow, code, code == msg::Enable ? 1 : 0, 0);
    EXPECT_EQ(QueuedCodes(app), GetParam().queued);
}

// A timer is dropped only when the newest waiting message is a timer too, so one mouse move
// between two timers keeps both. A display change is dropped while another waits anywhere in the
// queue, and a colour change counts as one. Once a close waits, nothing more is accepted. The
// middle button's double click is not queued, unlike those of the left and right buttons.
INSTANTIATE_TEST_SUITE_P(
    Rules, QueueingTest,
    ::testing::Values(
        QueueCase{"TimersInARowOnce", {msg::Timer, msg::Timer, msg::Timer}, {msg::Timer}},
        QueueCase{"TimersApart", {msg::Timer, msg::MouseMove, msg::Timer}, {msg::Timer, msg::MouseMove, msg::Timer}},
        QueueCase{"OneDisplayChangeWaits",
                  {msg::DisplayChange, msg::SysColorChange, msg::KeyDown, msg::DisplayChange},
                  {msg::DisplayChange, msg::KeyDown}},
        QueueCase{"NothingAfterClose", {msg::KeyDown, msg::Close, msg::KeyUp, msg::Timer, msg::Close},
                  {msg::KeyDown, msg::Close}},
        QueueCase{"InputAndWindowState",
                  {msg::Move, msg::Size, msg::KeyDown, msg::KeyUp, msg::Char, msg::SysKeyDown, msg::SysKeyUp,
                   msg::MouseMove, msg::LButtonDown, msg::LButtonUp, msg::LButtonDblClk, msg::RButtonDown,
                   msg::RButtonUp, msg::RButtonDblClk, msg::MButtonDown, msg::MButtonUp, msg::MouseWheel,
                   msg::ActivateApp},
                  {msg::Move, msg::Size, msg::KeyDown, msg::KeyUp, msg::Char, msg::SysKeyDown, msg::SysKeyUp,
                   msg::MouseMove, msg::LButtonDown, msg::LButtonUp, msg::LButtonDblClk, msg::RButtonDown,
                   msg::RButtonUp, msg::RButtonDblClk, msg::MButtonDown, msg::MButtonUp, msg::MouseWheel,
                   msg::ActivateApp}},
        QueueCase{"AnsweredAtOnce",
                  {msg::MButtonDblClk, msg::Paint, msg::SetCursor, msg::EraseBackground, msg::Enable, msg::QueryOpen,
                   msg::NcLButtonDown, msg::SysChar, msg::Activate, msg::SetFocus, msg::KillFocus},
                  {}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

// While the popup flag is set, the messages are handed to the default handling in the order they
// came, instead of being kept for the loop.
TEST_F(WindowProcTest, NothingIsQueuedWhileASystemBoxIsUp)
{
    TestApp& app = MakeApp();
    app.deferredMessages.clear();
    app.systemPopupActive = true;
    send_message(app.mainWindow, msg::KeyDown, 'A', 0);
    send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
    EXPECT_TRUE(app.deferredMessages.empty());
    EXPECT_EQ(app.defaultProcessed, (std::vector<std::uint32_t>{msg::KeyDown, msg::Timer}));
}

TEST_F(WindowProcTest, ModifierStateAndKeyInterception)
{
    TestApp& app = MakeApp();
    app.deferredMessages.clear();
    // Key, Ctrl and Alt as the interceptor received them. It is asked for key presses of both
    // kinds, the modifiers themselves included, but not for releases: five messages are sent and
    // four calls recorded.
    std::vector<std::tuple<int, bool, bool>> seen;
    app.intercept = [&](int key, bool ctrl, bool alt) {
        seen.emplace_back(key, ctrl, alt);
        return key == 'Q';
    };
    send_message(app.mainWindow, msg::KeyDown, platform::vk::Control, 0);
    send_message(app.mainWindow, msg::SysKeyDown, platform::vk::Menu, 0);
    EXPECT_TRUE(app.ctrlDown);
    EXPECT_TRUE(app.altDown);
    EXPECT_EQ(send_message(app.mainWindow, msg::KeyDown, 'Q', 0), 0);
    // Releasing Ctrl clears its flag while Alt stays down, so 'Q' is seen with both modifiers and
    // 'W' with Alt alone.
    send_message(app.mainWindow, msg::KeyUp, platform::vk::Control, 0);
    send_message(app.mainWindow, msg::KeyDown, 'W', 0);
    EXPECT_FALSE(app.ctrlDown);
    EXPECT_TRUE(app.altDown);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], std::make_tuple(int{'Q'}, true, true));
    EXPECT_EQ(seen[3], std::make_tuple(int{'W'}, false, true));
    // The intercepted key never reaches the queue; the others do.
    EXPECT_EQ(QueuedCodes(app),
              (std::vector<std::uint32_t>{msg::KeyDown, msg::SysKeyDown, msg::KeyUp, msg::KeyDown}));
}

TEST_F(WindowProcTest, AltF4ReachesTheDefaultHandlingAndCloses)
{
    TestApp& app = MakeApp();
    app.deferredMessages.clear();
    send_message(app.mainWindow, msg::SysKeyDown, 'X', 0);
    EXPECT_EQ(QueuedCodes(app), std::vector<std::uint32_t>{msg::SysKeyDown});
    EXPECT_EQ(app.closeRequested, 0);
    // Bit 29 of the parameter says that Alt was held. The key is queued like any other and also
    // goes to the default handling, which answers Alt+F4 with a close message; that close comes
    // back through the window procedure and is queued behind the key.
    send_message(app.mainWindow, msg::SysKeyDown, platform::vk::F4, platform::LParam{1} << 29);
    EXPECT_EQ(QueuedCodes(app), (std::vector<std::uint32_t>{msg::SysKeyDown, msg::SysKeyDown, msg::Close}));
    EXPECT_EQ(app.closeRequested, 1);
    // The close waits for the loop; the window is still there.
    EXPECT_TRUE(platform::window_exists(app.mainWindow));
}

// Each character is tried twice, by asking the function directly and by sending the message. A
// swallowed character must not reach the default handling.
TEST_F(WindowProcTest, SystemCharactersOfAltEnterAndAltRAreSwallowed)
{
    TestApp& app = MakeApp();
    const struct {
        platform::WParam ch;
        bool swallowed;
    } cases[] = {{'\r', true}, {'r', true}, {'R', true}, {'x', false}, {'\n', false}, {'e', false}};
    for (const auto& c : cases) {
        app.defaultProcessed.clear();
        EXPECT_EQ(app.SwallowSysChar(c.ch), c.swallowed) << c.ch;
        send_message(app.mainWindow, msg::SysChar, c.ch, 0);
        EXPECT_EQ(app.defaultProcessed.empty(), c.swallowed) << c.ch;
    }
}

TEST_F(WindowProcTest, PowerAndScreenSaverRequestsWaitForLoading)
{
    TestApp& app = MakeApp();
    const struct {
        // Monitor power depends on completed loading and on the program's permission. The screen
        // saver depends on completed loading and on a framed window. The last row sets one of the
        // low four bits, which the system uses for itself, so they have to be masked off before
        // the command is compared.
        platform::WParam command;
        bool loadingCompleted;
        bool allowPowerSave;
        bool windowedFrame;
        bool allowed;
    } cases[] = {
        {platform::syscommand::MonitorPower, false, true, true, false},
        {platform::syscommand::MonitorPower, true, true, true, true},
        {platform::syscommand::MonitorPower, true, false, true, false},
        {platform::syscommand::ScreenSave, false, true, true, false},
        {platform::syscommand::ScreenSave, true, true, true, true},
        {platform::syscommand::ScreenSave, true, true, false, false},  // never over full screen
        {platform::syscommand::ScreenSave | 0x2, true, true, true, true},
    };
    for (const auto& c : cases) {
        app.loadingCompleted = c.loadingCompleted;
        app.allowMonitorPowerSave = c.allowPowerSave;
        app.physicallyWindowed = c.windowedFrame;
        app.defaultProcessed.clear();
        // The answer is 0 whether the request is granted or refused. The difference shows in
        // whether it was passed on to the default handling.
        EXPECT_EQ(send_message(app.mainWindow, msg::SysCommand, c.command, 0), 0);
        EXPECT_EQ(app.defaultProcessed.size(), c.allowed ? 1u : 0u) << std::hex << c.command;
    }
    // The clock moves on so that this request has a tick of its own, distinct from the requests in
    // the table. The flags are still those of the last row, under which monitor power is allowed.
    clock_.advance_ms(5);
    send_message(app.mainWindow, msg::SysCommand, platform::syscommand::MonitorPower, 0);
    EXPECT_EQ(app.lastMonitorPowerTick, platform::tick_count());
}

// What the window procedure refuses, the window system holds back: the desktop's screen saver
// and the monitor's power saving until loading has completed, the saver over the full-screen
// window (and in a screen-saver run, which is the saver itself), the power saving where the
// program does not allow it. The window system learns of it as the window is made anew and as
// loading completes.
TEST_F(WindowProcTest, TheWindowSystemHoldsBackWhatTheWindowProcedureRefuses)
{
    const struct {
        const char* label;
        bool allowPowerSave;
        bool screenSaverRun;
    } cases[] = {
        {"power saving allowed", true, false},
        {"power saving refused", false, false},
        {"screen-saver run", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestApp& app = MakeApp(false);
        // The flags are set before the window exists because the window system is told about them
        // while the window is being made.
        app.allowMonitorPowerSave = c.allowPowerSave;
        app.screenSaverMode = c.screenSaverRun;
        app.CreateMainWindow();
        // Compares two independent sources: what the window system was told, and what the window
        // procedure does with the matching request. A failed assertion in here leaves the lambda,
        // not the whole test.
        const auto expectAllowed = [&](bool saver, bool powerSave) {
            const std::optional<platform::IdleActions> allowed = platform::headless::allowed_idle_actions();
            ASSERT_TRUE(allowed.has_value());
            EXPECT_EQ(allowed->screen_saver, saver);
            EXPECT_EQ(allowed->monitor_power_save, powerSave);
            // The window procedure answers the desktop's requests alike.
            for (const auto& [command, expected] : {std::pair{platform::syscommand::ScreenSave, saver},
                                                    std::pair{platform::syscommand::MonitorPower, powerSave}}) {
                app.defaultProcessed.clear();
                send_message(app.mainWindow, msg::SysCommand, command, 0);
                EXPECT_EQ(!app.defaultProcessed.empty(), expected) << std::hex << command;
            }
        };

        // Until loading completes both are refused, whatever the case's flags say, and making the
        // window anew must not loosen that.
        expectAllowed(false, false);
        app.SetWindowedMode(false);
        expectAllowed(false, false);
        app.SetWindowedMode(true);
        expectAllowed(false, false);

        // Loading completes with the loop's next update.
        app.loadingThreadDone = true;
        app.ResetFrameTiming();
        clock_.advance_ms(10);
        // The loop is bounded, so if loading never completes the assertion below fails instead of
        // the test hanging.
        for (int i = 0; i < 10 && app.loadingFinished == 0; ++i)
            app.UpdateStep(nullptr);
        ASSERT_EQ(app.loadingFinished, 1);
        // In the screen-saver run the saver stays refused even in a framed window, while power
        // saving still follows the program's flag.
        expectAllowed(!c.screenSaverRun, c.allowPowerSave);

        app.SetWindowedMode(false);
        // Going to full screen takes back the saver alone; power saving does not depend on the
        // kind of window. Returning to a frame restores the earlier answer.
        expectAllowed(false, c.allowPowerSave);
        app.SetWindowedMode(true);
        expectAllowed(!c.screenSaverRun, c.allowPowerSave);
    }
}

TEST_F(WindowProcTest, ImmediateAnswers)
{
    TestApp& app = MakeApp();
    // These answers carry meaning: 1 says that the background needs no further erasing, that the
    // cursor has been dealt with, and that a minimised window may be restored.
    EXPECT_EQ(send_message(app.mainWindow, msg::EraseBackground), 1);
    EXPECT_EQ(send_message(app.mainWindow, msg::SetCursor), 1);
    EXPECT_EQ(send_message(app.mainWindow, msg::QueryOpen), 1);
    send_message(app.mainWindow, msg::Enable, 0);
    EXPECT_TRUE(app.windowDisabled);
    EXPECT_FALSE(app.IsMainWindowEnabled());
    EXPECT_EQ(send_message(app.mainWindow, msg::QueryOpen), 0);  // stays minimised
    send_message(app.mainWindow, msg::Enable, 1);
    EXPECT_TRUE(app.IsMainWindowEnabled());

    // A caption drag is not caught up afterwards.
    app.timeAccumulator = 150;
    // Both values have to be reset. With the accumulator alone, the time spent dragging would
    // still be counted from the old check and be caught up in a burst of updates.
    send_message(app.mainWindow, msg::NcLButtonDown);
    EXPECT_EQ(app.timeAccumulator, 0);
    EXPECT_EQ(app.lastTimeCheck, platform::tick_count());

    send_message(app.mainWindow, msg::EndSession, 1);
    EXPECT_TRUE(app.shutdown);
}

TEST_F(WindowProcTest, PaintPresentsOnlyWhileRunning)
{
    // Painting passes three gates in turn: the application is initialised, it is running, and its
    // window is not hidden. Each step changes one flag, so a failing check points to its gate.
    TestApp& app = MakeApp();
    FakeDisplay* display = app.Display();
    send_message(app.mainWindow, msg::Paint);
    EXPECT_EQ(display->redrawCalls, 0);  // not initialised yet
    app.initialized = true;
    EXPECT_EQ(send_message(app.mainWindow, msg::Paint), 0);
    EXPECT_EQ(display->redrawCalls, 0);  // not running
    app.running = true;
    send_message(app.mainWindow, msg::Paint);
    EXPECT_EQ(display->redrawCalls, 1);
    app.windowHidden = true;
    send_message(app.mainWindow, msg::Paint);
    EXPECT_EQ(display->redrawCalls, 1);
}

TEST_F(WindowProcTest, ActivationIsNotedAtOnceForTheMainWindowOnly)
{
    TestApp& app = MakeApp();
    // This second window shares the application and the window procedure with the main one, so its
    // id is all that tells the two apart.
    app.invisibleWindow = platform::create_window(platform::WindowDesc{});
    platform::set_window_user_data(app.invisibleWindow, &app);
    platform::set_window_proc(app.invisibleWindow, &Lumo::LumoAppBase::LumoWindowProc);
    app.active = false;
    send_message(app.invisibleWindow, msg::ActivateApp, 1);
    EXPECT_FALSE(app.active);
    send_message(app.mainWindow, msg::ActivateApp, 1);
    EXPECT_TRUE(app.active);
    // While a demo plays, a deactivation leaves the active flag as it was.
    app.playingDemo = true;
    send_message(app.mainWindow, msg::ActivateApp, 0);
    EXPECT_TRUE(app.active);
    // All three messages are queued, including the two that left the flag unchanged: noting the
    // activation and queueing the message are independent of each other.
    EXPECT_EQ(QueuedCodes(app).size(), 3u);
}

TEST_F(WindowProcTest, SecondInstanceRequestRestoresTheWindow)
{
    TestApp& app = MakeApp();
    app.activationMessage = msg::User + 7;
    platform::show_window(app.mainWindow);
    platform::minimize_window(app.mainWindow);
    ASSERT_TRUE(platform::is_window_minimized(app.mainWindow));
    // A first parameter other than 0 is answered but has no effect. With 0 the window is restored
    // and made active.
    EXPECT_EQ(send_message(app.mainWindow, app.activationMessage, 1, 0), 0);
    EXPECT_TRUE(platform::is_window_minimized(app.mainWindow));
    EXPECT_EQ(send_message(app.mainWindow, app.activationMessage, 0, 0), 0);
    EXPECT_FALSE(platform::is_window_minimized(app.mainWindow));
    EXPECT_EQ(platform::active_window(), app.mainWindow);
}

TEST_F(WindowProcTest, DestroyedWindowIsReportedToTheDebugger)
{
    std::string output;
    // The sink goes in before the application is made, so stray output from creating the first
    // window would show up in the comparison too.
    platform::set_debug_output_sink([&](std::string_view text) { output += text; });
    TestApp& app = MakeApp();
    const platform::WindowId window = app.mainWindow;
    app.SetWindowedMode(false);
    // The sink refers to a local string, so it is taken out before that string goes. It also keeps
    // the later destruction of the second window out of the text.
    platform::set_debug_output_sink({});
    EXPECT_EQ(output, "DESTROYED HWND: " + std::to_string(window) + "\r\n");
}

// --- Focus -----------------------------------------------------------------------------------------

TEST_F(WindowProcTest, FocusFollowsActivationAndMinimising)
{
    TestApp& app = MakeApp(false);
    app.active = true;
    app.minimized = false;
    app.hasFocus = true;
    // The counters are running totals over all rows. Focus needs both an active application and a
    // window that is not minimised, so the third row, active but minimised, still has none. The
    // fourth gains it once and lifts the automatic mute; rows without a change must not count
    // again.
    const struct {
        bool active;
        bool minimized;
        bool focus;
        int gained;
        int lost;
        int autoMutes;
    } steps[] = {
        {false, false, false, 0, 1, 1},
        {false, true, false, 0, 1, 1},  // no change: still unfocused
        {true, true, false, 0, 1, 1},
        {true, false, true, 1, 1, 0},
        {true, false, true, 1, 1, 0},
    };
    for (const auto& s : steps) {
        app.active = s.active;
        app.minimized = s.minimized;
        app.UpdateFocusState();
        EXPECT_EQ(app.hasFocus, s.focus);
        EXPECT_EQ(app.widgetManager->appHasFocus, s.focus);
        EXPECT_EQ(app.gotFocus, s.gained);
        EXPECT_EQ(app.lostFocus, s.lost);
        EXPECT_EQ(app.autoMuteCount, s.autoMutes);
        EXPECT_EQ(app.muteCount, s.autoMutes);
    }
    // With the option off, the focus is lost without a mute, so the count stays at 0.
    app.muteOnFocusLoss = false;
    app.active = false;
    app.UpdateFocusState();
    EXPECT_EQ(app.muteCount, 0);
}

TEST_F(WindowProcTest, LosingFocusLetsGoOfTheMouse)
{
    TestApp& app = MakeApp();
    ProbeWidget widget(0, 0, 100, 100);
    app.widgetManager->AddChild(&widget);
    app.active = true;
    app.UpdateFocusState();
    ASSERT_TRUE(app.hasFocus);
    platform::set_mouse_capture(app.mainWindow);
    // The press makes the widget the pressed one. Losing the focus has to end that press, because
    // the real release may go to another program and never arrive here.
    app.widgetManager->OnMouseDown(10, 10, 1);
    ASSERT_EQ(app.widgetManager->pressedWidget, &widget);
    app.active = false;
    app.UpdateFocusState();
    EXPECT_EQ(platform::mouse_capture(), 0u);
    EXPECT_EQ(app.widgetManager->pressedWidget, nullptr);
    // The widget gets exactly one release with the count of its press, so it is not left in its
    // pressed state.
    ASSERT_EQ(widget.ups.size(), 1u);
    EXPECT_EQ(widget.ups[0].count, 1);
    // The widget is a local object while the tree belongs to the application, which outlives this
    // test body, so it must be taken out before it is destroyed.
    app.widgetManager->RemoveChild(&widget);
}

TEST_F(WindowProcTest, NewWindowTakesTheActiveStateOfTheSystem)
{
    TestApp& app = MakeApp();
    // The new window is not shown yet, so it is not the active one.
    EXPECT_FALSE(app.active);
    EXPECT_FALSE(app.hasFocus);
    EXPECT_EQ(app.lostFocus, 1);
    EXPECT_EQ(app.autoMuteCount, 1);

    // Minimised as the size message leaves it: a new window comes up restored, and the
    // minimising mute is undone.
    app.minimized = true;
    // This raises the automatic mutes from 1 to 2, one for the missing focus and one for being
    // minimised. The new window takes back the second, so 1 remains until it is activated.
    app.Mute(true);
    app.SetWindowedMode(false);
    EXPECT_FALSE(app.minimized);
    EXPECT_EQ(app.autoMuteCount, 1);

    // The shown window became the active one; its activation comes through the queue.
    Pump();
    // Pump brings the system's messages to the window procedure, which queues the activation; this
    // call then works through that queue. After both steps the focus is gained and the last
    // automatic mute is lifted.
    app.HandleQueuedMessages(false);
    EXPECT_TRUE(app.active);
    EXPECT_TRUE(app.hasFocus);
    EXPECT_EQ(app.gotFocus, 1);
    EXPECT_EQ(app.muteCount, 0);
    EXPECT_EQ(app.autoMuteCount, 0);
}

}  // namespace
}  // namespace apptest
