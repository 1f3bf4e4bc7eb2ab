// The fixed-step loop: update timing and catch-up, the update state machine, drawing and
// presenting, the loading throttle, the vertical-sync check, deferred deletion by depth,
// display recovery and shutdown requests from other threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "framework/base/PrecisionTimer.h"
#include "platform/debug.h"
#include "platform/headless/headless_control.h"

namespace apptest {
namespace {

class MainLoopTest : public AppFixture {
protected:
    // An application whose display runs without a window, so no platform timer or focus
    // message takes part and the manual clock moves only when the test moves it.
    TestApp& MakeWindowlessApp()
    {
        TestApp& app = MakeApp(false);
        app.display = std::move(app.pendingDisplay);
        EXPECT_EQ(app.display->Init(0, true), Lumo::kDisplayOk);
        app.widgetManager->screenImage = app.display->GetScreenImage();
        app.widgetManager->SetMouseRects(Lumo::Rect(0, 0, app.width, app.height),
                                         Lumo::Rect(0, 0, app.width, app.height));
        return app;
    }

    // Runs update steps until the loop draws; the number of updates before it.
    int UpdatesUntilDraw(TestApp& app, int stepLimit = 10000)
    {
        const int draws = app.drawFrameCalls;
        const int updates = app.updateCount;
        for (int i = 0; i < stepLimit && app.drawFrameCalls == draws; ++i)
            EXPECT_TRUE(app.UpdateStep(nullptr));
        EXPECT_NE(app.drawFrameCalls, draws) << "no draw within the step limit";
        return app.updateCount - updates;
    }

    // Runs update steps until `updates` updates have run (at most 1000 steps); the steps taken.
    static int StepsUntilUpdates(TestApp& app, int updates)
    {
        int steps = 0;
        while (app.updateCount < updates && steps < 1000) {
            app.UpdateStep(nullptr);
            ++steps;
        }
        return steps;
    }

    std::uint32_t Now() { return platform::tick_count(); }

    // Runs the loop until it stops before the desktop's screen saver, whose timeout is a minute
    // and whose idle time starts with the window system: the stop comes after 58 s without input.
    void StopBeforeTheScreenSaver(TestApp& app)
    {
        platform::headless::DesktopSettings desktop;
        desktop.screen_saver_timeout_seconds = 60;
        ASSERT_TRUE(platform::headless::set_desktop(desktop));
        app.ResetFrameTiming();
        clock_.advance_ms(59'000);
        for (int i = 0; i < 100 && !app.screenSaverActive; ++i)
            app.UpdateStep(nullptr);
        ASSERT_TRUE(app.screenSaverActive);
    }
};

struct CatchUpCase {
    double multiplier;
    std::uint32_t elapsedMs;
    bool loadingCompleted;
    std::vector<int> updatesBetweenDraws;
    double remainingMs;
    friend void PrintTo(const CatchUpCase& c, std::ostream* os)
    {
        *os << "x" << c.multiplier << " after " << c.elapsedMs << " ms" << (c.loadingCompleted ? ", loaded" : "");
    }
};

class CatchUpTest : public MainLoopTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, UpdatesFollowTheAccumulatedTime)
{
    const CatchUpCase& c = GetParam();
    TestApp& app = MakeWindowlessApp();
    app.updateMultiplier = c.multiplier;
    app.loadingCompleted = c.loadingCompleted;
    app.hasPendingDraw = false;
    app.ResetFrameTiming();
    clock_.advance_ms(c.elapsedMs);

