// The cursor thread: each poll finds where the mouse is (the recorded position during demo
// playback) and either leaves the cursor to the next frame or, when that frame is more than
// a frame period plus 5 ms overdue, draws it at once. One poll at a time on the manual clock,
// then the thread itself.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "platform/headless/headless_control.h"
#include "platform/raw_input.h"

namespace apptest {
namespace {

// Records the cursor moves the application makes (possibly from the cursor thread).
class CursorDisplay : public FakeDisplay {
public:
    platform::Point GetCursorDrawnPos() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return drawn_;
    }
    void SetPendingCursorPos(int x, int y) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(platform::Point{x, y});
    }
    void SetCursorPos(int x, int y) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        immediate_.push_back(platform::Point{x, y});
        drawn_ = platform::Point{x, y};
    }
    void SetDrawn(platform::Point point)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        drawn_ = point;
    }
    std::vector<platform::Point> Pending() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_;
    }
    std::vector<platform::Point> Immediate() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return immediate_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
        immediate_.clear();
    }

private:
    mutable std::mutex mutex_;
    platform::Point drawn_;
    std::vector<platform::Point> pending_;
    std::vector<platform::Point> immediate_;
};

std::vector<platform::Point> Points(std::initializer_list<platform::Point> points) { return points; }

// Keeps the pauses the cursor thread asks for between its polls.
class PauseRecordingApp : public TestApp {
public:
    void PauseCursorThread(std::uint32_t milliseconds) override
    {
        {
            std::lock_guard<std::mutex> lock(pausesMutex);
            pauses.push_back(milliseconds);
        }
        TestApp::PauseCursorThread(milliseconds);
    }
    std::vector<std::uint32_t> Pauses() const
    {
        std::lock_guard<std::mutex> lock(pausesMutex);
        return pauses;
    }

private:
    mutable std::mutex pausesMutex;
    std::vector<std::uint32_t> pauses;
};

class CursorThreadTest : public AppFixture {
protected:
    TestApp& MakeCursorApp()
    {
        app_ = std::make_unique<TestApp>();
        auto display = std::make_unique<CursorDisplay>();
        display_ = display.get();
        display_->refreshRate = 60;  // a frame period of 16 ms
        app_->pendingDisplay = std::move(display);
        app_->CreateMainWindow();
        return *app_;
    }
    // Moves the (emulated) mouse to a point of the main window's client area.
    void MoveMouse(platform::Point client)
    {
        platform::headless::inject(app_->mainWindow, platform::RawMouseMove{client, {}});
        Pump();
    }

    CursorDisplay* display_ = nullptr;
};

