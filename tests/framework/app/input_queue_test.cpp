// The input queue: keys, characters, the mouse with its capture and wheel, the window-state
// messages, the framework's own keys (Alt+Enter, Ctrl+Alt+D), the timer's mouse-presence and
// web-page checks, and closing. Input is made by the headless window system from raw events,
// so it passes the same translation as real input.
#include <gtest/gtest.h>

#include <vector>

#include "app_test_support.h"
#include "platform/headless/headless_control.h"
#include "platform/virtual_keys.h"

namespace apptest {
namespace {

namespace msg = platform::msg;
using platform::Modifiers;
using platform::MouseButton;
using platform::RawKey;
using platform::RawMouseButton;
using platform::RawMouseMove;

// Drives an application's input queue through a headless window and checks what a probe widget
// recorded and which application flags changed. Input() injects a raw event and pumps it to the
// window procedure, which queues it; HandleQueuedMessages then hands it to the widget tree. Tests
// that call send_message skip the translation and pumping, so they need just the last step.
// MakeRunningApp must come first in such tests, because the helpers use app_ and the widget it
// creates. Timing comes from the manual clock, which stands still unless a test advances it.
class InputQueueTest : public AppFixture {
protected:
    // A shown, active application with a focused probe widget at (100, 100) of 200 x 100.
    TestApp& MakeRunningApp()
    {
        TestApp& app = MakeApp();
        platform::show_window(app.mainWindow);
        Pump();
        // Empties the queue of whatever showing the window produced, before the widget exists, so
        // that a test begins with clean records.
        app.HandleQueuedMessages(false);
        // Set by hand because no main loop runs here. The timer tests depend on it: timer messages
        // are ignored while it is false.
        app.running = true;
        widget_ = std::make_unique<ProbeWidget>(100, 100, 200, 100);
        // The tree receives a plain pointer and widget_ remains the owner, so the widget must
        // outlive its use by the tree.
        app.widgetManager->AddChild(widget_.get());
        app.widgetManager->SetFocus(widget_.get());
        return app;
    }

    void TearDown() override
    {
        // The widget was created after the application, so it is released before the base class
        // tears the rest down.
        widget_.reset();
        AppFixture::TearDown();
    }

    // The event goes through the window system, the window procedure and the queue.
    void Input(const platform::RawEvent& event)
    {
        // A failing ASSERT leaves this helper but not the test that called it, so later checks in
        // that test still run and may fail as a consequence.
        ASSERT_TRUE(platform::headless::inject(app_->mainWindow, event));
        Pump();
        // With false the call takes everything queued, so on return the effects of the event are
        // visible to the test.
        app_->HandleQueuedMessages(false);
    }

    // The modifier state travels with each event and nothing here remembers it between calls. A
    // test must therefore pass flags that match the keys it has pressed so far; the second flag
    // goes with Ctrl and the third with Alt.
    void Key(std::uint8_t key, bool down, Modifiers mods = {}) { Input(RawKey{key, down, mods}); }
    void Button(MouseButton button, bool down, int x, int y)
    {
        // The point is in the window's client area. A press is reported to the widget relative to
        // its own corner: (110, 120) on the probe at (100, 100) becomes (10, 20).
        Input(RawMouseButton{button, down, platform::Point{x, y}, {}});
    }
    void Click(MouseButton button, int x, int y)
    {
        // Press and release are each taken through the whole queue, so the press has had its full
        // effect before the release is made.
        Button(button, true, x, y);
        Button(button, false, x, y);
    }

