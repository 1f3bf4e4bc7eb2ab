// Window operations on the headless backend, and the messages they cause.
#include "platform/window.h"

#include <gtest/gtest.h>

#include "platform/cursor.h"
#include "platform/headless/headless_control.h"
#include "video_test_support.h"

namespace {

using namespace platform;
using platform_test::drain;

// Drives windows on the headless backend and checks both the state they report and the messages
// they queue. Changes come from two sides: from the program through calls such as minimize_window,
// and from the user or the system through headless::inject. make_window empties the queue after
// creating a window, so the next drain holds only what the tested step caused. Most lists are
// compared whole, which makes the order of the messages part of the check.
class Windows : public platform_test::HeadlessVideoTest {};

TEST_F(Windows, NewWindowIsCentredOnTheWorkAreaWithItsFrame) {
    // Desktop 1024 x 768, work area 1024 x 728, frame 4 / 24 / 4 / 4 (the headless defaults).
    WindowDesc desc;
    desc.client = {800, 600};
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(client_size(window), (Size{800, 600}));
    // Outer 808 x 628: left (1024 - 808) / 2 = 108, top (728 - 628) / 2 = 50; client inside the frame.
    EXPECT_EQ(window_position(window), (Point{112, 74}));
    EXPECT_EQ(window_frame(window), (FrameInsets{4, 24, 4, 4}));
    // A window stays hidden unless its description says otherwise; make_window asks for a visible
    // one.
    EXPECT_FALSE(is_window_visible(window));

    desc.style = WindowStyle::Borderless;
    const WindowId borderless = create_window(desc);
    EXPECT_EQ(window_frame(borderless), FrameInsets{});
    // With no frame the client itself is centred: (1024 - 800) / 2 = 112 and (728 - 600) / 2 = 64.
    // The column is the same as before because the left and right insets are equal.
    EXPECT_EQ(window_position(borderless), (Point{112, 64}));
}

TEST_F(Windows, BadSizesAreRefused) {
    // One zero, one negative and one too large side. A refusal shows as id 0, which is never a
    // window.
    for (const Size size : {Size{0, 10}, Size{10, -1}, Size{20000, 10}}) {
        WindowDesc desc;
        desc.client = size;
        EXPECT_EQ(create_window(desc), 0u) << size.width << " x " << size.height;
    }
    const WindowId window = make_window();
    EXPECT_FALSE(set_client_size(window, Size{0, 5}));
    EXPECT_FALSE(set_client_size(777, Size{5, 5}));
}

TEST_F(Windows, TitleUserDataAndIcon) {
    const WindowId window = make_window();
    ASSERT_TRUE(set_window_title(window, "Harvora \xE2\x80\x93 Farm"));
    EXPECT_EQ(window_title(window), "Harvora \xE2\x80\x93 Farm");
    int value = 3;
    ASSERT_TRUE(set_window_user_data(window, &value));
    // The pointer itself comes back, so what it points to remains the caller's to keep alive.
    EXPECT_EQ(window_user_data(window), &value);
    EXPECT_EQ(window_user_data(999), nullptr);

    const std::uint32_t icon[4] = {0xFF102030, 0x00000000, 0x80FFFFFF, 0xFFFF0000};
    ASSERT_TRUE(set_window_icon(window, icon, 2, 2));
    const auto kept = headless::window_icon(window);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 2);
    // The pixels have four different alpha values or colours, and all must come back unchanged,
    // the half transparent one included.
    EXPECT_EQ(kept->argb, std::vector<std::uint32_t>(icon, icon + 4));
    EXPECT_FALSE(set_window_icon(window, nullptr, 2, 2));
    EXPECT_FALSE(set_window_icon(window, icon, 0, 2));
}

TEST_F(Windows, MinimiseAndRestoreReportThroughMessages) {
    const WindowId window = make_window({640, 480});
    ASSERT_TRUE(minimize_window(window));
    EXPECT_TRUE(is_window_minimized(window));
    // The size change is reported before the loss of activation. In the Activate message the low
    // half 0 means inactive and the high half 1 means minimised.
    std::vector<Message> expected = {
        {window, msg::Size, size_kind::Minimized, 0},
        {window, msg::Activate, make_wparam(0, 1), 0},
        {window, msg::ActivateApp, 0, 0},
        {window, msg::KillFocus, 0, 0},
    };
    EXPECT_EQ(drain(), expected);
    EXPECT_EQ(active_window(), 0u);

    ASSERT_TRUE(restore_window(window));
    EXPECT_FALSE(is_window_minimized(window));
    // The way back is not the mirror image: ActivateApp now comes before Activate, and a Paint
    // follows because the contents must be drawn again.
    expected = {
        {window, msg::Size, size_kind::Restored, make_lparam(640, 480)},
        {window, msg::ActivateApp, 1, 0},
        {window, msg::Activate, activate_kind::Active, 0},
        {window, msg::SetFocus, 0, 0},
        {window, msg::Paint, 0, 0},
    };
    EXPECT_EQ(drain(), expected);
    // Restoring a window that is already normal counts as success.
    EXPECT_TRUE(restore_window(window));
    EXPECT_TRUE(drain().empty()) << "restoring a normal window changes nothing";
}

