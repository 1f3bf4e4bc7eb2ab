// Integer lists, the tick counter and the tick timer on a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "platform/clock.h"

namespace {

struct IntListCase {
    const char* text;
    std::vector<std::int32_t> numbers;
};

TEST(ParseIntList, ReadsNumbersWithOneSeparatorCharacterBetween) {
    const IntListCase cases[] = {
        {"10;20;30", {10, 20, 30}},
        {"10, 20, 30", {10, 20, 30}},
        {"10 20 30", {10, 0, 0}},
        {"1,,2", {1}},
        {"", {}},
        {"5;", {5}},
        {"  -3 ; +4 ;x", {-3, 4}},
        {"255; 128; 0; 255", {255, 128, 0, 255}},
    };
    for (const IntListCase& c : cases) {
        std::vector<std::int32_t> list = {99};
        tovek::parse_int_list(list, c.text);
        EXPECT_EQ(list, c.numbers) << '"' << c.text << '"';
    }
}

TEST(PerformanceCounter, FallsBackToMillisecondsWithoutAHighResolutionCounter) {
    platform::ManualClock clock(5'000'000);
    platform::ScopedClock installed(clock);
    EXPECT_EQ(tovek::performance_counter(), 5'000'000);
    clock.set_counter_frequency(0);
    EXPECT_EQ(tovek::performance_counter(), 5'000);
}

TEST(TickTimer, MeasuresTicksAndMilliseconds) {
    platform::ManualClock clock(1'000'000);
    platform::ScopedClock installed(clock);
    ASSERT_EQ(tovek::TickTimer::frequency(), 1'000'000);
    tovek::TickTimer timer;
    clock.advance_ms(250);
    EXPECT_EQ(timer.elapsed_ticks(), 250'000);
    EXPECT_EQ(timer.ticks(), 250'000);
    EXPECT_EQ(timer.elapsed_ms(), 250);
    EXPECT_EQ(timer.running_ms(), 250u);
    timer.set_elapsed_ticks(40'000);
    EXPECT_EQ(timer.elapsed_ms(), 40);
    timer.restart();
    EXPECT_EQ(timer.elapsed_ticks(), 0);

    tovek::TickTimer ahead(-100'000);  // started 100 ms ago
    EXPECT_EQ(ahead.elapsed_ms(), 100);
    // More elapsed time than the counter has run: the start becomes 0.
    timer.set_elapsed_ticks(10'000'000);
    EXPECT_EQ(timer.elapsed_ticks(), 1'250'000);
}

TEST(Square, MultipliesANumberWithItself) {
    EXPECT_EQ(tovek::square(-7), 49);
    EXPECT_EQ(tovek::square(0), 0);
}

}  // namespace
