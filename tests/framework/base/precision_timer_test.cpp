/*
 * Checks a millisecond stopwatch and the measurement of the CPU's tick rate, both on manual clocks
 * so that the results are exact. A PrecisionTimer follows the clock's counter from Start and
 * freezes at Stop. CpuTicksPerSecond measures once and keeps the result for the whole process, so
 * the tests of it must forget the rate before and after they run.
 */
#include "framework/base/PrecisionTimer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"
#include "platform/threads.h"

namespace {

class PrecisionTimerTest : public testing::Test {
protected:
    // Starting away from 0 makes a duration differ from the raw clock reading.
    platform::ManualClock clock{5000000};
    platform::ScopedClock scoped{clock};
};

TEST_F(PrecisionTimerTest, NeverStartedIsZero) {
    Lumo::PrecisionTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    // Stop without a Start must not turn the time since the clock's zero into a duration.
    timer.Stop();
    EXPECT_EQ(timer.GetDuration(), 0.0);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(PrecisionTimerTest, RunsUntilStoppedThenFreezes) {
    Lumo::PrecisionTimer timer;
    timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    clock.advance_us(1500);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 1.5);
    clock.advance_us(2500);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    clock.advance_ms(100);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 4.0);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 4.0);
    // A second Stop must not move the end point: the duration stays 1.5 + 2.5 = 4 ms although
    // another 100 ms have passed.
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 4.0);
}

TEST_F(PrecisionTimerTest, RestartMeasuresFromTheNewStart) {
    Lumo::PrecisionTimer timer;
    timer.Start();
    clock.advance_ms(7);
    timer.Start();
    clock.advance_ms(2);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 2.0);
}

// Durations come in whole counter ticks. At 1000 Hz a tick lasts 1 ms, so 500 us reads as 0.0,
// while at 10 MHz 1234 us is 12340 ticks and reads as 1.234.
TEST_F(PrecisionTimerTest, FollowsTheCounterFrequency) {
    const struct {
        std::int64_t frequency;
        std::uint64_t advanceUs;
        double milliseconds;
    } cases[] = {{1000000, 250, 0.25}, {1000, 3000, 3.0}, {10000000, 1234, 1.234}, {1000, 500, 0.0}};
    for (const auto& c : cases) {
        clock.set_counter_frequency(c.frequency);
        Lumo::PrecisionTimer timer;
        // Started in mid-millisecond, the 1000 Hz counter could tick within the 500 us and read 1
        // ms. A clock 250 us past a millisecond moves on by 750; one already on a millisecond
        // moves a full 1000.
        clock.advance_us(1000 - clock.now_us() % 1000);  // start on a whole millisecond
        timer.Start();
        clock.advance_us(c.advanceUs);
        EXPECT_DOUBLE_EQ(timer.GetDuration(), c.milliseconds) << c.frequency << " Hz, " << c.advanceUs << " us";
    }
}

TEST_F(PrecisionTimerTest, WithoutCounterTheDurationStays) {
    Lumo::PrecisionTimer timer;
    timer.Start();
    clock.advance_ms(3);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 3.0);
    // A frequency of 0 stands for a missing counter. The timer is still running, yet it keeps the
    // last duration it worked out, 3 ms and not 6.
    clock.set_counter_frequency(0);
    clock.advance_ms(3);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 3.0);
}

TEST_F(PrecisionTimerTest, StatisticsTimerIsOneInstance) {
    EXPECT_EQ(&Lumo::StatisticsTimer(), &Lumo::StatisticsTimer());
}

class CpuSpeedTest : public testing::Test {
protected:
    void SetUp() override { Lumo::ForgetCpuTicksPerSecond(); }
    void TearDown() override { Lumo::ForgetCpuTicksPerSecond(); }
};

TEST_F(CpuSpeedTest, MeasuresTheTimeStampRateAgainstTheCounter) {
    // The manual clock's time-stamp counter runs at 1 GHz whatever the counter's frequency.
    const struct {
        // The slow rates make the measurement wait for a tick: at 1 Hz, one tick takes four steps
        // of 250000 us.
        std::int64_t frequency;
        std::uint64_t stepUs;
    } cases[] = {{1000000, 1000}, {1000000, 7}, {1000, 1000}, {50, 1000}, {1, 250000}};
    for (const auto& c : cases) {
        platform::ManualClock clock(0);
        clock.set_counter_frequency(c.frequency);
        clock.set_auto_step_us(c.stepUs);
        platform::ScopedClock scoped(clock);
        EXPECT_EQ(Lumo::MeasureCpuTicksPerSecond(), 1000000000) << c.frequency << " Hz, step " << c.stepUs;
    }
}

TEST_F(CpuSpeedTest, KeepsTheFirstMeasurement) {
    platform::ManualClock clock(0);
    clock.set_auto_step_us(1000);
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(Lumo::CpuTicksPerSecond(), 1000000000);
    // The missing counter goes unnoticed while the first rate is cached; after forgetting it, the
    // new measurement fails and the rate becomes the fallback 1.
    clock.set_counter_frequency(0);
    EXPECT_EQ(Lumo::CpuTicksPerSecond(), 1000000000);
    Lumo::ForgetCpuTicksPerSecond();
    EXPECT_EQ(Lumo::CpuTicksPerSecond(), 1);
}

TEST_F(CpuSpeedTest, WithoutCounterTheRateIsOneAndPriorityIsKept) {
    platform::ManualClock clock(0);
    clock.set_counter_frequency(0);
    platform::ScopedClock scoped(clock);
    const platform::ThreadPriority before = platform::current_thread_priority();
    // The raw measurement reports failure as 0, which CpuTicksPerSecond replaces by 1, a value
    // that can be divided by.
    EXPECT_EQ(Lumo::MeasureCpuTicksPerSecond(), 0);
    EXPECT_EQ(Lumo::CpuTicksPerSecond(), 1);
    EXPECT_EQ(platform::current_thread_priority(), before);
}

TEST_F(CpuSpeedTest, PriorityIsKeptAfterAMeasurement) {
    platform::ManualClock clock(0);
    clock.set_auto_step_us(1000);
    platform::ScopedClock scoped(clock);
    const platform::ThreadPriority before = platform::current_thread_priority();
    // More than 1 rules out the fallback, so the priority check below follows a real measurement.
    EXPECT_GT(Lumo::CpuTicksPerSecond(), 1);
    EXPECT_EQ(platform::current_thread_priority(), before);
}

}  // namespace
