// Hover and leave notices, driven by injected input on the manual clock.
#include "platform/mouse_tracking.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_control.h"
#include "video_test_support.h"

namespace {

using namespace platform;
using platform_test::drain_without_timers;

// Each test moves the cursor, asks for notices with track_mouse, advances the manual clock and
// then reads what arrived. No real time has to pass, so a notice can be checked to the exact
// millisecond.
class MouseTracking : public platform_test::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        window_ = make_window({320, 240});
    }
    // Moves the mouse and takes the messages it made.
    void move_to(int x, int y) {
        // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(headless::inject(window_, RawMouseMove{Point{x, y}, {}}));
        drain_without_timers();
    }
    // The hover and leave notices waiting now.
    std::vector<Message> notices() {
        // Draining takes every waiting message and drops the other kinds, so a second call sees
        // only notices that came after the first.
        std::vector<Message> out;
        for (const Message& m : drain_without_timers())
            if (m.code == msg::MouseHover || m.code == msg::MouseLeave) out.push_back(m);
        return out;
    }
    WindowId window_ = 0;
};

TEST_F(MouseTracking, HoverComesOnceAfterTheCursorRestsForTheHoverTime) {
    move_to(10, 20);
    ASSERT_TRUE(track_mouse(window_, track::Hover));  // -1: the system's 400 ms
    // 399 ms is one short of the hover time; the single millisecond added below makes 400 and
    // brings the notice.
    clock_.advance_ms(399);
    EXPECT_TRUE(notices().empty());
    clock_.advance_ms(1);
    EXPECT_EQ(notices(), (std::vector<Message>{{window_, msg::MouseHover, 0, make_lparam(10, 20)}}));
    // Five times the hover time, enough for a repeating request to show itself.
    clock_.advance_ms(2000);
    EXPECT_TRUE(notices().empty()) << "one notice per request";
}

TEST_F(MouseTracking, AMoveRestartsTheRestAndTheNoticeCarriesTheNewPointAndFlags) {
    move_to(10, 20);
    ASSERT_TRUE(track_mouse(window_, track::Hover, 100));
    // The move comes 60 ms into the rest, so the notice is due at 160 ms instead of 100. The 99 ms
    // below reach 159, and one more brings it. The button stays down, hence LButton in the flags.
    clock_.advance_ms(60);
    ASSERT_TRUE(headless::inject(window_, RawMouseButton{MouseButton::Left, true, Point{10, 20}, {}}));
    ASSERT_TRUE(headless::inject(window_, RawMouseMove{Point{12, 25}, {}}));
    drain_without_timers();
    clock_.advance_ms(99);
    EXPECT_TRUE(notices().empty());
    clock_.advance_ms(1);
    EXPECT_EQ(notices(), (std::vector<Message>{{window_, msg::MouseHover, mk::LButton, make_lparam(12, 25)}}));
}

TEST_F(MouseTracking, LeavingGivesTheLeaveNoticeAndEndsHoverTracking) {
    move_to(5, 5);
    ASSERT_TRUE(track_mouse(window_, track::Hover | track::Leave));
    ASSERT_TRUE(headless::inject(window_, RawMouseCrossing{false}));
    EXPECT_EQ(notices(), (std::vector<Message>{{window_, msg::MouseLeave, 0, 0}}));
    // Well over the hover time passes both outside and after the return, which shows that coming
    // back does not revive the hover request.
    clock_.advance_ms(1000);
    move_to(6, 6);
    clock_.advance_ms(1000);
    EXPECT_TRUE(notices().empty());

    // Asking while the cursor is outside gives the notice at once; a move outside counts as leaving.
    ASSERT_TRUE(headless::inject(window_, RawMouseMove{Point{400, 5}, {}}));
    EXPECT_TRUE(notices().empty()) << "leave tracking ended with the first notice";
    ASSERT_TRUE(track_mouse(window_, track::Leave));
    EXPECT_EQ(notices(), (std::vector<Message>{{window_, msg::MouseLeave, 0, 0}}));
}

TEST_F(MouseTracking, NoHoverOutsideTheWindowAndCancelStopsTheNotices) {
    move_to(5, 5);
    ASSERT_TRUE(track_mouse(window_, track::Hover | track::Leave, 50));
    // Cancels only the leave half of the request; the hover half stays active.
    ASSERT_TRUE(track_mouse(window_, track::Cancel | track::Leave));
    ASSERT_TRUE(headless::inject(window_, RawMouseMove{Point{-1, 5}, {}}));
    clock_.advance_ms(500);
    EXPECT_TRUE(notices().empty()) << "cancelled leave, and no hover while outside";
    // No new track_mouse call: the hover request outlived the time outside and counts its 50 ms
    // from this move.
    move_to(7, 7);
    clock_.advance_ms(50);
    EXPECT_EQ(notices(), (std::vector<Message>{{window_, msg::MouseHover, 0, make_lparam(7, 7)}}));

    // An id that belongs to no window is refused.
    EXPECT_FALSE(track_mouse(window_ + 100, track::Hover));
}

TEST_F(MouseTracking, AWaitForMessagesEndsWhenTheHoverIsDue) {
    move_to(30, 40);
    ASSERT_TRUE(track_mouse(window_, track::Hover, 250));
    const std::uint32_t start = tick_count();
    ASSERT_TRUE(wait_message(5000));
    // Nothing here advances the clock, so the wait itself moved it, stopping at the 250 ms due
    // time and not at its 5000 ms limit.
    EXPECT_EQ(tick_count() - start, 250u);
    // The wait leaves the notice in the queue for the reader.
    EXPECT_EQ(notices().size(), 1u);
}

}  // namespace