TEST_F(Windows, MaximisingByTheUserGivesSizeMaximized) {
    const WindowId window = make_window({640, 480});
    headless::inject(window, RawShowState{ShowState::Maximized});
    // The injected event carries a state but no size, so the message reports the client size the
    // window already had.
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::Size, size_kind::Maximized, make_lparam(640, 480)}}));
    EXPECT_TRUE(is_window_maximized(window));
}

TEST_F(Windows, SizeAndPositionChangesComeBackAsMessages) {
    const WindowId window = make_window({320, 240});
    ASSERT_TRUE(set_client_size(window, {400, 300}));
    // The position may lie left of the desktop; it is neither refused nor moved back inside.
    ASSERT_TRUE(set_window_position(window, {-20, 10}));
    EXPECT_EQ(client_size(window), (Size{400, 300}));
    EXPECT_EQ(window_position(window), (Point{-20, 10}));
    const std::vector<Message> expected = {{window, msg::Size, size_kind::Restored, make_lparam(400, 300)},
                                           {window, msg::Move, 0, make_lparam(-20, 10)}};
    EXPECT_EQ(drain(), expected);
    // Setting the size it already has queues nothing, so a handler that repeats the size it was
    // told does not set off another message.
    set_client_size(window, {400, 300});
    EXPECT_TRUE(drain().empty());
}

TEST_F(Windows, FullScreenCoversTheDesktopAndComesBack) {
    const WindowId window = make_window({800, 600});
    // Taken before the switch, because the window must return to exactly this point afterwards.
    const Point windowed_at = window_position(window);
    ASSERT_TRUE(set_fullscreen(window, true));
    EXPECT_TRUE(is_fullscreen(window));
    EXPECT_EQ(client_size(window), desktop_size());
    EXPECT_EQ(window_position(window), Point{});
    EXPECT_EQ(window_frame(window), FrameInsets{});
    // Move comes before Size both on entering and on leaving, and each change queues one of each.
    std::vector<Message> expected = {{window, msg::Move, 0, make_lparam(0, 0)},
                                     {window, msg::Size, size_kind::Restored, make_lparam(1024, 768)}};
    EXPECT_EQ(drain(), expected);

    ASSERT_TRUE(set_fullscreen(window, false));
    EXPECT_EQ(client_size(window), (Size{800, 600}));
    EXPECT_EQ(window_position(window), windowed_at);
    expected = {{window, msg::Move, 0, make_lparam(windowed_at.x, windowed_at.y)},
                {window, msg::Size, size_kind::Restored, make_lparam(800, 600)}};
    EXPECT_EQ(drain(), expected);
}

TEST_F(Windows, ActivationMovesBetweenWindows) {
    const WindowId a = make_window();
    const WindowId b = make_window();
    EXPECT_EQ(active_window(), b);
    ASSERT_TRUE(activate_window(a));
    // The old window hears of its whole loss before the new one hears of its gain. The two halves
    // differ in order: Activate leads when losing, ActivateApp when gaining.
    const std::vector<Message> expected = {
        {b, msg::Activate, activate_kind::Inactive, 0}, {b, msg::ActivateApp, 0, 0}, {b, msg::KillFocus, 0, 0},
        {a, msg::ActivateApp, 1, 0}, {a, msg::Activate, activate_kind::Active, 0}, {a, msg::SetFocus, 0, 0},
    };
    EXPECT_EQ(drain(), expected);
    hide_window(a);
    // Hiding the active window does not hand activation to the other one, though that is still
    // visible.
    EXPECT_EQ(active_window(), 0u);
    EXPECT_FALSE(activate_window(a)) << "a hidden window cannot be activated";
}

TEST_F(Windows, CursorPositionAndWindowUnderIt) {
    const WindowId window = make_window({320, 240});  // client at (100, 50)
    headless::inject(window, RawMouseMove{{10, 20}, {}});
    drain();
    // Injected positions are relative to the client area, the cursor position to the desktop: 100
    // + 10 and 50 + 20.
    EXPECT_EQ(cursor_position(), (Point{110, 70}));
    EXPECT_EQ(window_under_cursor(), window);
    // The pointer leaves the window, which ends the answer above without any new position.
    headless::inject(window, RawMouseCrossing{false});
    drain();
    EXPECT_EQ(window_under_cursor(), 0u);
}

