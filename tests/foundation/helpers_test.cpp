// Integer lists, the tick counter and the tick timer on a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "platform/clock.h"

namespace {

// Checks the small helpers one by one: parsing integer lists from a table of texts, reading the
// performance counter, timing with TickTimer and squaring. The timing tests install a manual clock
// for their scope, so elapsed times follow only from the steps they advance it by. One test
// replaces the clock with functions that supply both ticks and frequency.
struct IntListCase {
    const char* text;
    std::vector<std::int32_t> numbers;
};

TEST(ParseIntList, ReadsNumbersWithOneSeparatorCharacterBetween) {
    // After a number, blanks are passed over and the next character counts as the separator,
    // whatever it is. In "10 20 30" the 2 and the 3 are taken that way, which leaves 10, 0, 0. In
    // "1,,2" the second comma stands where a number should, so reading ends with 1.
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
        // The 99 must be gone afterwards, even for an empty text: parsing replaces the list and
        // does not append.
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
    // The same moment in milliseconds: 5,000,000 ticks at 1,000,000 a second are 5,000 ms.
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
    // This moves the timer's start, not the clock: the start becomes the current count less
    // 40,000.
    timer.set_elapsed_ticks(40'000);
    EXPECT_EQ(timer.elapsed_ms(), 40);
    timer.restart();
    EXPECT_EQ(timer.elapsed_ticks(), 0);

    tovek::TickTimer ahead(-100'000);  // started 100 ms ago
    EXPECT_EQ(ahead.elapsed_ms(), 100);
    // More elapsed time than the counter has run: the start becomes 0.
    timer.set_elapsed_ticks(10'000'000);
    // The counter began at 1,000,000 and ran 250,000 further, so with a start of 0 the whole count
    // is the elapsed time.
    EXPECT_EQ(timer.elapsed_ticks(), 1'250'000);
}

TEST(TickTimer, EveryTimerAsksItsSourceForTheFrequencyWhenItIsRead) {
    // One after the other in one process, as test orders mix them: none keeps the frequency
    // an earlier clock had.
    const struct {
        const char* name;
        std::int64_t counter_frequency;
        std::int64_t ticks_per_second;
    } cases[] = {
        {"a 10 MHz counter", 10'000'000, 10'000'000},
        {"a 1 MHz counter", 1'000'000, 1'000'000},
        {"no counter: milliseconds", 0, 1000},
        {"a 3 MHz counter", 3'000'000, 3'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock(7'000'000);
        clock.set_counter_frequency(c.counter_frequency);
        platform::ScopedClock installed(clock);
        EXPECT_EQ(tovek::TickTimer::frequency(), c.ticks_per_second);
        tovek::TickTimer timer;
        EXPECT_EQ(timer.ticks_per_second(), c.ticks_per_second);
        clock.advance_ms(250);
        // 250 ms is a quarter of a second, and all four rates divide by 4 without a remainder:
        // 1000 gives 250 and 3,000,000 gives 750,000.
        EXPECT_EQ(timer.elapsed_ticks(), c.ticks_per_second / 4);
        EXPECT_EQ(timer.elapsed_ms(), 250);
        EXPECT_EQ(timer.running_ms(), 250u);
    }
}

TEST(TickTimer, AnOwnSourceGivesItsOwnFrequency) {
    static std::int64_t now = 0;
    // Set again at the start, as a static keeps its value if the test is repeated in one process.
    now = 0;
    tovek::TickTimer timer(0, [] { return now; }, [] { return std::int64_t{50}; });
    now = 75;
    EXPECT_EQ(timer.ticks_per_second(), 50);
    // 75 ticks at 50 a second are 1.5 seconds.
    EXPECT_EQ(timer.elapsed_ms(), 1500);
}

TEST(Square, MultipliesANumberWithItself) {
    EXPECT_EQ(tovek::square(-7), 49);
    EXPECT_EQ(tovek::square(0), 0);
}

}  // namespace