    std::unique_ptr<ProbeWidget> widget_;
};

TEST_F(InputQueueTest, KeysAndCharactersReachTheFocusWidget)
{
    TestApp& app = MakeRunningApp();
    // An odd value set by hand shows where the time of the last input comes from: it is copied
    // from the last timer tick, not read from the clock, so the check below expects 4242.
    app.lastTimerTick = 4242;
    Key('A', true);
    // Characters come from text events and not from key presses, which is why the widget records
    // 'A' as a key and 'a' as a character.
    Input(platform::RawText{"a", {}});
    Key('A', false);
    EXPECT_EQ(widget_->keysDown, std::vector<int>{'A'});
    EXPECT_EQ(widget_->keysUp, std::vector<int>{'A'});
    EXPECT_EQ(widget_->chars, std::vector<wchar_t>{L'a'});
    EXPECT_EQ(app.lastUserInputTick, 4242u);

    // A character beyond Latin-1 arrives as its 16-bit unit.
    Input(platform::RawText{"\xE2\x82\xAC", {}});
    // The three bytes are UTF-8: 0x2000 from the first, 0x0080 from the second and 0x002C from the
    // third add up to 0x20AC, which fits one 16-bit unit.
    EXPECT_EQ(widget_->chars.back(), static_cast<wchar_t>(0x20AC));
}

TEST_F(InputQueueTest, KeyCodesOutsideTheKeyTableAreDropped)
{
    TestApp& app = MakeRunningApp();
    for (const platform::WParam key : {platform::WParam{254}, platform::WParam{255}, platform::WParam{300},
                                       platform::WParam{0xFFFF}}) {
        // Sent as ready-made messages because Key() takes an 8-bit code and would turn 300 into
        // 44. The highest code accepted is 254; 255 is already outside.
        platform::send_message(app.mainWindow, msg::KeyDown, key, 0);
        platform::send_message(app.mainWindow, msg::KeyUp, key, 0);
    }
    app.HandleQueuedMessages(false);
    EXPECT_EQ(widget_->keysDown, std::vector<int>{254});
    EXPECT_EQ(widget_->keysUp, std::vector<int>{254});
    // A dropped key is still removed from the queue, so it cannot come up again at the next look.
    EXPECT_TRUE(app.deferredMessages.empty());
}

TEST_F(InputQueueTest, AltEnterSwitchesTheScreenModeAndForgetsTheKeys)
{
    TestApp& app = MakeRunningApp();
    // Switching the mode replaces the main window, so the old id is kept for comparison and
    // app.mainWindow must be read afresh afterwards.
    const platform::WindowId framed = app.mainWindow;
    Key(platform::vk::Menu, true, Modifiers{false, false, true});
    Key(platform::vk::Return, true, Modifiers{false, false, true});
    EXPECT_FALSE(app.windowed);
    EXPECT_NE(app.mainWindow, framed);
    EXPECT_TRUE(platform::is_fullscreen(app.mainWindow));
    // No release of Alt was injected, so the switch itself must clear the held state. Otherwise
    // Alt would count as held in the new window.
    EXPECT_FALSE(app.widgetManager->keysHeld[platform::vk::Menu]);
    EXPECT_FALSE(app.altDown);
    // Alt reaches the widget as an ordinary key, while the Enter that completes the combination is
    // consumed by the switch.
    EXPECT_EQ(widget_->keysDown, std::vector<int>{platform::vk::Menu});

    // And back.
    Key(platform::vk::Menu, true, Modifiers{false, false, true});
    Key(platform::vk::Return, true, Modifiers{false, false, true});
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(app.physicallyWindowed);
}

TEST_F(InputQueueTest, AltEnterIsAnOrdinaryKeyWhileTheModeIsForced)
{
    for (const bool forcedFullScreen : {true, false}) {
        TestApp& app = MakeRunningApp();
        app.forcedFullScreen = forcedFullScreen;
        app.forcedWindowed = !forcedFullScreen;
        const platform::WindowId window = app.mainWindow;
        Key(platform::vk::Menu, true, Modifiers{false, false, true});
        Key(platform::vk::Return, true, Modifiers{false, false, true});
        EXPECT_EQ(app.mainWindow, window);
        // True in both passes, even with full screen forced: the window was created framed before
        // the flag was set, and the flag merely blocks the switch.
        EXPECT_TRUE(app.windowed);
        EXPECT_EQ(widget_->keysDown, (std::vector<int>{platform::vk::Menu, platform::vk::Return}));
        EXPECT_TRUE(app.widgetManager->keysHeld[platform::vk::Menu]);
        // MakeRunningApp makes the next application before it replaces widget_, so without this
        // the old widget would still exist while that happens.
        widget_.reset();
    }
}

TEST_F(InputQueueTest, CtrlAltDTogglesTheDeveloperKeys)
{
    TestApp& app = MakeRunningApp();
    const Modifiers ctrlAlt{false, true, true};
    Key(platform::vk::Control, true, Modifiers{false, true, false});
    Key(platform::vk::Menu, true, ctrlAlt);
    Key('D', true, ctrlAlt);
    // The toggle comes before the developer handler is asked. The press that switches the keys on
    // therefore already reaches the handler, and the press that switches them off does not, so
    // debugKeys still holds one entry after the second D.
    EXPECT_TRUE(app.debugKeysEnabled);
    // The developer handler saw the key and did not take it: the tree gets it too.
    EXPECT_EQ(app.debugKeys, std::vector<int>{'D'});
    EXPECT_EQ(widget_->keysDown.back(), 'D');

    Key('D', false, ctrlAlt);
    Key('D', true, ctrlAlt);
    EXPECT_FALSE(app.debugKeysEnabled);
    EXPECT_EQ(app.debugKeys.size(), 1u);

    // A plain D does not toggle.
    Key(platform::vk::Menu, false, Modifiers{false, true, false});
    Key(platform::vk::Control, false);
    Key('D', true);
    EXPECT_FALSE(app.debugKeysEnabled);
}

TEST_F(InputQueueTest, DeveloperHandlerMayTakeAKey)
{
    TestApp& app = MakeRunningApp();
    app.debugKeysEnabled = true;
    app.consumeDebugKeys = true;
    Key(platform::vk::F3, true);
    EXPECT_EQ(app.debugKeys, std::vector<int>{platform::vk::F3});
    // A key the handler takes stops there. Once the developer keys are off, the handler is not
    // asked and the same key goes to the focus widget.
    EXPECT_TRUE(widget_->keysDown.empty());
    app.debugKeysEnabled = false;
    Key(platform::vk::F3, true);
    EXPECT_EQ(app.debugKeys.size(), 1u);
    EXPECT_EQ(widget_->keysDown, std::vector<int>{platform::vk::F3});
}

TEST_F(InputQueueTest, ButtonsArriveWithTheirClickCounts)
{
    MakeRunningApp();
    Click(MouseButton::Left, 110, 120);
    Click(MouseButton::Left, 110, 120);  // the second press within the double-click time
    // Moves past the double-click time, so that the next press starts a new count. Without an
    // advance the clock stands still and two presses at one point make a double click.
    clock_.advance_ms(1000);
    Click(MouseButton::Right, 150, 130);
    Click(MouseButton::Right, 150, 130);
    clock_.advance_ms(1000);
    Click(MouseButton::Middle, 101, 101);
    ASSERT_EQ(widget_->downs.size(), 5u);
    // Each row is x, y and count. The count also names the button: 1 and 2 for single and double
    // left, -1 and -2 for right, 3 for middle. The right press at (150, 130) is (50, 30) on the
    // probe.
    const int expected[][3] = {{10, 20, 1}, {10, 20, 2}, {50, 30, -1}, {50, 30, -2}, {1, 1, 3}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(widget_->downs[i].x, expected[i][0]) << i;
        EXPECT_EQ(widget_->downs[i].y, expected[i][1]) << i;
        EXPECT_EQ(widget_->downs[i].count, expected[i][2]) << i;
    }
    ASSERT_EQ(widget_->ups.size(), 5u);
    // A release carries the single-click count of its button even after a double click: the second
    // left release gives 1, not 2, and the second right one gives -1, not -2.
    EXPECT_EQ(widget_->ups[1].count, 1);
    EXPECT_EQ(widget_->ups[3].count, -1);
    EXPECT_EQ(widget_->ups[4].count, 3);
}

TEST_F(InputQueueTest, ReleasePointIsThePointLessThePositionInTheParent)
{
    TestApp& app = MakeRunningApp();
    ProbeWidget panel(300, 200, 200, 200, Lumo::Color(0, 0, 200));
    ProbeWidget child(10, 20, 50, 50);
    panel.AddChild(&child);
    app.widgetManager->AddChild(&panel);
    Button(MouseButton::Left, true, 315, 230);
    Button(MouseButton::Left, false, 320, 240);
    ASSERT_EQ(child.downs.size(), 1u);
    // A press is relative to the child's place on the screen image: 315 - 300 - 10 = 5 across and
    // 230 - 200 - 20 = 10 down.
    EXPECT_EQ(child.downs[0].x, 5);
    EXPECT_EQ(child.downs[0].y, 10);
    ASSERT_EQ(child.ups.size(), 1u);
    // A release has just the child's own offset within the panel taken off, not the panel's
    // position, so x is 310 and y is 220. Press and release points of one click are thus not
    // directly comparable in a nested widget.
    EXPECT_EQ(child.ups[0].x, 320 - 10);
    EXPECT_EQ(child.ups[0].y, 240 - 20);
    // Both widgets live on the stack, so they must be out of the tree before this function
    // returns.
    app.widgetManager->RemoveChild(&panel);
    panel.RemoveChild(&child);
}

TEST_F(InputQueueTest, MouseStaysCapturedUntilTheLastButtonIsReleased)
{
    const struct {
        // Buttons with true for down and false for up, in order. Releasing the button that began
        // the capture is not enough: after left down, right down, left up, the right button still
        // holds it.
        std::vector<std::pair<MouseButton, bool>> presses;
        bool capturedAfter;
    } cases[] = {
        {{{MouseButton::Left, true}}, true},
        {{{MouseButton::Left, true}, {MouseButton::Left, false}}, false},
        {{{MouseButton::Left, true}, {MouseButton::Right, true}, {MouseButton::Left, false}}, true},
        {{{MouseButton::Left, true}, {MouseButton::Right, true}, {MouseButton::Left, false},
          {MouseButton::Right, false}},
         false},
        {{{MouseButton::Middle, true}, {MouseButton::Right, true}, {MouseButton::Middle, false}}, true},
        {{{MouseButton::Right, true}, {MouseButton::Middle, true}, {MouseButton::Middle, false},
          {MouseButton::Right, false}},
         false},
    };
    // Each case gets an application of its own, so buttons left pressed by one case do not count
    // in the next.
    for (const auto& c : cases) {
        TestApp& app = MakeRunningApp();
        for (const auto& [button, down] : c.presses)
            Button(button, down, 150, 150);
        EXPECT_EQ(platform::mouse_capture() == app.mainWindow, c.capturedAfter) << c.presses.size();
        widget_.reset();
    }
}

TEST_F(InputQueueTest, WheelStepsGoToTheFocusWidget)
{
    MakeRunningApp();
    const struct {
        int delta;
        // Steps are the delta divided by 120, cut to a signed 8-bit value: 15240 gives 127, while
        // 15360 gives 128, which wraps to -128. A delta of 60 is less than a step but still
        // arrives, as 0.
        int steps;
    } cases[] = {{120, 1}, {240, 2}, {-120, -1}, {-360, -3}, {60, 0}, {15240, 127}, {15360, -128}};
    // The point (5, 5) is not on the probe, which starts at (100, 100), so the wheel follows the
    // focus and not the cursor.
    for (const auto& c : cases)
        Input(platform::RawMouseWheel{c.delta, platform::Point{5, 5}, {}});
    std::vector<int> expected;
    for (const auto& c : cases)
        expected.push_back(c.steps);
    EXPECT_EQ(widget_->wheel, expected);
}

TEST_F(InputQueueTest, MinimisingMutesAndRestoringUnmutes)
{
    TestApp& app = MakeRunningApp();
    ASSERT_TRUE(app.hasFocus);
    ASSERT_EQ(app.muteCount, 0);
    platform::minimize_window(app.mainWindow);
    Pump();
    app.HandleQueuedMessages(false);
    EXPECT_TRUE(app.minimized);
    EXPECT_FALSE(app.hasFocus);
    EXPECT_TRUE(app.IsMuted());
    // muteCount includes the automatic mutes and autoMuteCount holds those alone, so equal values
    // mean that nobody else has muted.
    EXPECT_EQ(app.muteCount, app.autoMuteCount);

    // Cleared so that the check after restoring proves that coming back marks the widget for
    // drawing again.
    widget_->dirty = false;
    platform::restore_window(app.mainWindow);
    platform::activate_window(app.mainWindow);
    Pump();
    app.HandleQueuedMessages(false);
    EXPECT_FALSE(app.minimized);
    EXPECT_TRUE(app.hasFocus);
    EXPECT_EQ(app.muteCount, 0);
    EXPECT_EQ(app.autoMuteCount, 0);
    EXPECT_TRUE(widget_->dirty);

    // A mute of the user's own survives the round trip.
    app.Mute(false);
    platform::minimize_window(app.mainWindow);
    Pump();
    app.HandleQueuedMessages(false);
    platform::restore_window(app.mainWindow);
    platform::activate_window(app.mainWindow);
    Pump();
    app.HandleQueuedMessages(false);
    // Coming back takes off just the automatic share, so the one mute made before minimising is
    // left.
    EXPECT_EQ(app.muteCount, 1);
    EXPECT_EQ(app.autoMuteCount, 0);
}

TEST_F(InputQueueTest, MaximisingMeansFullScreen)
{
    TestApp& app = MakeRunningApp();
    Input(platform::RawShowState{platform::ShowState::Maximized});
    EXPECT_FALSE(app.windowed);
    EXPECT_TRUE(platform::is_fullscreen(app.mainWindow));
}

TEST_F(InputQueueTest, MovingTheWindowRemembersItsPosition)
{
    TestApp& app = MakeRunningApp();
    Input(platform::RawMove{platform::Point{304, 224}});
    // The position kept is the reported point less 4 across and 24 down, so (304, 224) is
    // remembered as (300, 200).
    EXPECT_EQ(app.preferredX, 300);
    EXPECT_EQ(app.preferredY, 200);

    // Not in full screen.
    app.windowed = false;
    // The flag alone was changed and the window is still framed, so it is the flag that stops the
    // update; otherwise preferredX would now be 500.
    Input(platform::RawMove{platform::Point{504, 424}});
    EXPECT_EQ(app.preferredX, 300);
}

TEST_F(InputQueueTest, DisplayChangeTellsEveryWidgetAndRedrawsAll)
{
    TestApp& app = MakeRunningApp();
    widget_->dirty = false;
    // A display change belongs to the desktop and not to one window, hence the window id 0 instead
    // of Input(). The application still gets it through its own window.
    ASSERT_TRUE(platform::headless::inject(0, platform::RawDisplayChange{16, platform::Size{800, 600}}));
    Pump();
    app.HandleQueuedMessages(false);
    EXPECT_EQ(widget_->colorChanges, 1);
    EXPECT_TRUE(widget_->dirty);
}

TEST_F(InputQueueTest, OneMessageAtATimeWhenAskedForOne)
{
    TestApp& app = MakeRunningApp();
    for (const char key : {'X', 'Y', 'Z'})
        platform::send_message(app.mainWindow, msg::KeyDown, static_cast<platform::WParam>(key), 0);
    // The result tells whether messages are left: true after X and after Y, false once Z has been
    // taken. An empty queue gives false as well.
    EXPECT_TRUE(app.HandleQueuedMessages(true));
    EXPECT_EQ(widget_->keysDown, std::vector<int>{'X'});
    EXPECT_TRUE(app.HandleQueuedMessages(true));
    EXPECT_FALSE(app.HandleQueuedMessages(true));
    EXPECT_EQ(widget_->keysDown, (std::vector<int>{'X', 'Y', 'Z'}));
    EXPECT_FALSE(app.HandleQueuedMessages(false));
}

TEST_F(InputQueueTest, PressesThroughTheNextUpdateAreDroppedAndReleasesGoOn)
{
    TestApp& app = MakeRunningApp();
    // From here presses are discarded until an update has run and the input has been looked at
    // once more. Releases still pass, so a button or key held at this moment can be let go.
    app.DropPressesThroughNextUpdate();
    // No update since: presses go unhandled, releases arrive, nothing stays held.
    Click(MouseButton::Left, 150, 150);
    Key('A', true);
    Input(platform::RawText{"a", {}});
    Key('A', false);
    EXPECT_TRUE(widget_->downs.empty());
    EXPECT_TRUE(widget_->keysDown.empty());
    EXPECT_TRUE(widget_->chars.empty());
    EXPECT_EQ(widget_->keysUp, std::vector<int>{'A'});
    EXPECT_FALSE(app.widgetManager->IsLeftButtonDown());

    // An update has run (its frame shows the new screen): the press waiting at the next look at
    // the input came before the player saw it and goes too; after that, presses are handled again.
    platform::send_message(app.mainWindow, msg::KeyDown, static_cast<platform::WParam>('B'), 0);
    // Stands in for an update that has run. The state is then set to pumping, so that the
    // following step looks at the queue, where B is waiting, instead of starting an update.
    ++app.updateCount;
    app.updateState = Lumo::kUpdateStatePump;
    app.UpdateStep(nullptr);
    EXPECT_TRUE(widget_->keysDown.empty());
    Key('C', true);
    Click(MouseButton::Left, 150, 150);
    EXPECT_EQ(widget_->keysDown, std::vector<int>{'C'});
    EXPECT_EQ(widget_->downs.size(), 1u);
}

TEST_F(InputQueueTest, CloseEndsTheProgram)
{
    const struct {
        bool invisible;
        bool playback;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        TestApp& app = MakeRunningApp();
        app.playingDemo = c.playback;
        platform::WindowId target = app.mainWindow;
        if (c.invisible) {
            app.invisibleWindow = platform::create_window(platform::WindowDesc{});
            // The window procedure is shared between windows, and the user data ties this window
            // to the application, so its messages end up in the same queue.
            platform::set_window_user_data(app.invisibleWindow, &app);
            platform::set_window_proc(app.invisibleWindow, &Lumo::LumoAppBase::LumoWindowProc);
            target = app.invisibleWindow;
        }
        // Queued ahead of the close, so it is handled while the program is still open. In playback
        // it is discarded, yet the close behind it still takes effect.
        platform::send_message(target, msg::KeyDown, 'K', 0);
        platform::send_message(target, msg::Close);
        app.HandleQueuedMessages(false);
        EXPECT_TRUE(app.shutdown);
        // Expected in all three cases, so closing ends the demo state even when nothing is being
        // played back.
        EXPECT_TRUE(app.demoEnded);
        EXPECT_FALSE(platform::is_window_visible(app.mainWindow));
        // Played-back programs ignore real input.
        EXPECT_EQ(widget_->keysDown.size(), c.playback ? 0u : 1u);
        widget_.reset();
    }
}

TEST_F(InputQueueTest, CloseOfAnotherWindowDoesNotEndTheProgram)
{
    TestApp& app = MakeRunningApp();
    const platform::WindowId other = platform::create_window(platform::WindowDesc{});
    platform::set_window_user_data(other, &app);
    platform::set_window_proc(other, &Lumo::LumoAppBase::LumoWindowProc);
    platform::send_message(other, msg::Close);
    app.HandleQueuedMessages(false);
    // The window shares the procedure and the application, but it is neither the main nor the
    // invisible window, so its close is ignored.
    EXPECT_FALSE(app.shutdown);
    // Detached before it is destroyed, so that messages sent during destruction are no longer tied
    // to the application.
    platform::set_window_user_data(other, nullptr);
    platform::destroy_window(other);
}

TEST_F(InputQueueTest, LosingTheFocusToTheBrowserCountsAsOpened)
{
    TestApp& app = MakeRunningApp();
    app.urlPending = true;
    app.pendingUrl = "https://example.org/";
    app.shutdownAfterUrl = true;
    // A window without the application's procedure plays the browser: showing it takes the
    // activation away from the main window.
    const platform::WindowId other = platform::create_window(platform::WindowDesc{});
    platform::show_window(other);
    Pump();
    app.HandleQueuedMessages(false);
    EXPECT_FALSE(app.active);
    EXPECT_EQ(app.openedUrls, std::vector<std::string>{"https://example.org/"});
    EXPECT_FALSE(app.urlPending);
    // shutdownAfterUrl was set, so the program ends as soon as the page counts as opened.
    EXPECT_TRUE(app.shutdown);
}

TEST_F(InputQueueTest, TimerJudgesAPendingWebPage)
{
    const struct {
        bool active;
        std::uint32_t decidedAfterMs;  // time since the page was asked for
        // An inactive program takes the page as opened at the first tick past 8000 ms. One that is
        // still active waits longer and reports a failure at the first tick past 12000 ms. With
        // ticks 10 ms apart that makes 8010 and 12010.
        bool opened;
    } cases[] = {{false, 8010, true}, {true, 12010, false}};
    for (const auto& c : cases) {
        TestApp& app = MakeRunningApp();
        app.urlPending = true;
        app.pendingUrl = "https://example.org/x";
        app.urlOpenTick = platform::tick_count();
        std::uint32_t decidedAt = 0;
        for (std::uint32_t elapsed = 10; elapsed <= 13000 && decidedAt == 0; elapsed += 10) {
            clock_.advance_ms(10);
            // Set again before each timer message, so that nothing handled in an earlier pass can
            // change which limit applies.
            app.active = c.active;
            platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
            app.HandleQueuedMessages(false);
            if (!app.urlPending)
                decidedAt = elapsed;
        }
        EXPECT_EQ(decidedAt, c.decidedAfterMs);
        EXPECT_EQ(app.openedUrls.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(app.failedUrls.size(), c.opened ? 0u : 1u);
        widget_.reset();
    }
}

TEST_F(InputQueueTest, TimerGapStartsANewRun)
{
    TestApp& app = MakeRunningApp();
    app.lastTimerTick = platform::tick_count();
    clock_.advance_ms(500);
    platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
    app.HandleQueuedMessages(false);
    // Read after the first tick, so that the check below sees the effect of the 501 ms gap alone:
    // the run start moves to the current tick.
    const std::uint32_t runStart = app.timerRunStart;
    clock_.advance_ms(501);
    platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
    app.HandleQueuedMessages(false);
    EXPECT_NE(app.timerRunStart, runStart);
    EXPECT_EQ(app.timerRunStart, platform::tick_count());
    EXPECT_EQ(app.lastTimerTick, platform::tick_count());
}

TEST_F(InputQueueTest, TimerNoticesTheMouseLeavingTheWindow)
{
    TestApp& app = MakeRunningApp();
    Input(RawMouseMove{platform::Point{150, 150}, {}});
    EXPECT_TRUE(app.mouseInWindow);
    EXPECT_EQ(widget_->enters, 1);
    EXPECT_EQ(platform::current_cursor(), platform::system_cursor(platform::SystemCursor::Arrow));

    // Still inside: nothing changes.
    platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
    app.HandleQueuedMessages(false);
    EXPECT_TRUE(app.mouseInWindow);

    // The crossing by itself does not clear mouseInWindow; the next timer message notices that the
    // cursor is gone and tells the widget. The last part of this test shows it, where the flag
    // stays true because timers are ignored.
    Input(platform::RawMouseCrossing{false});
    platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
    app.HandleQueuedMessages(false);
    EXPECT_FALSE(app.mouseInWindow);
    EXPECT_EQ(widget_->leaves, 1);
    EXPECT_FALSE(app.widgetManager->mouseInWindow);

    // Timers are not looked at before the loop runs.
    app.running = false;
    Input(RawMouseMove{platform::Point{150, 150}, {}});
    Input(platform::RawMouseCrossing{false});
    platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
    app.HandleQueuedMessages(false);
    EXPECT_TRUE(app.mouseInWindow);
}

TEST_F(InputQueueTest, TheMouseReachesTheDrawingWherePixelsShowIt)
{
    // The drawing is 640 x 480 on a 1280 x 1024 desktop: as it is in a framed window, and in
    // full screen 1280 x 960 with bars of 32 pixels above and below it.
    struct Hit {
        platform::Point shown;  // in the window's client area on the screen
        platform::Point drawn;
    };
    struct Mode {
        const char* name;
        bool windowed;
        std::vector<Hit> hits;
    };
    // In full screen the drawing is doubled, so a point maps to x / 2 and (y - 32) / 2, rounded
    // down: (1279, 991) gives (639, 479). Points on the bars are held to the nearest edge: for y =
    // 1023 the sum gives 495, which becomes 479.
    const Mode modes[] = {
        {"framed", true, {{{0, 0}, {0, 0}}, {{320, 240}, {320, 240}}, {{639, 479}, {639, 479}}}},
        {"full screen",
         false,
         {{{640, 512}, {320, 240}},
          {{0, 32}, {0, 0}},
          {{1279, 32}, {639, 0}},
          {{0, 991}, {0, 479}},
          {{1279, 991}, {639, 479}},
          {{700, 3}, {350, 0}},          // the bar above: the drawing's top edge
          {{1279, 1023}, {639, 479}}}},  // the bar below, at the screen's corner
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        platform::headless::DesktopSettings desktop;
        desktop.size = {1280, 1024};
        desktop.work_area = {0, 0, 1280, 984};
        ASSERT_TRUE(platform::headless::set_desktop(desktop));
        // Made without a window, so that the mode can be chosen before CreateMainWindow uses it.
        // The desktop is set earlier still, as the window is fitted to it.
        TestApp& app = MakeApp(false);
        app.windowed = mode.windowed;
        app.CreateMainWindow();
        ASSERT_NE(app.mainWindow, 0u);
        EXPECT_EQ(platform::is_fullscreen(app.mainWindow), !mode.windowed);
        platform::show_window(app.mainWindow);
        platform::activate_window(app.mainWindow);
        Pump();
        app.HandleQueuedMessages(false);
        app.running = true;
        // Covers the whole drawing from its origin, so the points the widget records are those of
        // the drawing.
        widget_ = std::make_unique<ProbeWidget>(0, 0, app.width, app.height);
        app.widgetManager->AddChild(widget_.get());

        for (const Hit& hit : mode.hits) {
            clock_.advance_ms(1000);  // no double-clicks
            Click(MouseButton::Left, hit.shown.x, hit.shown.y);
            ASSERT_FALSE(widget_->downs.empty()) << hit.shown.x << "," << hit.shown.y;
            EXPECT_EQ((platform::Point{widget_->downs.back().x, widget_->downs.back().y}), hit.drawn)
                << hit.shown.x << "," << hit.shown.y;
            // Emptied so that the next hit cannot pass on the record of this one.
            widget_->downs.clear();

            // The timer's look at the real cursor finds it in the window where the click was.
            platform::send_message(app.mainWindow, msg::Timer, Lumo::kUpdateTimerId, 0);
            app.HandleQueuedMessages(false);
            EXPECT_TRUE(app.mouseInWindow) << hit.shown.x << "," << hit.shown.y;
            EXPECT_EQ(widget_->leaves, 0) << hit.shown.x << "," << hit.shown.y;
        }
        app.widgetManager->RemoveChild(widget_.get());
        widget_.reset();
        // The application goes before the next pass changes the desktop and makes another.
        app_.reset();
    }
}

TEST_F(InputQueueTest, HiddenWindowIgnoresTheMouse)
{
    TestApp& app = MakeRunningApp();
    // Only the flag is set and the window itself is still shown, so the message arrives as usual.
    // The point (150, 150) lies on the probe, which would record the press if the flag were not
    // checked.
    app.windowHidden = true;
    platform::send_message(app.mainWindow, msg::LButtonDown, platform::mk::LButton, platform::make_lparam(150, 150));
    app.HandleQueuedMessages(false);
    EXPECT_TRUE(widget_->downs.empty());
    EXPECT_FALSE(app.mouseInWindow);
}

}  // namespace
}  // namespace apptest
