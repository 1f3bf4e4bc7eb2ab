// Scalable windows: the client size the program keeps seeing, frames scaled into the window on
// the screen and clicks mapped back to where they were drawn.
#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless_control.h"
#include "platform/presentation.h"
#include "video_test_support.h"

namespace {

using namespace platform;

class ScaledWindow : public platform_test::HeadlessVideoTest {
protected:
    WindowId make_scaled(Size shown) {
        WindowDesc desc;
        desc.title = "scaled";
        desc.client = {800, 600};
        desc.position = Point{10, 10};
        desc.visible = true;
        desc.scalable = true;
        desc.shown = shown;
        const WindowId id = create_window(desc);
        platform_test::drain();
        return id;
    }
    // Where a left click at (x, y) of the window on the screen reaches the program; nothing
    // when it does not reach it (outside the frame). Clicks are a second apart: no double-clicks.
    std::optional<Point> click(WindowId window, int x, int y) {
        clock_.advance_ms(1000);
        headless::inject(window, RawMouseButton{MouseButton::Left, true, Point{x, y}, {}});
        headless::inject(window, RawMouseButton{MouseButton::Left, false, Point{x, y}, {}});
        for (const Message& m : platform_test::drain())
            if (m.code == msg::LButtonDown) return Point{point_x(m.lparam), point_y(m.lparam)};
        return std::nullopt;
    }
};

TEST_F(ScaledWindow, ShowsTheFrameTwiceAsLargeAndClicksLandWhereTheyAreDrawn) {
    const WindowId window = make_scaled({1600, 1200});
    ASSERT_NE(window, 0u);
    EXPECT_EQ(client_size(window), (Size{800, 600}));
    EXPECT_EQ(window_shown_size(window), (Size{1600, 1200}));

    auto s = Surface::create(800, 600, PixelFormat::xrgb8888());
    const Rect dot{400, 300, 1, 1};
    s->fill_rect(&dot, 0xFF0000);
    ASSERT_TRUE(present(window, *s));
    const auto shown = read_window_pixels(window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 1600);
    EXPECT_EQ(shown->at(800, 600), 0xFFFF0000u);
    EXPECT_EQ(shown->at(801, 601), 0xFFFF0000u);
    EXPECT_EQ(shown->at(802, 600), 0xFF000000u);

    EXPECT_EQ(click(window, 800, 600), (Point{400, 300}));
    EXPECT_EQ(click(window, 801, 601), (Point{400, 300}));
    EXPECT_EQ(click(window, 1599, 1199), (Point{799, 599}));
    EXPECT_EQ(click(window, 0, 0), (Point{0, 0}));
}

TEST_F(ScaledWindow, AResizeKeepsTheProgramsSizeAndMovesTheMapping) {
    const WindowId window = make_scaled({800, 600});
    // The user widens the window: the frame is 1600 x 1200, centred with bars of 200 pixels.
    headless::inject(window, RawResize{Size{2000, 1200}});
    for (const Message& m : platform_test::drain()) {
        if (m.code == msg::Size) {
            EXPECT_EQ((Size{point_x(m.lparam), point_y(m.lparam)}), (Size{800, 600}));
        }
    }
    EXPECT_EQ(client_size(window), (Size{800, 600}));
    EXPECT_EQ(window_shown_size(window), (Size{2000, 1200}));
    EXPECT_EQ(click(window, 200, 0), (Point{0, 0}));
    EXPECT_EQ(click(window, 1000, 600), (Point{400, 300}));
    EXPECT_EQ(click(window, 1799, 1199), (Point{799, 599}));
    // The bars beside the frame are not the program's.
    EXPECT_EQ(click(window, 100, 10), std::nullopt);
    EXPECT_EQ(click(window, 1900, 10), std::nullopt);
}

TEST_F(ScaledWindow, InFullScreenTheBarsLeadToTheFramesEdge) {
    headless::DesktopSettings desktop;
    desktop.size = {1920, 1080};
    desktop.work_area = {0, 0, 1920, 1040};
    ASSERT_TRUE(headless::set_desktop(desktop));
    const WindowId window = make_scaled({800, 600});
    ASSERT_TRUE(set_fullscreen(window, true));
    platform_test::drain();
    // 800 x 600 shown as 1440 x 1080, bars of 240 pixels left and right.
    EXPECT_EQ(window_shown_size(window), (Size{1920, 1080}));
    EXPECT_EQ(client_size(window), (Size{800, 600}));
    const struct {
        Point shown;
        Point drawn;
    } cases[] = {
        {{960, 540}, {400, 300}}, {{240, 0}, {0, 0}},       {{1679, 1079}, {799, 599}}, {{1679, 0}, {799, 0}},
        {{0, 540}, {0, 300}},     {{1919, 1079}, {799, 599}}, {{100, 0}, {0, 0}},        {{1800, 270}, {799, 150}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(click(window, c.shown.x, c.shown.y), c.drawn) << c.shown.x << "," << c.shown.y;
        EXPECT_EQ(drawn_point(window, c.shown), c.drawn) << c.shown.x << "," << c.shown.y;
    }

    // Back in a window the bars are the user's again.
    ASSERT_TRUE(set_fullscreen(window, false));
    platform_test::drain();
    headless::inject(window, RawResize{Size{2000, 1200}});
    platform_test::drain();
    EXPECT_EQ(click(window, 100, 10), std::nullopt);
    EXPECT_EQ(drawn_point(window, Point{100, 10}), (Point{-50, 5}));
}

}  // namespace