TEST_F(CursorThreadTest, TheCursorIsDrawnAtOnceOnlyWhenTheNextFrameIsMoreThanAFramePlus5MsLate)
{
    TestApp& app = MakeCursorApp();
    app.playingDemo = true;  // the position comes from the demo fields
    const struct {
        const char* label;
        std::int64_t dueInMs;  // when the next present is due, from now (negative: overdue)
        bool immediate;
    } cases[] = {
        {"due now", 0, false},
        {"due later", 8, true},  // a present held back into the future counts as overdue
        {"5 ms late", -5, false},
        {"a frame plus 5 ms late", -21, false},
        {"a frame plus 6 ms late", -22, true},
        {"very late", -1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        display_->Clear();
        app.nextDrawTick = static_cast<std::uint32_t>(platform::tick_count() + c.dueInMs);
        app.demoMouseX = 40;
        app.demoMouseY = 30;
        platform::Point last{0, 0};
        EXPECT_EQ(app.CursorThreadStep(last), c.immediate);
        if (c.immediate) {
            EXPECT_EQ(display_->Immediate(), Points({{40, 30}}));
            EXPECT_TRUE(display_->Pending().empty());
            EXPECT_EQ(last, (platform::Point{40, 30}));
        } else {
            EXPECT_EQ(display_->Pending(), Points({{40, 30}}));
            EXPECT_TRUE(display_->Immediate().empty());
            EXPECT_EQ(last, (platform::Point{0, 0})) << "the next frame draws it";
        }
    }
}

TEST_F(CursorThreadTest, AnUnmovedCursorIsLeftAlone)
{
    TestApp& app = MakeCursorApp();
    app.playingDemo = true;
    app.nextDrawTick = platform::tick_count() - 1000;
    app.demoMouseX = 12;
    app.demoMouseY = 34;
    platform::Point last{12, 34};
    EXPECT_FALSE(app.CursorThreadStep(last));
    EXPECT_TRUE(display_->Pending().empty());
    EXPECT_TRUE(display_->Immediate().empty());

    // Once something was drawn, the display's own drawn position counts.
    app.drawCount = 1;
    display_->SetDrawn(platform::Point{12, 34});
    last = platform::Point{0, 0};
    EXPECT_FALSE(app.CursorThreadStep(last));
    EXPECT_EQ(last, (platform::Point{12, 34}));
    EXPECT_TRUE(display_->Immediate().empty());

    display_->SetDrawn(platform::Point{1, 1});
    EXPECT_TRUE(app.CursorThreadStep(last));
    EXPECT_EQ(display_->Immediate(), Points({{12, 34}}));
}

TEST_F(CursorThreadTest, TheRealMouseIsFollowedInClientCoordinatesUnlessADemoPlays)
{
    TestApp& app = MakeCursorApp();
    platform::show_window(app.mainWindow);
    platform::set_window_position(app.mainWindow, platform::Point{200, 100});
    Pump();
    MoveMouse(platform::Point{57, 61});
    ASSERT_EQ(platform::cursor_position(), (platform::Point{257, 161}));
    app.nextDrawTick = platform::tick_count() - 1000;

    platform::Point last{0, 0};
    EXPECT_TRUE(app.CursorThreadStep(last));
    EXPECT_EQ(display_->Immediate(), Points({{57, 61}}));

    // During playback the recorded position counts, not the real one.
    display_->Clear();
    app.playingDemo = true;
    app.demoMouseX = 5;
    app.demoMouseY = 6;
    EXPECT_TRUE(app.CursorThreadStep(last));
    EXPECT_EQ(display_->Immediate(), Points({{5, 6}}));
}

TEST_F(CursorThreadTest, InFullScreenTheCursorIsFollowedOnTheScaledDrawing)
{
    // 640 x 480 shown as 1280 x 960 on a 1280 x 1024 screen, bars of 32 pixels above and below.
    platform::headless::DesktopSettings desktop;
    desktop.size = {1280, 1024};
    desktop.work_area = {0, 0, 1280, 984};
    ASSERT_TRUE(platform::headless::set_desktop(desktop));
    app_ = std::make_unique<TestApp>();
    app_->windowed = false;
    auto display = std::make_unique<CursorDisplay>();
    display_ = display.get();
    display_->refreshRate = 60;
    app_->pendingDisplay = std::move(display);
    app_->CreateMainWindow();
    TestApp& app = *app_;
    platform::show_window(app.mainWindow);
    Pump();
    const struct {
        platform::Point screen;
        platform::Point drawn;
    } cases[] = {{{640, 512}, {320, 240}}, {{2, 34}, {1, 1}}, {{1279, 991}, {639, 479}}, {{100, 1000}, {50, 479}}};
    for (const auto& c : cases) {
        display_->Clear();
        MoveMouse(c.screen);
        ASSERT_EQ(platform::cursor_position(), c.screen);
        app.nextDrawTick = platform::tick_count() - 1000;
        platform::Point last{-1, -1};
        EXPECT_TRUE(app.CursorThreadStep(last));
        EXPECT_EQ(display_->Immediate(), Points({c.drawn})) << c.screen.x << "," << c.screen.y;
    }
}

TEST_F(CursorThreadTest, WithoutADisplayNothingHappens)
{
    app_ = std::make_unique<TestApp>();
    app_->playingDemo = true;
    app_->demoMouseX = 3;
    platform::Point last{0, 0};
    EXPECT_FALSE(app_->CursorThreadStep(last));
    EXPECT_EQ(last, (platform::Point{0, 0}));
}

TEST_F(CursorThreadTest, TheThreadMovesTheCursorWhileTheLoopIsLateAndEndsWithShutdown)
{
    TestApp& app = MakeCursorApp();
    app.playingDemo = true;
    app.demoMouseX = 70;
    app.demoMouseY = 80;
    // The loop has not presented for a long time.
    app.nextDrawTick = platform::tick_count() - 5000;
    const std::uint32_t started = platform::tick_count();
    app.LaunchCursorThread();
    ASSERT_TRUE(app.cursorThreadRunning);
    // The bound only keeps a broken build from hanging; nothing is measured.
    for (int i = 0; i < 30000 && display_->Immediate().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(display_->Immediate().empty());
    EXPECT_EQ(display_->Immediate().front(), (platform::Point{70, 80}));
    // The poll does not move the program's clock.
    EXPECT_EQ(platform::tick_count(), started);

    app.Shutdown();
    EXPECT_FALSE(app.cursorThreadRunning);
    // Ended: the cursor is no longer moved.
    const std::size_t moves = display_->Immediate().size();
    app.demoMouseX = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(display_->Immediate().size(), moves);
}

// The thread polls every 10 ms, whether the system draws the cursor or the display does.
TEST_F(CursorThreadTest, TheThreadPollsEvery10Ms)
{
    for (const bool systemCursor : {true, false}) {
        SCOPED_TRACE(systemCursor ? "system cursor" : "drawn cursor");
        auto app = std::make_unique<PauseRecordingApp>();
        app->CreateMainWindow();
        app->systemCursorShown = systemCursor;
        app->LaunchCursorThread();
        // The bound only keeps a broken build from hanging; nothing is measured.
        for (int i = 0; i < 30000 && app->Pauses().size() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app->Shutdown();
        const std::vector<std::uint32_t> pauses = app->Pauses();
        ASSERT_GE(pauses.size(), 3u);
        for (const std::uint32_t pause : pauses)
            EXPECT_EQ(pause, 10u);
    }
}

}  // namespace
}  // namespace apptest
