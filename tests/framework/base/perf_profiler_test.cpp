/*
 * Drives the profiler through runs of known length on a manual clock and compares the report text
 * exactly. Begin opens a run, BeginScope and EndScope (or a PerfScope object) time named parts of
 * it, and End closes it so that GetReport can be read. The profiler is reached through static
 * calls, so its state outlives a test and the fixture has to tidy up. Times in the report are
 * milliseconds.
 */
#include "framework/base/PerfProfiler.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/base/PrecisionTimer.h"
#include "platform/clock.h"

namespace {

// The manual clock's time-stamp counter runs at 1 GHz; the profiler reads only that counter,
// so time moves only when a test advances it.
class PerfProfilerTest : public testing::Test {
protected:
    // Measuring the tick rate needs a clock that moves by itself, so it steps by 1000 us during
    // the measurement. The rate is then cached, and the step goes back to 0 so that the profiler's
    // own clock reads add nothing to the expected times.
    void SetUp() override {
        clock.set_auto_step_us(1000);
        Lumo::ForgetCpuTicksPerSecond();
        ASSERT_EQ(Lumo::CpuTicksPerSecond(), 1000000000);
        clock.set_auto_step_us(0);
    }
    // A run left open would still be running when the next test starts, and a cached rate would
    // outlive the clock it was measured on.
    void TearDown() override {
        if (Lumo::PerfProfiler::IsRunning()) Lumo::PerfProfiler::End();
        Lumo::ForgetCpuTicksPerSecond();
    }

    // The order matters: scoped refers to clock, so it must be built after it and destroyed before
    // it.
    platform::ManualClock clock{0};
    platform::ScopedClock scoped{clock};
};

TEST_F(PerfProfilerTest, RunWithoutSamplesReportsOnlyTheTotal) {
    EXPECT_FALSE(Lumo::PerfProfiler::IsRunning());
    Lumo::PerfProfiler::Begin();
    EXPECT_TRUE(Lumo::PerfProfiler::IsRunning());
    clock.advance_us(12500);
    Lumo::PerfProfiler::End();
    EXPECT_FALSE(Lumo::PerfProfiler::IsRunning());
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(), "Total Time: 12.50\n");
    // The report stays until the next run begins.
    clock.advance_ms(5);
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(), "Total Time: 12.50\n");
}

// The inner pair raises the call count but starts no second timing. The scope runs from the first
// BeginScope to the last EndScope, 1 + 2 + 3 = 6 ms, which is 60% of the 10 ms run and 3 ms for
// each of the 2 calls.
TEST_F(PerfProfilerTest, NestedEntriesCountButOnlyTheOutermostIsTimed) {
    Lumo::PerfProfiler::Begin();
    Lumo::PerfProfiler::BeginScope("Draw");
    clock.advance_ms(1);
    Lumo::PerfProfiler::BeginScope("draw");  // the same scope, in another case
    clock.advance_ms(2);
    Lumo::PerfProfiler::EndScope("DRAW");
    clock.advance_ms(3);
    Lumo::PerfProfiler::EndScope("Draw");
    clock.advance_ms(4);
    Lumo::PerfProfiler::EndScope("ghost");  // never entered: changes nothing
    Lumo::PerfProfiler::End();
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(),
              "Total Time: 10.00\n"
              "Draw (2 calls, %60.00 time): 6.00 (3.00 avg, 6.00 longest)\n");
}

TEST_F(PerfProfilerTest, ScopesAreListedInCaseInsensitiveOrderWithTheirLongestEntry) {
    Lumo::PerfProfiler::Begin();
    // The scope object closes at the end of each pass, giving three separate entries: 1 + 5 + 2 =
    // 8 ms, 2.67 on average, 5 at the longest.
    for (int ms : {1, 5, 2}) {
        Lumo::PerfScope scope("b");
        clock.advance_ms(static_cast<std::uint64_t>(ms));
    }
    {
        Lumo::PerfScope scope("A");
        clock.advance_ms(8);
    }
    {
        // The underscore lies between the upper and lower case letters in ASCII, so its place
        // before "A" shows that names are compared in lower case.
        Lumo::PerfScope scope("_x");
        clock.advance_ms(4);
    }
    Lumo::PerfProfiler::End();
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(),
              "Total Time: 20.00\n"
              "_x (1 calls, %20.00 time): 4.00 (4.00 avg, 4.00 longest)\n"
              "A (1 calls, %40.00 time): 8.00 (8.00 avg, 8.00 longest)\n"
              "b (3 calls, %40.00 time): 8.00 (2.67 avg, 5.00 longest)\n");
}

TEST_F(PerfProfilerTest, ExtraEndOfAClosedScopeIsIgnored) {
    Lumo::PerfProfiler::Begin();
    Lumo::PerfProfiler::BeginScope("s");
    clock.advance_ms(1);
    Lumo::PerfProfiler::EndScope("s");
    // The scope is already closed, so the 5 ms that follow belong to the run but not to "s": 1 + 2
    // = 3 ms of 8, or 37.5%.
    Lumo::PerfProfiler::EndScope("s");
    clock.advance_ms(5);
    Lumo::PerfProfiler::BeginScope("s");
    clock.advance_ms(2);
    Lumo::PerfProfiler::EndScope("s");
    Lumo::PerfProfiler::End();
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(),
              "Total Time: 8.00\n"
              "s (2 calls, %37.50 time): 3.00 (1.50 avg, 2.00 longest)\n");
}

TEST_F(PerfProfilerTest, SamplesOutsideARunAreDroppedAndBeginClearsTheLastRun) {
    Lumo::PerfProfiler::BeginScope("early");
    Lumo::PerfProfiler::Begin();
    Lumo::PerfProfiler::BeginScope("first");
    clock.advance_ms(1);
    Lumo::PerfProfiler::EndScope("first");
    // The matching BeginScope came before the run and left no entry, so this end has nothing to
    // close.
    Lumo::PerfProfiler::EndScope("early");
    Lumo::PerfProfiler::Begin();  // restarts: "first" is forgotten
    clock.advance_ms(2);
    Lumo::PerfProfiler::End();
    Lumo::PerfProfiler::EndScope("late");
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(), "Total Time: 2.00\n");
}

// Time is added when a scope closes, whereas the call is counted on entry, so an open scope shows
// one call and no time.
TEST_F(PerfProfilerTest, ScopeStillOpenAtTheEndCountsItsCallsOnly) {
    Lumo::PerfProfiler::Begin();
    Lumo::PerfProfiler::BeginScope("open");
    clock.advance_ms(4);
    Lumo::PerfProfiler::End();
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(),
              "Total Time: 4.00\n"
              "open (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");
}

// With a total of 0 there is nothing to divide by, and the share is printed as 0.00.
TEST_F(PerfProfilerTest, ZeroLengthRunShowsNoShare) {
    Lumo::PerfProfiler::Begin();
    Lumo::PerfProfiler::BeginScope("z");
    Lumo::PerfProfiler::EndScope("z");
    Lumo::PerfProfiler::End();
    EXPECT_EQ(Lumo::PerfProfiler::GetReport(),
              "Total Time: 0.00\n"
              "z (1 calls, %0.00 time): 0.00 (0.00 avg, 0.00 longest)\n");
}

}  // namespace
