// The cursor the application shows: the system cursor of the cursor number, a custom image
// drawn by the display when one is set and allowed, the arrow outside the window, and the
// playback cursor that keeps the real mouse out of a replayed run.
#include <gtest/gtest.h>

#include <memory>

#include "app_test_support.h"
#include "platform/headless/headless_control.h"

namespace apptest {
namespace {

using platform::SystemCursor;

class AppCursorTest : public AppFixture {
protected:
    // A custom image for the cursor number.
    Lumo::MemoryImage* GiveImage(TestApp& app, int number)
    {
        images_.push_back(std::make_unique<Lumo::MemoryImage>());
        images_.back()->CreateEmpty(16, 16);
        app.cursorImages[static_cast<std::size_t>(number)] = images_.back().get();
        return images_.back().get();
    }

    // A fresh application; the images of the last one go first (an image leaves its
    // application's registry when it is deleted).
    TestApp& FreshApp(bool withWindow = true)
    {
        images_.clear();
        return MakeApp(withWindow);
    }

    void TearDown() override
    {
        images_.clear();
        AppFixture::TearDown();
    }

    std::vector<std::unique_ptr<Lumo::MemoryImage>> images_;
};

constexpr platform::CursorId kHidden = 0;
constexpr int kNoOverride = -1;

TEST_F(AppCursorTest, CursorFollowsNumberImageSwitchAndWindowState)
{
    const struct {
        const char* name;
        int number;
        bool withImage;      // a custom image is set for the number
        bool customEnabled;  // custom cursors also in a window
        bool mouseInWindow;
        bool windowHidden;
        int overrideShape;   // a SystemCursor replacing the table's, or kNoOverride
        bool expectCustom;   // the display draws the image, no system cursor shows
        int expectedShape;   // the system cursor shown otherwise (kNoOverride: none)
    } cases[] = {
        {"arrow", 0, false, false, true, false, kNoOverride, false, int(SystemCursor::Arrow)},
        {"text beam", 3, false, false, true, false, kNoOverride, false, int(SystemCursor::TextBeam)},
        {"prohibition", 4, false, false, true, false, kNoOverride, false, int(SystemCursor::No)},
        {"four-way", 5, false, false, true, false, kNoOverride, false, int(SystemCursor::SizeAll)},
        {"north-east", 6, false, false, true, false, kNoOverride, false, int(SystemCursor::SizeNESW)},
        {"vertical", 7, false, false, true, false, kNoOverride, false, int(SystemCursor::SizeNS)},
        {"north-west", 8, false, false, true, false, kNoOverride, false, int(SystemCursor::SizeNWSE)},
        {"horizontal", 9, false, false, true, false, kNoOverride, false, int(SystemCursor::SizeWE)},
        {"hourglass", 10, false, false, true, false, kNoOverride, false, int(SystemCursor::Wait)},
        {"none 11", 11, false, false, true, false, kNoOverride, false, kNoOverride},
        {"none 12 without image", 12, false, false, true, false, kNoOverride, false, kNoOverride},
        {"unknown number", 40, false, false, true, false, kNoOverride, false, int(SystemCursor::Arrow)},
        {"negative number", -1, false, false, true, false, kNoOverride, false, int(SystemCursor::Arrow)},
        // A custom image needs the switch, except for number 12.
        {"image but switch off", 3, true, false, true, false, kNoOverride, false, int(SystemCursor::TextBeam)},
        {"image and switch on", 3, true, true, true, false, kNoOverride, true, kNoOverride},
        {"12 always custom", 12, true, false, true, false, kNoOverride, true, kNoOverride},
        // Outside the window or while it is hidden: the arrow, whatever is set.
        {"outside with image", 3, true, true, false, false, kNoOverride, false, int(SystemCursor::Arrow)},
        {"outside 12", 12, true, false, false, false, kNoOverride, false, int(SystemCursor::Arrow)},
        {"hidden window", 12, true, true, true, true, kNoOverride, false, int(SystemCursor::Arrow)},
        // The override replaces the system cursor of every number, not a custom image.
        {"override arrow number", 0, false, false, true, false, int(SystemCursor::Crosshair), false,
         int(SystemCursor::Crosshair)},
        {"override hidden number", 11, false, false, true, false, int(SystemCursor::Crosshair), false,
         int(SystemCursor::Crosshair)},
        {"override and image", 12, true, false, true, false, int(SystemCursor::Crosshair), true, kNoOverride},
        {"override outside", 5, false, false, false, false, int(SystemCursor::Crosshair), false,
         int(SystemCursor::Arrow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& app = FreshApp();
        Lumo::MemoryImage* image = nullptr;
        if (c.withImage && c.number >= 0 && c.number < Lumo::LumoAppBase::kCursorCount)
            image = GiveImage(app, c.number);
        app.customCursorsEnabled = c.customEnabled;
        app.mouseInWindow = c.mouseInWindow;
        app.windowHidden = c.windowHidden;
        app.overrideCursor = c.overrideShape == kNoOverride
                                 ? 0
                                 : platform::system_cursor(static_cast<SystemCursor>(c.overrideShape));
        app.customCursorDirty = false;
        app.SetCursor(c.number);

        EXPECT_EQ(app.GetCursor(), c.number);
        EXPECT_EQ(app.Display()->cursorImage, c.expectCustom ? image : nullptr);
        EXPECT_EQ(app.customCursorDirty, c.expectCustom);
        EXPECT_EQ(app.systemCursorShown, !c.expectCustom);
        const platform::CursorId expected =
            c.expectedShape == kNoOverride ? kHidden
                                           : platform::system_cursor(static_cast<SystemCursor>(c.expectedShape));
        EXPECT_EQ(platform::current_cursor(), expected);
    }
}

TEST_F(AppCursorTest, DroppingTheCustomImageMarksTheCursorForRedrawingOnce)
{
    TestApp& app = FreshApp();
    Lumo::MemoryImage* image = GiveImage(app, 2);
    app.mouseInWindow = true;
    app.EnableCustomCursors(true);
    app.SetCursor(2);
    EXPECT_EQ(app.Display()->cursorImage, image);
    EXPECT_TRUE(app.customCursorDirty);

    // Set again: nothing changed on the display, nothing to redraw.
    app.customCursorDirty = false;
    app.ApplyCursor();
    EXPECT_FALSE(app.customCursorDirty);

    // Leaving the window takes the image away from the display.
    app.mouseInWindow = false;
    app.ApplyCursor();
    EXPECT_EQ(app.Display()->cursorImage, nullptr);
    EXPECT_TRUE(app.customCursorDirty);
    app.customCursorDirty = false;
    app.ApplyCursor();
    EXPECT_FALSE(app.customCursorDirty);
}

TEST_F(AppCursorTest, DuringPlaybackTheRealMouseGetsTheProhibitionSignOverTheDrawingArea)
{
    TestApp& app = FreshApp();
    Lumo::MemoryImage* image = GiveImage(app, 0);
    app.mouseInWindow = true;
    app.playingDemo = true;  // the recorded cursor is drawn even with the switch off
    const struct {
        const char* name;
        platform::Point client;  // the real mouse, relative to the client area
        SystemCursor expected;
    } cases[] = {
        {"inside", {10, 10}, SystemCursor::No},
        {"last pixel", {app.width - 1, app.height - 1}, SystemCursor::No},
        {"right of it", {app.width, 5}, SystemCursor::Arrow},
        {"above it", {5, -1}, SystemCursor::Arrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::headless::inject(app.mainWindow, platform::RawMouseMove{c.client, {}}));
        Pump();
        app.mouseInWindow = true;
        app.SetCursor(0);
        EXPECT_EQ(app.Display()->cursorImage, image);
        EXPECT_FALSE(app.systemCursorShown);
        EXPECT_EQ(platform::current_cursor(), platform::system_cursor(c.expected));
    }
    app.playingDemo = false;
}

// Full screen with bars beside the drawing: the real mouse is placed where the window shows
// the drawing, not where it is drawn.
TEST_F(AppCursorTest, DuringPlaybackTheProhibitionSignCoversTheDrawingAsShown)
{
    platform::headless::DesktopSettings desktop;
    desktop.size = {1920, 1080};
    desktop.work_area = platform::Rect{0, 0, 1920, 1040};
    ASSERT_TRUE(platform::headless::set_desktop(desktop));
    // The drawing is 640 x 480: 1440 x 1080 from x = 240 in full screen.
    const struct {
        const char* name;
        platform::Point shown;  // the real mouse, relative to the client area on the screen
        SystemCursor expected;
    } cases[] = {
        {"in the scaled drawing", {1600, 1000}, SystemCursor::No},
        {"on a bar beside it", {100, 500}, SystemCursor::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& app = FreshApp(false);
        app.windowed = false;
        app.CreateMainWindow();
        ASSERT_EQ(app.width, 640);
        ASSERT_EQ(app.height, 480);
        Pump();
        ASSERT_EQ(platform::window_shown_size(app.mainWindow), (platform::Size{1920, 1080}));
        Lumo::MemoryImage* image = GiveImage(app, 0);
        app.playingDemo = true;
        ASSERT_TRUE(platform::headless::inject(app.mainWindow, platform::RawMouseMove{c.shown, {}}));
        Pump();
        app.mouseInWindow = true;
        app.SetCursor(0);
        EXPECT_EQ(app.Display()->cursorImage, image);
        EXPECT_EQ(platform::current_cursor(), platform::system_cursor(c.expected));
        app.playingDemo = false;
    }
}

TEST_F(AppCursorTest, WithoutADisplayNothingChanges)
{
    TestApp& app = FreshApp(false);
    GiveImage(app, 1);
    platform::set_cursor(platform::system_cursor(SystemCursor::Wait));
    app.mouseInWindow = true;
    app.systemCursorShown = true;
    app.SetCursor(1);
    EXPECT_EQ(app.GetCursor(), 1);
    EXPECT_EQ(platform::current_cursor(), platform::system_cursor(SystemCursor::Wait));
}

}  // namespace
}  // namespace apptest
