// Frame statistics over a manual clock whose counter runs at 1,000,000 ticks a second.
#include <gtest/gtest.h>

#include "foundation/frame_stats.h"
#include "platform/clock.h"

namespace {

// Feeds FrameStats frames of chosen length on a manual clock, so every tick count and rate can be
// worked out by hand. Each test builds its statistics after the clock is installed, then runs
// frames that advance the clock, take a tick and restart the frame timer. The checks cover the
// shortest and longest frame, the frame rate and the windows after which these begin anew. The
// last test leaves the fixture aside and gives a timer its own tick source.
class FrameStatsTest : public ::testing::Test {
protected:
    platform::ManualClock clock{1'000'000};
    // Declared after the clock, so it is destroyed first and the clock outlives its installation.
    platform::ScopedClock installed{clock};

    // One frame of the given milliseconds, as the owner runs it.
    void frame(tovek::FrameStats& stats, std::uint64_t milliseconds) {
        clock.advance_ms(milliseconds);
        // The tick comes before the restart because it measures the time since the last restart;
        // the other way round every frame would last 0 ticks.
        stats.tick();
        stats.frame_timer().restart();
    }
};

TEST_F(FrameStatsTest, FirstFrameIsBothExtremesAndFpsWaitsForHalfASecond) {
    ASSERT_EQ(tovek::TickTimer::frequency(), 1'000'000);
    tovek::FrameStats stats;
    EXPECT_EQ(stats.shortest_ticks(), 10'000'000'000'000);
    EXPECT_EQ(stats.longest_ticks(), 0);
    frame(stats, 20);
    EXPECT_EQ(stats.shortest_ticks(), 20'000);
    EXPECT_EQ(stats.longest_ticks(), 20'000);
    EXPECT_EQ(stats.fps(), 0.0);
    EXPECT_FLOAT_EQ(stats.longest_frame_seconds(), 0.02f);
}

TEST_F(FrameStatsTest, FramesPerSecondOverTheWindow) {
    tovek::FrameStats stats;
    for (int i = 0; i < 25; ++i) frame(stats, 20);  // exactly half a second: not yet more
    EXPECT_EQ(stats.fps(), 0.0);
    frame(stats, 20);  // 26 frames in 520 ms
    EXPECT_DOUBLE_EQ(stats.fps(), 26 * 1000.0 / 520.0);
    // These two frames put only 40 ms into the new rate window, so the rate stays at 50. The
    // extremes take them at once: 10,000 is below the earlier 20,000 and 30,000 above it.
    frame(stats, 10);
    frame(stats, 30);
    EXPECT_DOUBLE_EQ(stats.fps(), 26 * 1000.0 / 520.0) << "a new window has begun";
    EXPECT_EQ(stats.shortest_ticks(), 10'000);
    EXPECT_EQ(stats.longest_ticks(), 30'000);
}

TEST_F(FrameStatsTest, ExtremesRestartAfterTwoSecondsWithoutATick) {
    tovek::FrameStats stats;
    frame(stats, 5);
    frame(stats, 50);
    EXPECT_EQ(stats.shortest_ticks(), 5'000);
    EXPECT_EQ(stats.longest_ticks(), 50'000);
    clock.advance_ms(2100);
    // Restarting the timer keeps the 2100 ms pause from counting as a frame; otherwise the longest
    // would be 2,100,000 ticks instead of 30,000.
    stats.frame_timer().restart();
    frame(stats, 30);
    EXPECT_EQ(stats.shortest_ticks(), 30'000);
    EXPECT_EQ(stats.longest_ticks(), 30'000);
    frame(stats, 40);
    EXPECT_EQ(stats.shortest_ticks(), 30'000) << "the window restarted with that frame";
    EXPECT_EQ(stats.longest_ticks(), 40'000);
}

TEST_F(FrameStatsTest, WindowsFollowTheFrequencyOfTheClockInUse) {
    clock.set_counter_frequency(10'000'000);
    tovek::FrameStats stats;
    for (int i = 0; i < 25; ++i) frame(stats, 20);
    EXPECT_EQ(stats.fps(), 0.0) << "half a second is 5,000,000 ticks of this clock";
    frame(stats, 20);
    EXPECT_DOUBLE_EQ(stats.fps(), 26 * 1000.0 / 520.0);
    // 20 ms at 10,000,000 ticks a second is 200,000 ticks, which is still 0.02 seconds.
    EXPECT_EQ(stats.longest_ticks(), 200'000);
    EXPECT_FLOAT_EQ(stats.longest_frame_seconds(), 0.02f);
}

TEST(TickTimerSource, TimersReadTheirOwnTickSource) {
    // Static, so the lambda can read it without a capture.
    static std::int64_t now = 0;
    now = 100;
    // The first argument shifts the start: 100 + 5 = 105, so at 130 ticks 25 have elapsed.
    tovek::TickTimer timer(5, [] { return now; });
    now = 130;
    EXPECT_EQ(timer.elapsed_ticks(), 25);
    timer.set_elapsed_ticks(200);
    EXPECT_EQ(timer.elapsed_ticks(), 130) << "start 0 when the ticks are not above the value";
    timer.set_elapsed_ticks(30);
    EXPECT_EQ(timer.elapsed_ticks(), 30);
}

}  // namespace