    std::vector<int> runs;
    for (std::size_t i = 0; i < c.updatesBetweenDraws.size(); ++i)
        runs.push_back(UpdatesUntilDraw(app));
    EXPECT_EQ(runs, c.updatesBetweenDraws);
    EXPECT_DOUBLE_EQ(app.timeAccumulator, c.remainingMs);
    EXPECT_EQ(Now(), static_cast<std::uint32_t>(kStartMs + c.elapsedMs)) << "the loop waited before drawing";
}

// A catch-up run stops for a draw when the ceil(10 * multiplier)-th step in a row comes,
// once loading has completed; before that nothing limits it. The accumulator holds at most
// 200 ms, so a 2-second stall costs at most 20 updates at the normal step.
INSTANTIATE_TEST_SUITE_P(Timing, CatchUpTest,
                         ::testing::Values(CatchUpCase{1.0, 35, false, {3}, 5.0},
                                           CatchUpCase{1.0, 35, true, {3}, 5.0},
                                           CatchUpCase{1.0, 2000, true, {9, 9, 2}, 0.0},
                                           CatchUpCase{1.0, 2000, false, {20}, 0.0},
                                           CatchUpCase{2.0, 35, true, {7}, 0.0},
                                           CatchUpCase{2.0, 2000, true, {19, 19, 2}, 0.0},
                                           CatchUpCase{0.5, 35, true, {1}, 15.0}));

TEST_F(MainLoopTest, HaltedLoopRunsNoUpdateButEmptiesTheDeleteQueue)
{
    const struct {
        double multiplier;
        bool paused;
    } cases[] = {{0.0, false}, {-1.0, false}, {1.0, true}};
    for (const auto& c : cases) {
        TestApp& app = MakeWindowlessApp();
        app.updateMultiplier = c.multiplier;
        app.paused = c.paused;
        app.ResetFrameTiming();
        clock_.advance_ms(100);
        bool destroyed = false;
        auto* widget = new ProbeWidget(0, 0, 4, 4);
        widget->destroyed = &destroyed;
        app.ScheduleDelete(widget);
        app.updateState = Lumo::kUpdateStateFirstStep;
        EXPECT_TRUE(app.ProcessFrame(false));
        EXPECT_EQ(app.updateCount, 0);
        EXPECT_EQ(app.drawFrameCalls, 0);
        EXPECT_TRUE(destroyed);
    }
}


// A halted loop makes no update, yet it keeps taking window messages: a close (or the key
// that resumes a paused demo) still arrives.
TEST_F(MainLoopTest, HaltedLoopKeepsTakingWindowMessages)
{
    const struct {
        double multiplier;
        bool paused;
    } cases[] = {{0.0, false}, {1.0, true}};
    for (const auto& c : cases) {
        TestApp& app = MakeApp();
        Pump();
        app.updateMultiplier = c.multiplier;
        app.paused = c.paused;
        app.ResetFrameTiming();
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(app.UpdateStep(nullptr));
        ASSERT_TRUE(platform::post_message(app.mainWindow, platform::msg::Close));
        for (int i = 0; i < 20 && !app.shutdown; ++i)
            app.UpdateStep(nullptr);
        EXPECT_TRUE(app.shutdown) << "multiplier " << c.multiplier << (c.paused ? ", paused" : "");
        EXPECT_EQ(app.closeRequested, 1);
        EXPECT_EQ(app.updateCount, 0);
        EXPECT_FALSE(app.UpdateStep(nullptr));
    }
}
// A demo fast-forward runs updates back to back, but each pass ends its step: the next step
// takes the window messages (and the demo's due records), so a refused update never stalls
// the loop and a long fast-forward still answers its window once a second.
TEST_F(MainLoopTest, DemoFastForwardStillTakesWindowMessages)
{
    const struct {
        const char* label;
        bool updateRefused;  // the demo waits for its loading-completed record
        int maxUpdates;
    } cases[] = {{"refused update", true, 0}, {"updates running", false, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestApp& app = MakeApp();
        Pump();
        app.playingDemo = true;
        app.fastForwardToEnd = true;
        app.loadingCompleted = true;
        app.demoLoadingDone = !c.updateRefused;
        // Each update takes a millisecond, so a second passes every 1000 updates.
        app.afterUpdate = [&] { clock_.advance_ms(1); };
        app.updateState = Lumo::kUpdateStateFirstStep;
        ASSERT_TRUE(app.UpdateStep(nullptr));
        ASSERT_TRUE(platform::post_message(app.mainWindow, platform::msg::Close));
        for (int i = 0; i < 5 && !app.shutdown; ++i)
            app.UpdateStep(nullptr);
        EXPECT_TRUE(app.shutdown);
        EXPECT_LE(app.updateCount, c.maxUpdates);
    }
}

TEST_F(MainLoopTest, ProcessFrameAsksToWaitOrWaitsUntilTheNextUpdate)
{
    TestApp& app = MakeWindowlessApp();
    app.hasPendingDraw = false;
    app.ResetFrameTiming();
    clock_.advance_ms(3);
    app.updateState = Lumo::kUpdateStateFirstStep;
    EXPECT_FALSE(app.ProcessFrame(false));
    EXPECT_EQ(Now(), static_cast<std::uint32_t>(kStartMs + 3));

    app.updateState = Lumo::kUpdateStateFirstStep;
    const int sleeps = app.sleepCount;
    EXPECT_TRUE(app.ProcessFrame(true));
    EXPECT_EQ(app.sleepCount, sleeps + 1);
    EXPECT_EQ(Now(), static_cast<std::uint32_t>(kStartMs + 10));
    EXPECT_EQ(app.updateCount, 0);
}

TEST_F(MainLoopTest, UpdateStepWaitsForTheNextUpdateInsteadOfSpinning)
{
    TestApp& app = MakeWindowlessApp();
    app.ResetFrameTiming();
    // Ten update steps of 10 ms each: the loop waits out the time in between.
    const int steps = StepsUntilUpdates(app, 10);
    EXPECT_EQ(app.updateCount, 10);
    EXPECT_LT(steps, 100);
    EXPECT_EQ(Now(), static_cast<std::uint32_t>(kStartMs + 100));
}

// Updates tied to a 60 Hz refresh are 16.67 ms apart: the last two thirds of a millisecond
// before one is due are waited, not spun through.
TEST_F(MainLoopTest, AFractionalStepWaitsOutItsLastMillisecond)
{
    TestApp& app = MakeWindowlessApp();
    app.vsyncUpdates = true;
    app.refreshRate = 60;
    app.physicallyWindowed = true;
    app.waitForVSync = false;
    app.ResetFrameTiming();
    const int steps = StepsUntilUpdates(app, 10);
    EXPECT_GE(app.updateCount, 10);
    EXPECT_LT(steps, 100);
    EXPECT_EQ(Now(), static_cast<std::uint32_t>(kStartMs + 117));
}

TEST_F(MainLoopTest, StateMachineCyclesThroughItsStates)
{
    TestApp& app = MakeWindowlessApp();
    app.ResetFrameTiming();
    clock_.advance_ms(10);
    for (int i = 0; i < 2; ++i)
        app.deferredMessages.push_back(platform::Message{0, platform::msg::Char, 'a', 0});

    bool updated = true;
    ASSERT_TRUE(app.UpdateStep(&updated));  // one queued message taken
    EXPECT_EQ(app.updateState, Lumo::kUpdateStatePump);
    EXPECT_FALSE(updated);
    ASSERT_TRUE(app.UpdateStep(&updated));  // the last one: the queue is empty now
    EXPECT_EQ(app.updateState, Lumo::kUpdateStateFirstStep);
    EXPECT_TRUE(app.deferredMessages.empty());

    ASSERT_TRUE(app.UpdateStep(&updated));  // the due update
    EXPECT_TRUE(updated);
    EXPECT_EQ(app.updateState, Lumo::kUpdateStateSecondStep);
    EXPECT_EQ(app.updateCount, 1);

    ASSERT_TRUE(app.UpdateStep(&updated));
    EXPECT_FALSE(updated);
    EXPECT_EQ(app.updateState, Lumo::kUpdateStateFinished);
    EXPECT_DOUBLE_EQ(app.timeAccumulator, 0.0);

    ASSERT_TRUE(app.UpdateStep(&updated));  // back to pumping, nothing queued
    EXPECT_EQ(app.updateState, Lumo::kUpdateStateFirstStep);
    ASSERT_TRUE(app.UpdateStep(&updated));  // nothing due: the pending draw
    EXPECT_EQ(app.updateState, Lumo::kUpdateStateFinished);
    EXPECT_EQ(app.drawFrameCalls, 1);
    EXPECT_EQ(app.updateDepth, 0);
}

TEST_F(MainLoopTest, UpdatesRunOneNestingLevelDown)
{
    TestApp& app = MakeWindowlessApp();
    std::vector<int> depths;
    app.afterUpdate = [&] { depths.push_back(app.updateDepth); };
    app.ResetFrameTiming();
    clock_.advance_ms(10);
    EXPECT_TRUE(app.RunOneUpdate());
    EXPECT_EQ(app.updateCount, 1);
    EXPECT_EQ(depths, std::vector<int>{1});
    EXPECT_EQ(app.updateDepth, 0);
}

TEST_F(MainLoopTest, LeavingTheUpdateLoopStopsTheStepWithoutChangingState)
{
    TestApp& app = MakeWindowlessApp();
    app.updateState = Lumo::kUpdateStateSecondStep;
    app.leaveUpdateLoop = true;
    bool updated = true;
    EXPECT_FALSE(app.UpdateStep(&updated));
    EXPECT_FALSE(updated);
    EXPECT_EQ(app.updateState, Lumo::kUpdateStateSecondStep);
    EXPECT_EQ(app.updateDepth, 0);
    EXPECT_FALSE(app.RunOneUpdate());
}

TEST_F(MainLoopTest, SingleStepModeMakesOneUpdateAndOneDrawThenStops)
{
    TestApp& app = MakeWindowlessApp();
    app.updateState = Lumo::kUpdateStateFirstStep;
    app.stepMode = Lumo::kStepOnce;
    app.UpdateStep(nullptr);
    EXPECT_EQ(app.updateCount, 1);
    EXPECT_EQ(app.drawFrameCalls, 1);
    EXPECT_EQ(app.stepMode, Lumo::kStepStopped);

    app.ResetFrameTiming();
    for (int i = 0; i < 20; ++i)
        app.UpdateStep(nullptr);
    EXPECT_EQ(app.updateCount, 1);
    EXPECT_EQ(app.drawFrameCalls, 1);
    EXPECT_GT(Now(), static_cast<std::uint32_t>(kStartMs)) << "a stopped loop waits";
}

TEST_F(MainLoopTest, DeleteQueueWaitsForTheDepthOfQueueing)
{
    const struct {
        int queuedAt;
        int processedAt;
        bool deleted;
    } cases[] = {{2, 3, false}, {2, 2, true}, {2, 1, true}, {0, 0, true}, {1, 2, false}, {3, 0, true}};
    for (const auto& c : cases) {
        TestApp& app = MakeWindowlessApp();
        bool destroyed = false;
        auto* widget = new ProbeWidget(0, 0, 4, 4);
        widget->destroyed = &destroyed;
        app.updateDepth = c.queuedAt;
        app.ScheduleDelete(widget);
        app.updateDepth = c.processedAt;
        app.ProcessDeleteQueue();
        EXPECT_EQ(destroyed, c.deleted) << c.queuedAt << " at " << c.processedAt;
        EXPECT_EQ(app.deleteQueue.empty(), c.deleted);
        app.updateDepth = 0;
        app.ProcessDeleteQueue();
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(MainLoopTest, WidgetQueuedWhileTheQueueIsEmptiedWaitsForTheNextPass)
{
    TestApp& app = MakeWindowlessApp();
    bool firstGone = false;
    bool secondGone = false;
    auto* second = new ProbeWidget(0, 0, 4, 4);
    second->destroyed = &secondGone;
    auto* first = new ProbeWidget(0, 0, 4, 4);
    first->destroyed = &firstGone;
    first->onDestroy = [&] { app.ScheduleDelete(second); };
    app.ScheduleDelete(first);
    app.ProcessDeleteQueue();
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    app.ProcessDeleteQueue();
    EXPECT_TRUE(secondGone);
}

// With nothing dirty the frame is still presented once a second (that keeps the screen and the
// cursor alive), and a moved custom cursor at once.
TEST_F(MainLoopTest, PresentsAtLeastOnceASecondWithNothingDirty)
{
    TestApp& app = MakeWindowlessApp();
    FakeDisplay* display = app.Display();
    app.lastDrawTick = Now();
    app.nextDrawTick = Now();

    clock_.advance_ms(999);
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_EQ(display->redrawCalls, 0);
    EXPECT_TRUE(app.lastDrawWasEmpty);

    clock_.advance_ms(1);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(display->redrawCalls, 1);
    EXPECT_FALSE(app.lastDrawWasEmpty);
    EXPECT_EQ(app.drawCount, 1);
    EXPECT_FALSE(app.DrawFrame());

    clock_.advance_ms(5000);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(display->redrawCalls, 2);

    // A moved custom cursor is presented at once.
    app.customCursorDirty = true;
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_FALSE(app.customCursorDirty);
    EXPECT_EQ(display->redrawCalls, 3);
    EXPECT_FALSE(app.DrawFrame());
}

// A minimised or hidden window is drawn and presented as a shown one is (only the updates of
// the widget tree stop while it is minimised).
TEST_F(MainLoopTest, DrawingGoesOnWhileTheWindowIsMinimisedOrHidden)
{
    TestApp& app = MakeWindowlessApp();
    ProbeWidget widget(0, 0, 8, 8);
    app.widgetManager->AddChild(&widget);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "minimised");
        widget.MarkDirty();
        (hidden ? app.windowHidden : app.minimized) = true;
        const int draws = widget.draws;
        const int redraws = app.Display()->redrawCalls;
        EXPECT_TRUE(app.DrawFrame());
        EXPECT_EQ(widget.draws, draws + 1);
        EXPECT_EQ(app.Display()->redrawCalls, redraws + 1);
        // The keep-alive present too.
        clock_.advance_ms(1000);
        EXPECT_TRUE(app.DrawFrame());
        EXPECT_EQ(widget.draws, draws + 1);
        EXPECT_EQ(app.Display()->redrawCalls, redraws + 2);
        (hidden ? app.windowHidden : app.minimized) = false;
    }
    app.widgetManager->RemoveChild(&widget);
}

// The desktop's screen saver: from two seconds before it would start the program neither
// updates nor draws, until the user gives input again; while the saver shows it stays
// stopped. A desktop without a saver (the headless one's default) never stops it.
TEST_F(MainLoopTest, UpdatesAndDrawsStopTwoSecondsBeforeTheDesktopsScreenSaver)
{
    TestApp& app = MakeApp();
    FakeDisplay* display = app.Display();
    platform::Point mouse{5, 5};
    const auto input = [&] {
        mouse.x += 1;
        ASSERT_TRUE(platform::headless::inject(app.mainWindow, platform::RawMouseMove{mouse, {}}));
        Pump();
    };
    // One draw (which looks at the screen saver when more than a second has passed since its
    // last look) and one update; whether the program stood still.
    const auto stopped = [&](std::uint32_t afterMs) {
        clock_.advance_ms(afterMs);
        const int redraws = display->redrawCalls;
        const bool drew = app.DrawFrame();
        const int updates = app.updateCount;
        const bool updated = app.TryUpdate();
        EXPECT_EQ(drew, display->redrawCalls != redraws);
        EXPECT_EQ(updated, app.updateCount != updates);
        EXPECT_EQ(drew, updated) << "draws and updates stop together";
        return !updated;
    };

    // Ten minutes without input on a desktop without a saver.
    input();
    EXPECT_FALSE(stopped(600'000));
    EXPECT_FALSE(app.screenSaverActive);

    // A saver that starts after a minute: the program stops after 58 s without input.
    platform::headless::DesktopSettings desktop;
    desktop.screen_saver_timeout_seconds = 60;
    ASSERT_TRUE(platform::headless::set_desktop(desktop));
    clock_.advance_ms(10'000);  // the settings are read again at most every 10 s
    input();
    EXPECT_FALSE(stopped(1'001));
    EXPECT_FALSE(stopped(55'998));
    EXPECT_FALSE(stopped(1'001));  // 58 s exactly
    EXPECT_TRUE(stopped(1'001));
    EXPECT_TRUE(app.screenSaverActive);
    EXPECT_TRUE(stopped(30'000));

    // Input starts it again, with the whole tree to draw.
    input();
    EXPECT_FALSE(stopped(1'001));
    EXPECT_FALSE(app.screenSaverActive);

    // While the saver shows, input alone does not.
    EXPECT_TRUE(stopped(60'000));
    desktop.screen_saver_running = true;
    ASSERT_TRUE(platform::headless::set_desktop(desktop));
    input();
    EXPECT_TRUE(stopped(1'001));
    desktop.screen_saver_running = false;
    ASSERT_TRUE(platform::headless::set_desktop(desktop));
    EXPECT_FALSE(stopped(1'001));

    // A saver switched off meanwhile is seen with the next reading of the settings.
    EXPECT_TRUE(stopped(60'000));
    desktop.screen_saver_timeout_seconds = 0;
    ASSERT_TRUE(platform::headless::set_desktop(desktop));
    EXPECT_FALSE(stopped(10'001));
}

// Stopped before the desktop's screen saver, the loop does not spin: it waits on the window
// system for input, or until its next look at the saver a second after the last, and input
// starts it again at that look.
TEST_F(MainLoopTest, StoppedBeforeTheScreenSaverTheLoopWaitsForInputOrItsNextLook)
{
    TestApp& app = MakeApp();
    StopBeforeTheScreenSaver(app);
    ASSERT_FALSE(HasFatalFailure());

    const int updates = app.updateCount;
    const int presents = app.Display()->redrawCalls;
    const int waits = app.sleepCount;
    const std::uint32_t stopped = Now();
    int steps = 0;
    while (Now() - stopped < 5'000 && steps < 50) {
        app.UpdateStep(nullptr);
        ++steps;
    }
    EXPECT_GE(Now() - stopped, 5'000u) << "the stopped loop spins";
    EXPECT_LE(steps, 20);
    EXPECT_GE(app.sleepCount - waits, 5);
    EXPECT_EQ(app.updateCount, updates);
    EXPECT_EQ(app.Display()->redrawCalls, presents);

    // Input starts it again at the next look at the saver, within a second.
    ASSERT_TRUE(platform::headless::inject(app.mainWindow, platform::RawMouseMove{platform::Point{5, 5}, {}}));
    const std::uint32_t input = Now();
    for (steps = 0; steps < 50 && app.updateCount == updates; ++steps)
        app.UpdateStep(nullptr);
    EXPECT_FALSE(app.screenSaverActive);
    EXPECT_GT(app.updateCount, updates);
    EXPECT_LE(Now() - input, 1'010u);
}

// No saver starts over the full-screen window, so a stop that began in a window ends when the
// player switches to full screen (Alt+Enter, the only input meanwhile): the new window is drawn
// and the program goes on.
TEST_F(MainLoopTest, AStopBeforeTheScreenSaverEndsInFullScreen)
{
    TestApp& app = MakeApp();
    StopBeforeTheScreenSaver(app);
    ASSERT_FALSE(HasFatalFailure());

    app.SetWindowedMode(false);
    const int updates = app.updateCount;
    const int presents = app.Display()->redrawCalls;
    for (int i = 0; i < 50 && app.updateCount == updates; ++i)
        app.UpdateStep(nullptr);
    EXPECT_FALSE(app.screenSaverActive);
    EXPECT_GT(app.updateCount, updates);
    for (int i = 0; i < 10 && app.Display()->redrawCalls == presents; ++i)
        app.UpdateStep(nullptr);
    EXPECT_GT(app.Display()->redrawCalls, presents) << "the full-screen window is never drawn";
}

TEST_F(MainLoopTest, OnlyDirtyWidgetsAreDrawnAndPresented)
{
    TestApp& app = MakeWindowlessApp();
    ProbeWidget a(10, 10, 20, 20);
    ProbeWidget b(100, 10, 20, 20);
    app.widgetManager->AddChild(&a);
    app.widgetManager->AddChild(&b);
    app.widgetManager->MarkTreeDirty();
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(a.draws, 1);
    EXPECT_EQ(b.draws, 1);

    a.MarkDirty();
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(a.draws, 2);
    EXPECT_EQ(b.draws, 1);
    EXPECT_EQ(app.Display()->redrawCalls, 2);

    EXPECT_FALSE(app.DrawFrame());
    EXPECT_EQ(a.draws, 2);
    app.widgetManager->RemoveChild(&a);
    app.widgetManager->RemoveChild(&b);
}

// The run's summary adds up the time of every present, as it adds up the drawing time.
TEST_F(MainLoopTest, PresentTimesAddUpOverTheRun)
{
    TestApp& app = MakeWindowlessApp();
    ProbeWidget widget(0, 0, 8, 8);
    app.widgetManager->AddChild(&widget);
    app.Display()->redrawMs = 4;
    app.nextDrawTick = Now();
    for (int i = 0; i < 3; ++i) {
        widget.MarkDirty();
        ASSERT_TRUE(app.DrawFrame());
    }
    EXPECT_EQ(app.drawCount, 3);
    EXPECT_EQ(app.screenBltTime, 12);
    app.widgetManager->RemoveChild(&widget);
}

struct ThrottleCase {
    std::uint32_t drawMs;
    std::uint32_t gapMs;
    friend void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << "draw " << c.drawMs << " ms"; }
};

class LoadingThrottleTest : public MainLoopTest, public ::testing::WithParamInterface<ThrottleCase> {};

// While a loading thread works, each present is followed by 35 ms plus the draw's own
// duration (at least 15 ms) before the next.
TEST_P(LoadingThrottleTest, PresentsAreSpacedWhileLoading)
{
    const ThrottleCase& c = GetParam();
    TestApp& app = MakeWindowlessApp();
    ProbeWidget widget(0, 0, 8, 8);
    app.widgetManager->AddChild(&widget);
    app.Display()->redrawMs = c.drawMs;
    app.loadingThreadStarted = true;
    const std::uint32_t start = Now();
    app.nextDrawTick = start;

    widget.MarkDirty();
    ASSERT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.nextDrawTick, start + c.gapMs);

    clock_.advance_ms(c.gapMs - 1 - c.drawMs);
    widget.MarkDirty();
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_EQ(app.Display()->redrawCalls, 1);
    EXPECT_EQ(widget.draws, 2) << "the tree is drawn even when the present waits";

    // The drawing held back waits for the next drawing, which presents both.
    clock_.advance_ms(1);
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_EQ(app.Display()->redrawCalls, 1);
    widget.MarkDirty();
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.Display()->redrawCalls, 2);
    EXPECT_EQ(widget.draws, 3);

    // Without a loading thread presents follow each other freely.
    app.loadingThreadDone = true;
    app.Display()->redrawMs = 0;
    clock_.advance_ms(c.gapMs + c.drawMs);
    widget.MarkDirty();
    EXPECT_TRUE(app.DrawFrame());
    widget.MarkDirty();
    EXPECT_TRUE(app.DrawFrame());
    app.widgetManager->RemoveChild(&widget);
}

INSTANTIATE_TEST_SUITE_P(DrawTimes, LoadingThrottleTest,
                         ::testing::Values(ThrottleCase{5, 50}, ThrottleCase{15, 50}, ThrottleCase{20, 55},
                                           ThrottleCase{40, 75}));

// A drawing held back by the loading throttle is not presented on its own once the pause is
// over: the next drawing presents it with its own, or else the present a second after the last.
TEST_F(MainLoopTest, AHeldBackDrawingWaitsForTheNextDrawingOrTheOnceASecondPresent)
{
    TestApp& app = MakeWindowlessApp();
    FakeDisplay* display = app.Display();
    ProbeWidget left(10, 10, 20, 20);
    ProbeWidget right(100, 10, 20, 20);
    app.widgetManager->AddChild(&left);
    app.widgetManager->AddChild(&right);
    app.widgetManager->MarkTreeDirty();
    app.loadingThreadStarted = true;
    app.nextDrawTick = Now();
    ASSERT_TRUE(app.DrawFrame());

    const struct {
        const char* label;
        bool drawAgain;  // a further drawing after the pause
        std::uint32_t presentAfterMs;
        Lumo::Rect shown;
    } cases[] = {
        {"next drawing", true, 100, Lumo::Rect(10, 10, 110, 20)},
        {"once a second", false, 1000, Lumo::Rect(10, 10, 20, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int presents = display->redrawCalls;
        const std::uint32_t lastPresent = app.lastDrawTick;
        ASSERT_EQ(Now(), lastPresent);
        app.nextDrawTick = lastPresent + 50;  // the pause after a present while loading
        clock_.advance_ms(20);
        left.MarkDirty();
        EXPECT_FALSE(app.DrawFrame()) << "held back";
        ASSERT_TRUE(app.widgetManager->lastDrawPartial);
        for (std::uint32_t at = 30; at < c.presentAfterMs; at += 10) {
            clock_.advance_ms(10);
            EXPECT_FALSE(app.DrawFrame()) << at << " ms after the present";
        }
        clock_.advance_ms(10);
        if (c.drawAgain)
            right.MarkDirty();
        EXPECT_TRUE(app.DrawFrame());
        EXPECT_EQ(app.lastDrawTick, lastPresent + c.presentAfterMs);
        EXPECT_EQ(display->redrawCalls, presents + 1);
        ASSERT_TRUE(display->redrawAreas.back().has_value());
        EXPECT_EQ(*display->redrawAreas.back(), c.shown) << "the present shows the drawing held back";
    }
    app.widgetManager->RemoveChild(&left);
    app.widgetManager->RemoveChild(&right);
}

TEST_F(MainLoopTest, LoadingThreadYieldsTimeAfterEachFrame)
{
    TestApp& app = MakeWindowlessApp();
    app.loadingInProgress = true;
    app.updateState = Lumo::kUpdateStateFirstStep;
    app.ResetFrameTiming();
    clock_.advance_ms(10);
    app.Display()->redrawMs = 0;
    // A frame whose update took 7 ms asks to wait twice that.
    app.afterUpdate = [&] { clock_.advance_ms(7); };
    EXPECT_FALSE(app.ProcessFrame(false));
    EXPECT_EQ(app.updateCount, 1);
    const std::uint32_t before = Now();
    app.updateState = Lumo::kUpdateStateFirstStep;
    app.timeAccumulator = 10;
    EXPECT_TRUE(app.ProcessFrame(true));
    EXPECT_EQ(Now() - before, 7u + 14u);
}

struct VSyncCase {
    std::uint32_t batchMs;  // time taken by each batch of 100 updates
    double multiplier;
    bool broken;
    friend void PrintTo(const VSyncCase& c, std::ostream* os)
    {
        *os << "batch " << c.batchMs << " ms at x" << c.multiplier;
    }
};

class VSyncCheckTest : public MainLoopTest, public ::testing::WithParamInterface<VSyncCase> {};

TEST_P(VSyncCheckTest, ThreeFastBatchesMarkVerticalSyncBroken)
{
    const VSyncCase& c = GetParam();
    TestApp& app = MakeWindowlessApp();
    app.updateMultiplier = c.multiplier;
    // The first batch only starts the measurement; three more decide.
    for (int batch = 0; batch < 4; ++batch) {
        for (int i = 0; i < 100; ++i) {
            clock_.advance_ms(i == 0 ? c.batchMs - 99 * (c.batchMs / 100) : c.batchMs / 100);
            app.updateState = Lumo::kUpdateStateFirstStep;
            app.timeAccumulator = 100.0;
            app.catchUpCount = 0;
            app.ProcessFrame(false);
        }
    }
    EXPECT_EQ(app.updateCount, 400);
    EXPECT_EQ(app.vsyncBroken, c.broken);
    if (c.multiplier != 1.0) {
        EXPECT_EQ(app.vsyncCheckUpdates, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, VSyncCheckTest,
                         ::testing::Values(VSyncCase{800, 1.0, true}, VSyncCase{500, 1.0, true},
                                           VSyncCase{801, 1.0, false}, VSyncCase{1000, 1.0, false},
                                           VSyncCase{500, 0.5, false}));

TEST_F(MainLoopTest, LoadingCompletionIsHandledOnceOnTheMainThread)
{
    TestApp& app = MakeWindowlessApp();
    app.loadingInProgress = true;
    EXPECT_TRUE(app.TryUpdate());
    EXPECT_EQ(app.loadingFinished, 0);
    app.loadingThreadDone = true;
    EXPECT_TRUE(app.TryUpdate());
    EXPECT_TRUE(app.TryUpdate());
    EXPECT_EQ(app.loadingFinished, 1);
    EXPECT_TRUE(app.loadingCompleted);
    EXPECT_FALSE(app.loadingInProgress);
    EXPECT_EQ(app.updateCount, 3);
}

TEST_F(MainLoopTest, MinimisedUpdatesCountButLeaveTheTreeAlone)
{
    TestApp& app = MakeWindowlessApp();
    ProbeWidget widget(0, 0, 8, 8);
    app.widgetManager->AddChild(&widget);
    app.UpdateOnce();
    EXPECT_EQ(widget.GetUpdateTicks(), 1);
    EXPECT_EQ(app.changedUpdateCount, 1);  // the new widget waits to be drawn
    app.minimized = true;
    app.UpdateOnce();
    EXPECT_EQ(widget.GetUpdateTicks(), 1);
    EXPECT_EQ(app.updateCount, 2);
    EXPECT_EQ(music_->updates, 2);
    app.widgetManager->RemoveChild(&widget);
}

TEST_F(MainLoopTest, FractionalUpdatesOnlyInVSyncMode)
{
    TestApp& app = MakeWindowlessApp();
    struct FractionWidget : ProbeWidget {
        using ProbeWidget::ProbeWidget;
        void UpdatePartial(float fraction) override { fractions.push_back(fraction); }
        std::vector<float> fractions;
    } widget(0, 0, 4, 4);
    app.widgetManager->AddChild(&widget);
    app.UpdateFraction(0.5f);
    EXPECT_TRUE(widget.fractions.empty());
    app.vsyncUpdates = true;
    app.UpdateFraction(0.25f);
    EXPECT_EQ(widget.fractions, std::vector<float>{0.25f});
    app.minimized = true;
    app.UpdateFraction(0.75f);
    EXPECT_EQ(widget.fractions.size(), 1u);
    app.widgetManager->RemoveChild(&widget);
}

TEST_F(MainLoopTest, VSyncedUpdatesConsumeTheRefreshPeriod)
{
    TestApp& app = MakeWindowlessApp();
    app.vsyncUpdates = true;
    app.physicallyWindowed = false;
    app.refreshRate = 50;  // 20 ms frames, two updates' worth each
    app.hasPendingDraw = true;
    app.lastDrawWasEmpty = false;
    app.updateState = Lumo::kUpdateStateFirstStep;
    app.timeAccumulator = 15.0;  // (int)(20 * 0.75) = 15 makes it due
    app.ProcessFrame(false);
    ASSERT_EQ(app.updateState, Lumo::kUpdateStateSecondStep);
    app.ProcessFrame(false);
    // One fixed update plus one from the fraction: two per refresh at 50 Hz.
    EXPECT_EQ(app.updateCount, 2);
    EXPECT_DOUBLE_EQ(app.timeAccumulator, 0.0);
}

TEST_F(MainLoopTest, StatisticsOverlayCountsFramesAndSitsInTheCorner)
{
    TestApp& app = MakeWindowlessApp();
    ProbeWidget background(0, 0, 640, 480, Lumo::Color(0, 200, 0));
    app.widgetManager->AddChild(&background);
    app.showFps = true;
    Lumo::StatisticsTimer().Start();

    ASSERT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.fpsOverlayText, "FPS: 0");
    ASSERT_NE(app.fpsOverlayImage, nullptr);
    const int overlayWidth = app.fpsOverlayImage->GetWidth();
    const int overlayHeight = app.fpsOverlayImage->GetHeight();
    EXPECT_EQ(overlayWidth, 50);
    for (int i = 0; i < 19; ++i) {
        background.MarkDirty();
        app.DrawFrame();
    }
    clock_.advance_ms(1000);
    background.MarkDirty();
    app.DrawFrame();
    // 21 frames counted over 1000 ms.
    EXPECT_EQ(app.fpsOverlayValue, 21);
    EXPECT_EQ(app.fpsOverlayText, "FPS: 21");

    // The overlay covers the bottom-right corner, 10 pixels in from both edges.
    Lumo::MemoryImage* screen = app.Display()->Screen();
    const int left = 640 - overlayWidth - 10;
    const int top = 480 - overlayHeight - 10;
    EXPECT_EQ(screen->GetPixel(left, top).ToInt() & 0xFFFFFF, 0);
    EXPECT_EQ(screen->GetPixel(left + overlayWidth - 1, top + overlayHeight - 1).ToInt() & 0xFFFFFF, 0);
    EXPECT_EQ(screen->GetPixel(left - 1, top).ToInt() & 0xFFFFFF, 0x00C800);
    EXPECT_EQ(screen->GetPixel(left, top + overlayHeight).ToInt() & 0xFFFFFF, 0x00C800);

    // A reset shows 0 at once.
    app.fpsOverlayReset = true;
    background.MarkDirty();
    app.DrawFrame();
    EXPECT_EQ(app.fpsOverlayText, "FPS: 0");

    // The coordinates mode shows the last mouse position; playback adds the time left.
    app.fpsMode = 1;
    app.widgetManager->mouseX = 12;
    app.widgetManager->mouseY = -3;
    app.playingDemo = true;
    app.demoLength = 372600;
    app.updateCount = 100;
    background.MarkDirty();
    app.DrawFrame();
    EXPECT_EQ(app.fpsOverlayText, "12,-3");
    EXPECT_EQ(app.demoTimeOverlayText, "01:02:05");
    app.widgetManager->RemoveChild(&background);
}

TEST_F(MainLoopTest, FailedPresentRestartsTheDisplay)
{
    TestApp& app = MakeWindowlessApp();
    FakeDisplay* display = app.Display();
    app.active = true;
    display->redrawResults = {false};
    ProbeWidget widget(0, 0, 8, 8);
    app.widgetManager->AddChild(&widget);

    app.RedrawScreen(nullptr);
    EXPECT_TRUE(app.displayFailing);
    EXPECT_EQ(display->initCalls, 2);
    EXPECT_NE(app.widgetManager->screenImage, nullptr);
    EXPECT_EQ(app.widgetManager->screenImage, display->GetScreenImage());
    EXPECT_TRUE(widget.dirty);
    EXPECT_EQ(app.redrawCount, 1);

    // While failing a draw only retries the present; its success ends the failure.
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_FALSE(app.displayFailing);
    EXPECT_EQ(widget.draws, 0);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(widget.draws, 1);
    app.widgetManager->RemoveChild(&widget);
}

// A drawing area as large as the desktop cannot be shown again in a window: a failed present
// goes to full screen instead; so does a desktop whose colour depth rules out the window,
// but only while the program is active.
TEST_F(MainLoopTest, FailedPresentThatCannotStayWindowedGoesFullScreen)
{
    const struct {
        const char* label;
        int width;
        int initResult;  // of the restart in the window
        bool active;
        bool fullScreen;
    } cases[] = {
        {"desktop-sized", 1024, Lumo::kDisplayOk, true, true},
        {"desktop-sized, inactive", 1024, Lumo::kDisplayOk, false, true},
        {"colour depth", 640, Lumo::kDisplayInvalidColorDepth, true, true},
        {"colour depth, inactive", 640, Lumo::kDisplayInvalidColorDepth, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestApp& app = MakeApp();
        app.active = c.active;
        app.width = c.width;
        app.Display()->redrawResults = {false};
        app.Display()->initResults = {c.initResult};
        app.RedrawScreen(nullptr);
        EXPECT_EQ(app.forcedFullScreen, c.fullScreen);
        EXPECT_EQ(app.windowed, !c.fullScreen);
        EXPECT_EQ(app.physicallyWindowed, !c.fullScreen);
        EXPECT_EQ(app.redrawCount, 0) << "a restart that stops early counts no present";
        EXPECT_FALSE(app.shutdown);
    }
}

using MainLoopDeathTest = MainLoopTest;

// Full screen failed before, and the window cannot hold the drawing area: nothing can be
// shown, so the program ends as a failure (its settings saved first).
TEST_F(MainLoopDeathTest, FailedPresentThatFitsNoModeEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestApp& app = MakeApp();
            app.active = true;
            app.forcedWindowed = true;
            app.width = 1024;
            app.Display()->redrawResults = {false};
            app.RedrawScreen(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR\nPlease set your desktop color depth to 16 bit.");
}

TEST_F(MainLoopTest, InactiveApplicationRetriesTheDisplayOnceASecond)
{
    TestApp& app = MakeWindowlessApp();
    FakeDisplay* display = app.Display();
    app.active = false;
    display->redrawResult = false;
    display->initResult = Lumo::kDisplaySurfaceFail;
    app.RedrawScreen(nullptr);
    EXPECT_EQ(display->initCalls, 2);
    clock_.advance_ms(1000);
    app.RedrawScreen(nullptr);
    EXPECT_EQ(display->initCalls, 2);
    clock_.advance_ms(1);
    app.RedrawScreen(nullptr);
    EXPECT_EQ(display->initCalls, 3);
    // A minimised program never retries.
    app.minimized = true;
    clock_.advance_ms(5000);
    app.RedrawScreen(nullptr);
    EXPECT_EQ(display->initCalls, 3);
    EXPECT_TRUE(app.displayFailing);
}

TEST_F(MainLoopTest, NoPresentWhileDrawingOrAfterShutdown)
{
    TestApp& app = MakeWindowlessApp();
    app.drawing = true;
    app.RedrawScreen(nullptr);
    EXPECT_EQ(app.Display()->redrawCalls, 0);
    app.drawing = false;
    app.Shutdown();
    app.RedrawScreen(nullptr);
    EXPECT_EQ(app.Display()->redrawCalls, 0);
    EXPECT_EQ(app.redrawCount, 0);
}

TEST_F(MainLoopTest, ShutdownFromAnotherThreadHappensOnTheNextFrame)
{
    TestApp& app = MakeWindowlessApp();
    app.primaryThreadId = platform::current_thread_id();
    std::thread worker([&] { app.Shutdown(); });
    worker.join();
    EXPECT_TRUE(app.shutdownRequested);
    EXPECT_FALSE(app.shutdown);
    EXPECT_EQ(app.beforeShutdown, 0);

    app.updateState = Lumo::kUpdateStateFirstStep;
    app.ProcessFrame(false);
    EXPECT_TRUE(app.shutdown);
    EXPECT_TRUE(app.leaveUpdateLoop);
    app.Shutdown();
    EXPECT_EQ(app.beforeShutdown, 1);
    EXPECT_EQ(music_->stopCalls, 1);
    EXPECT_FALSE(app.UpdateStep(nullptr));
}

// Stands in for a whole run: the loop leaves the counters as a run would, and ends.
class StatisticsApp : public TestApp {
public:
    void RunMainLoop() override
    {
        if (onLoop)
            onLoop();
        Shutdown();
    }
    std::function<void()> onLoop;
};

TEST_F(MainLoopTest, RunEndsWithItsStatisticsOnTheDebugOutput)
{
    const struct {
        int draws;
        int drawMs;
        int bltMs;
        std::string average;  // the last line; empty: none
    } cases[] = {
        {0, 0, 0, ""},
        {250, 2000, 500, "Avg FPS       = 100\r\n"},
        {7, 3, 0, "Avg FPS       = 2333\r\n"},
        // A long run: the draw count times 1000 no longer fits in 32 bits.
        {3000000, 25000, 5000, "Avg FPS       = 100000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draws);
        auto owned = std::make_unique<StatisticsApp>();
        StatisticsApp& app = *owned;
        app_ = std::move(owned);
        app.autoStartLoadingThread = false;
        app.onLoop = [&] {
            clock_.advance_ms(2500);
            app.sleepCount = 3;
            app.updateCount = 250;
            app.drawCount = c.draws;
            app.drawTime = c.drawMs;
            app.screenBltTime = c.bltMs;
        };
        std::vector<std::string> lines;
        platform::set_debug_output_sink([&](std::string_view text) { lines.emplace_back(text); });
        app.Run();
        platform::set_debug_output_sink(nullptr);

        std::vector<std::string> expected = {
            "Seconds       = 2.5\r\n",
            "Sleep Count   = 3\r\n",
            "Update Count  = 250\r\n",
            "Draw Count    = " + std::to_string(c.draws) + "\r\n",
            "Draw Time     = " + std::to_string(c.drawMs) + "\r\n",
            "Screen Blt    = " + std::to_string(c.bltMs) + "\r\n",
        };
        if (!c.average.empty())
            expected.push_back(c.average);
        std::vector<std::string> statistics;
        for (const std::string& line : lines) {
            for (const char* label : {"Seconds ", "Sleep Count ", "Update Count ", "Draw Count ", "Draw Time ",
                                      "Screen Blt ", "Avg FPS "}) {
                if (line.rfind(label, 0) == 0)
                    statistics.push_back(line);
            }
        }
        EXPECT_EQ(statistics, expected);
    }
}

TEST_F(MainLoopTest, RunCompletesLoadingOnTheMainThread)
{
    TestApp& app = MakeApp(true);
    app.initialized = true;
    app.loadingWork = [&] {
        app.loadingTotal = 2;
        app.loadingDone = 2;
    };
    app.afterUpdate = [&] {
        if (app.loadingFinished > 0)
            app.Shutdown();
    };
    app.Run();
    EXPECT_EQ(app.loadingFinished, 1);
    EXPECT_EQ(app.loadingFinishedThread, platform::current_thread_id());
    EXPECT_NE(app.loadingThread, 0u);
    EXPECT_NE(app.loadingThread, platform::current_thread_id());
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);
    EXPECT_FALSE(app.running);
    EXPECT_FALSE(app.loadingInProgress);
}

}  // namespace
}  // namespace apptest
