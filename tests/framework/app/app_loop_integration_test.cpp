// A small widget tree driven through the real loop on the headless window system: clicks
// injected as raw input reach the right widget, only what changed is redrawn, the frame
// reaches the window, a widget that deletes itself from its own handler survives the
// handler, and the loop runs 100 updates per second of the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "app_test_support.h"
#include "platform/headless/headless_control.h"
#include "startup_test_support.h"

namespace apptest {
namespace {

constexpr std::uint32_t kRed = 0xC82828;
constexpr std::uint32_t kGreen = 0x28C828;
constexpr std::uint32_t kBlue = 0x2828C8;

Lumo::Color ColorOf(std::uint32_t rgb)
{
    return Lumo::Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                       static_cast<int>(rgb & 0xFF));
}

// Removes itself from the tree and queues its own deletion when pressed, then keeps using
// its own state: that is only safe because deletion waits for the loop.
class SelfClosingWidget : public ProbeWidget {
public:
    using ProbeWidget::ProbeWidget;
    void OnMouseDown(int localX, int localY, int signedCount) override
    {
        ProbeWidget::OnMouseDown(localX, localY, signedCount);
        parent->RemoveChild(this);
        host->ScheduleDelete(this);
        // Still this widget's own memory.
        *sizeSeenAfterQueueing = width * height;
    }
    Lumo::WidgetHost* host = nullptr;
    int* sizeSeenAfterQueueing = nullptr;
};

// Start-up runs whole: the user's folders and the working folder lie in a fresh folder, and
// the process's command line (the test runner's) is not the program's.
class AppLoopIntegrationTest : public AppFixture {
protected:
    void PrepareStartUp(Lumo::LumoAppBase& app)
    {
        app.commandLineParsed = true;
        app.changeDirTo = folders_.temp.path();
    }
    IsolatedFolders folders_;
};

TEST_F(AppLoopIntegrationTest, ClicksReachTheirWidgetAndOnlyChangesAreRedrawn)
{
    app_ = std::make_unique<TestApp>();
    TestApp& app = *app_;
    app.pendingDisplay->clock = &clock_;
    app.pendingDisplay->presentToWindow = true;
    PrepareStartUp(app);
    app.Initialize();
    ASSERT_TRUE(app.initialized);
    ASSERT_NE(app.mainWindow, 0u);

    ProbeWidget a(50, 50, 100, 60, ColorOf(kRed));
    ProbeWidget b(300, 50, 100, 60, ColorOf(kGreen));
    auto* closing = new SelfClosingWidget(50, 300, 80, 40, ColorOf(kGreen));
    bool closingDeleted = false;
    int closingSizeAfterQueueing = 0;
    closing->destroyed = &closingDeleted;
    closing->host = &app;
    closing->sizeSeenAfterQueueing = &closingSizeAfterQueueing;
    a.onMouseDown = [&] {
        a.color = ColorOf(kBlue);
        a.MarkDirty();
    };
    app.widgetManager->AddChild(&a);
    app.widgetManager->AddChild(&b);
    app.widgetManager->AddChild(closing);

    const platform::WindowId window = app.mainWindow;
    const auto click = [window](int x, int y) {
        platform::headless::inject(window, platform::RawMouseMove{platform::Point{x, y}, {}});
        platform::headless::inject(window, platform::RawMouseButton{platform::MouseButton::Left, true,
                                                                    platform::Point{x, y}, {}});
        platform::headless::inject(window, platform::RawMouseButton{platform::MouseButton::Left, false,
                                                                    platform::Point{x, y}, {}});
    };

    std::optional<std::uint32_t> tickAt100;
    std::optional<std::uint32_t> tickAt200;
    int aDrawsBeforeClick = -1;
    int bDrawsBeforeClick = -1;
    app.afterUpdate = [&] {
        switch (app.updateCount) {
            case 100:
                tickAt100 = platform::tick_count();
                break;
            case 200:
                tickAt200 = platform::tick_count();
                aDrawsBeforeClick = a.draws;
                bDrawsBeforeClick = b.draws;
                click(100, 80);
                break;
            case 250:
                click(90, 320);
                break;
            case 300: {
                // The loop runs on the manual clock as fast as it can, so the loading thread
                // (which has nothing to load) may not have run yet; the updates after its end
                // hand its completion to the application, on this thread.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!app.loadingThreadDone && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                break;
            }
            case 400:
                platform::headless::inject(window, platform::RawClose{});
                break;
            default:
                break;
        }
    };

    app.Run();

    ASSERT_TRUE(tickAt100.has_value());
    ASSERT_TRUE(tickAt200.has_value());
    EXPECT_EQ(*tickAt200 - *tickAt100, 1000u) << "100 updates per second of the clock";
    EXPECT_TRUE(app.shutdown);
    EXPECT_FALSE(app.running);
    EXPECT_GE(app.updateCount, 400);
    EXPECT_LT(app.updateCount, 410);
    EXPECT_EQ(app.loadingFinished, 1);

    // The click reached the widget under it, at its own coordinates, and nothing else.
    ASSERT_EQ(a.downs.size(), 1u);
    EXPECT_EQ(a.downs[0].x, 50);
    EXPECT_EQ(a.downs[0].y, 30);
    EXPECT_EQ(a.downs[0].count, 1);
    EXPECT_EQ(a.ups.size(), 1u);
    EXPECT_TRUE(b.downs.empty());

    // Drawn once at the start; afterwards only the widget that changed.
    EXPECT_EQ(aDrawsBeforeClick, 1);
    EXPECT_EQ(bDrawsBeforeClick, 1);
    EXPECT_EQ(a.draws, 2);
    EXPECT_EQ(b.draws, 1);

    // The widget that closed itself outlived its own handler and was deleted by the loop.
    EXPECT_EQ(closingSizeAfterQueueing, 80 * 40);
    EXPECT_TRUE(closingDeleted);

    // What the window shows: the new colour of the clicked widget, the old one of the other.
    const std::optional<platform::Frame> frame = platform::last_presented_frame(window);
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->width, 640);
    EXPECT_EQ(frame->at(100, 80) & 0xFFFFFFu, kBlue);
    EXPECT_EQ(frame->at(350, 80) & 0xFFFFFFu, kGreen);