TEST_F(Windows, CaptureDeliversMovesOutsideTheWindow) {
    const WindowId window = make_window({320, 240});
    // Column 400 lies outside a client 320 wide, so without capture the move is dropped.
    headless::inject(window, RawMouseMove{{400, 10}, {}});
    EXPECT_TRUE(drain().empty());
    ASSERT_TRUE(set_mouse_capture(window));
    EXPECT_EQ(mouse_capture(), window);
    headless::inject(window, RawMouseMove{{400, 10}, {}});
    // Under capture the position is still counted from the client's corner and may go beyond its
    // size.
    EXPECT_EQ(drain(), (std::vector<Message>{{window, msg::MouseMove, 0, make_lparam(400, 10)}}));
    release_mouse_capture();
    EXPECT_EQ(mouse_capture(), 0u);
    // One row further than before, so that the silence comes from the released capture and not
    // from an unchanged position.
    headless::inject(window, RawMouseMove{{400, 11}, {}});
    EXPECT_TRUE(drain().empty());
}

TEST_F(Windows, LosingTheFocusEndsTheCapture) {
    const WindowId window = make_window();
    ASSERT_TRUE(set_mouse_capture(window));
    headless::inject(window, RawFocus{false});
    drain();
    // The capture ends without a call to release_mouse_capture.
    EXPECT_EQ(mouse_capture(), 0u);
}

TEST_F(Windows, DesktopSettingsAreTheEmulations) {
    headless::DesktopSettings settings;
    settings.size = {800, 600};
    // The area starts at row 20 and 20 + 580 = 600, so an answer that lost the offset would not
    // match.
    settings.work_area = {0, 20, 800, 580};
    settings.refresh_rate = 75;
    ASSERT_TRUE(headless::set_desktop(settings));
    EXPECT_EQ(desktop_size(), (Size{800, 600}));
    EXPECT_EQ(desktop_work_area(), (Rect{0, 20, 800, 580}));
    EXPECT_EQ(display_refresh_rate(), 75);
}

TEST_F(Windows, StoppingTheVideoDestroysEveryWindow) {
    int destroyed = 0;  // the windows go inside this test, so a local will do
    auto proc = [&](WindowId, std::uint32_t code, WParam, LParam) -> LResult {
        if (code == msg::Destroy) ++destroyed;
        return 0;
    };
    const WindowId a = make_window({100, 100}, proc);
    make_window({100, 100}, proc);
    stop_video();
    // Both procedures have been called by the time stop_video returns; nobody has to pump messages
    // for it.
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(window_exists(a));
}

TEST_F(Windows, CursorsSystemAndCustom) {
    const CursorId arrow = system_cursor(SystemCursor::Arrow);
    EXPECT_NE(arrow, 0u);
    EXPECT_EQ(current_cursor(), arrow) << "the arrow shows from the start";
    // Asking again for the same shape gives the same id, not a new cursor.
    EXPECT_EQ(system_cursor(SystemCursor::Arrow), arrow);
    const CursorId hand = system_cursor(SystemCursor::Hand);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(headless::cursor_info(hand)->shape, SystemCursor::Hand);

    std::vector<std::uint32_t> pixels(32 * 32, 0xFFFFFFFF);
    const CursorId custom = create_cursor(pixels.data(), 32, 32, {11, 4});
    ASSERT_NE(custom, 0u);
    const auto info = headless::cursor_info(custom);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->system);
    EXPECT_EQ(info->hotspot, (Point{11, 4}));
    EXPECT_EQ(info->argb, pixels);

    ASSERT_TRUE(set_cursor(custom));
    EXPECT_EQ(current_cursor(), custom);
    ASSERT_TRUE(destroy_cursor(custom));
    EXPECT_EQ(current_cursor(), arrow) << "a destroyed current cursor gives way to the arrow";
    EXPECT_FALSE(destroy_cursor(hand)) << "system cursors stay";
    // The id is dead after destroy_cursor and cannot be chosen again. The 0 below is different: it
    // is a valid choice that means no cursor.
    EXPECT_FALSE(set_cursor(custom)) << "destroyed";
    ASSERT_TRUE(set_cursor(0));
    EXPECT_EQ(current_cursor(), 0u);

    // The hotspot must be a pixel of the image, so with a width of 32 the last valid column is 31.
    EXPECT_EQ(create_cursor(pixels.data(), 32, 32, {32, 0}), 0u) << "hotspot outside";
    EXPECT_EQ(create_cursor(nullptr, 32, 32, {0, 0}), 0u);
    EXPECT_EQ(create_cursor(pixels.data(), 0, 32, {0, 0}), 0u);

    // Showing is separate from choosing: no cursor is set at this point, yet cursor_shown follows
    // the calls.
    show_cursor(false);
    EXPECT_FALSE(cursor_shown());
    show_cursor(true);
    EXPECT_TRUE(cursor_shown());
}

}  // namespace