    app.widgetManager->RemoveChild(&a);
    app.widgetManager->RemoveChild(&b);
}

// The application's own display: software surfaces shown in the main window.
TEST_F(AppLoopIntegrationTest, OwnDisplayShowsTheTreeInTheWindow)
{
    struct PlainApp : Lumo::LumoAppBase {
    };
    PlainApp app;
    PrepareStartUp(app);
    app.Initialize();
    ASSERT_NE(app.display, nullptr);
    ASSERT_NE(app.widgetManager->screenImage, nullptr);
    EXPECT_FALSE(app.Is3DAccelerated()) << "no renderer here: the display runs in 2-D";

    ProbeWidget widget(20, 30, 40, 50, ColorOf(kBlue));
    app.widgetManager->AddChild(&widget);
    app.running = true;
    ASSERT_TRUE(app.DrawFrame());
    const std::optional<platform::Frame> frame = platform::last_presented_frame(app.mainWindow);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 480);
    // The display's premultiplied pixel format may round a channel down by one.
    const auto nearBlue = [](std::uint32_t pixel) {
        for (const int shift : {0, 8, 16}) {
            const int got = static_cast<int>((pixel >> shift) & 0xFF);
            const int want = static_cast<int>((kBlue >> shift) & 0xFF);
            if (got > want || got < want - 1)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(nearBlue(frame->at(20, 30))) << std::hex << frame->at(20, 30);
    EXPECT_TRUE(nearBlue(frame->at(59, 79))) << std::hex << frame->at(59, 79);
    EXPECT_EQ(frame->at(60, 80) & 0xFFFFFFu, 0u);
    EXPECT_EQ(frame->at(19, 30) & 0xFFFFFFu, 0u);
    app.widgetManager->RemoveChild(&widget);
}

// With partial redraws on, a small change is drawn and shown only where it is, and the window
// shows what a whole redraw shows.
TEST_F(AppLoopIntegrationTest, OwnDisplayShowsAPartialRedrawAsTheWholeFrame)
{
    struct PlainApp : Lumo::LumoAppBase {
    };
    PlainApp app;
    PrepareStartUp(app);
    app.Initialize();
    ASSERT_NE(app.widgetManager->screenImage, nullptr);
    ProbeWidget back(0, 0, 640, 480, ColorOf(kGreen));
    ProbeWidget small(20, 30, 40, 50, ColorOf(kBlue));
    app.widgetManager->AddChild(&back);
    app.widgetManager->AddChild(&small);
    app.running = true;
    ASSERT_TRUE(app.DrawFrame());
    app.widgetManager->partialRedraws = true;
    const std::uint64_t presents = platform::presented_frame_count(app.mainWindow);

    small.color = Lumo::Color(200, 40, 40);
    small.Resize(30, 30, 40, 50);
    ASSERT_TRUE(app.DrawFrame());
    EXPECT_TRUE(app.widgetManager->lastDrawPartial);
    EXPECT_EQ(app.widgetManager->lastDrawnArea, Lumo::Rect(20, 30, 50, 50));
    EXPECT_EQ(platform::presented_frame_count(app.mainWindow), presents + 1);
    const std::optional<platform::Frame> partial = platform::last_presented_frame(app.mainWindow);
    ASSERT_TRUE(partial.has_value());

    app.widgetManager->MarkTreeDirty();
    ASSERT_TRUE(app.DrawFrame());
    EXPECT_FALSE(app.widgetManager->lastDrawPartial);
    const std::optional<platform::Frame> whole = platform::last_presented_frame(app.mainWindow);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(partial->argb == whole->argb);
    EXPECT_EQ(whole->at(25, 40), partial->at(100, 40)) << "the place left shows the background";
    EXPECT_NE(whole->at(25, 40), whole->at(35, 40));

    // Nothing changed: nothing is drawn or shown.
    EXPECT_FALSE(app.DrawFrame());
    app.widgetManager->RemoveChild(&small);
    app.widgetManager->RemoveChild(&back);
}

}  // namespace
}  // namespace apptest
