/*
 * Checks the hand-driven clock, the real one, and the free functions that read whichever clock is
 * current. A ManualClock holds one microsecond count, and its tick count, counter and processor
 * timestamp are all derived from that count, so a test can predict each reading exactly. Its
 * sleeps and waits move the count instead of blocking. The SystemClock tests can only compare
 * readings with each other and with the standard steady clock. ScopedClock swaps the current clock
 * for a block, so the tests that use it must leave the system clock in place at the end.
 */
#include "platform/clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::ManualClock;

TEST(ManualClockTest, MovesOnlyWhenTold) {
    ManualClock clock;
    EXPECT_EQ(clock.tick_count(), 0u);
    EXPECT_EQ(clock.counter(), 0);
    EXPECT_EQ(clock.counter_frequency(), 1000000);
    clock.advance_ms(5);
    EXPECT_EQ(clock.tick_count(), 5u);
    EXPECT_EQ(clock.counter(), 5000);
    EXPECT_EQ(clock.cpu_timestamp(), 5000000u);  // 1 GHz
    // The count goes from 5000 to 6500 us. The tick count drops the half millisecond and reads 6,
    // while the counter at 1 MHz still shows it.
    clock.advance_us(1500);
    EXPECT_EQ(clock.tick_count(), 6u);  // 6.5 ms, truncated
    EXPECT_EQ(clock.counter(), 6500);
    // Sleeping advances the count by 10 ms without blocking, from 6500 to 16500 us. The half
    // millisecond dropped from the tick count earlier was never lost from the count itself.
    clock.sleep(10);
    EXPECT_EQ(clock.now_us(), 16500u);
    EXPECT_EQ(clock.tick_count(), 16u);
}

TEST(ManualClockTest, TickCountWrapsAt32Bits) {
    // 2^32 milliseconds expressed in microseconds. The one must be 64 bits wide before the shift,
    // since shifting a 32-bit value by 32 is undefined.
    const std::uint64_t wrap_us = (std::uint64_t{1} << 32) * 1000;
    // Starts 2 ms before the wrap, so the tick count is 2^32 - 2. Advancing by 9 ms passes zero
    // and leaves 7.
    ManualClock clock(wrap_us - 2000);
    EXPECT_EQ(clock.tick_count(), 0xFFFFFFFEu);
    clock.advance_ms(9);
    EXPECT_EQ(clock.tick_count(), 7u);
    EXPECT_EQ(clock.counter(), static_cast<std::int64_t>(wrap_us + 7000)) << "the counter does not wrap";
}

TEST(ManualClockTest, CounterFollowsItsFrequency) {
    // The expected counter is now_us * frequency / 1000000, rounded down: 2500000 us at 3579545 Hz
    // gives 8948862.5, hence 8948862. In the 1 GHz row the plain product would be 10^24, far
    // beyond 64 bits, although the result of 10^18 fits. Frequencies of zero or below make both
    // the frequency and the counter read 0.
    struct Case {
        std::int64_t frequency;
        std::uint64_t now_us;
        std::int64_t counter;
    } cases[] = {
        {1000000, 123456, 123456},
        {1000, 123456, 123},                      // truncated
        {3579545, 1000000, 3579545},              // the classic PC timer rate
        {3579545, 2500000, 8948862},
        {1000000000, 1000000000000000, 1000000000000000000},  // no overflow in between
        {0, 5000, 0},                             // unavailable
        {-7, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frequency << " Hz at " << c.now_us << " us");
        ManualClock clock(c.now_us);
        clock.set_counter_frequency(c.frequency);
        EXPECT_EQ(clock.counter_frequency(), c.frequency > 0 ? c.frequency : 0);
        EXPECT_EQ(clock.counter(), c.counter);
    }
}

TEST(ManualClockTest, AutomaticStepLetsSpinningCodeFinish) {
    ManualClock clock(1000);
    // Each counter read returns the current time and then moves it by 100 us. The first two reads
    // give 1000 and 1100 and leave the clock at 1200; the other readings do not move it.
    clock.set_auto_step_us(100);
    EXPECT_EQ(clock.counter(), 1000);
    EXPECT_EQ(clock.counter(), 1100);
    EXPECT_EQ(clock.now_us(), 1200u);
    EXPECT_EQ(clock.tick_count(), 1u) << "only counter reads step";
    EXPECT_EQ(clock.now_us(), 1200u);

    // A 10 ms busy wait on the counter, as processor-speed measurements do.
    const std::int64_t target = clock.counter() + clock.counter_frequency() / 100;
    // The target read returned 1200 and left the clock at 1300, so the target is 1200 + 10000 =
    // 11200. The loop then sees 1300, 1400 and so on up to 11100, which is 99 reads below the
    // target. The read of 11200 ends it and leaves the clock at 11300, so the two stamps lie
    // exactly 10000 us apart.
    const std::uint64_t stamp_before = clock.cpu_timestamp();
    int reads = 0;
    while (clock.counter() < target) ++reads;
    const std::uint64_t stamp_after = clock.cpu_timestamp();
    EXPECT_EQ(reads, 99);
    EXPECT_EQ((stamp_after - stamp_before) * 100, 1000000000u) << "exactly 1 GHz";

    clock.set_auto_step_us(0);
    // With a step still set, the two reads in this one comparison would differ by it.
    EXPECT_EQ(clock.counter(), clock.counter());
}

TEST(ManualClockTest, ConcurrentAdvancesAddUp) {
    ManualClock clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads add 1000 times 3 us each, 12000 us in total. An advance that read and
            // wrote the count without synchronisation could lose updates and end lower.
            for (int i = 0; i < 1000; ++i) clock.advance_us(3);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clock.now_us(), 12000u);
}

TEST(ManualClockTest, AWaitLetsItsWholeTimePassAndTellsWhetherDone) {
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done ? "done" : "not done");
        ManualClock clock(1000);
        std::mutex mutex;
        std::condition_variable condition;
        std::unique_lock<std::mutex> lock(mutex);
        int asked = 0;
        // Nobody notifies this condition, so the wait must not depend on a notification. The 3 ms
        // pass on the manual clock, from 1000 to 4000 us, even when the predicate is true from the
        // start; the result only tells what the predicate said.
        EXPECT_EQ(clock.wait(condition, lock, 3, [&] { ++asked; return done; }), done);
        EXPECT_EQ(clock.now_us(), 4000u);
        EXPECT_GE(asked, 1);
        EXPECT_TRUE(lock.owns_lock());
    }
}

TEST(SystemClockTest, AWaitEndsWhenTheConditionIsMetAndNotified) {
    platform::SystemClock clock;
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::unique_lock<std::mutex> lock(mutex);
    // The thread can take the lock only once the wait has let it go.
    std::thread other([&] {
        {
            std::lock_guard<std::mutex> guard(mutex);
            done = true;
        }
        condition.notify_all();
    });
    const auto start = std::chrono::steady_clock::now();
    const bool ended = clock.wait(condition, lock, 120'000, [&] { return done; });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(lock.owns_lock());
    // Two minutes asked: a wait that missed the notification would last them all.
    EXPECT_LT(waited, std::chrono::minutes(1));
    // Released before the join, because the thread needs the mutex to finish if the wait ended
    // before it got its turn.
    lock.unlock();
    other.join();
    // Not met: the whole time passes.
    lock.lock();
    // No other thread is left to notify, so only the 1 ms limit can end this wait.
    EXPECT_FALSE(clock.wait(condition, lock, 1, [] { return false; }));
}

TEST(CurrentClockTest, ScopedClocksNestAndRestore) {
    platform::Clock* system = &platform::clock();
    EXPECT_NE(dynamic_cast<platform::SystemClock*>(system), nullptr);
    ManualClock outer(7000);
    {
        platform::ScopedClock use_outer(outer);
        EXPECT_EQ(&platform::clock(), &outer);
        EXPECT_EQ(platform::tick_count(), 7u);
        // Declared outside the inner block so that it outlives the scope that makes it current.
        // Only the innermost clock moves: the 8 ms sleep takes it from 42000 to 50000 us and
        // leaves the outer one at 7000.
        ManualClock inner(42000);
        {
            platform::ScopedClock use_inner(inner);
            EXPECT_EQ(platform::tick_count(), 42u);
            platform::sleep_ms(8);
            EXPECT_EQ(inner.now_us(), 50000u);
            EXPECT_EQ(platform::performance_counter(), 50000);
            EXPECT_EQ(platform::performance_frequency(), 1000000);
            EXPECT_EQ(platform::cpu_timestamp(), 50000000u);
        }
        EXPECT_EQ(&platform::clock(), &outer);
        EXPECT_EQ(outer.now_us(), 7000u);
    }
    EXPECT_EQ(&platform::clock(), system);

    platform::set_clock(&outer);
    EXPECT_EQ(&platform::clock(), &outer);
    // A null pointer selects the system clock again, the same object as before any replacement.
    platform::set_clock(nullptr);
    EXPECT_EQ(&platform::clock(), system);
}

TEST(SystemClockTest, ReadingsAgreeAndNeverGoBack) {
    platform::SystemClock clock;
    EXPECT_EQ(clock.counter_frequency(), 1000000000);
    std::int64_t previous = clock.counter();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t before = clock.counter();
        const std::uint32_t tick = clock.tick_count();
        const std::int64_t after = clock.counter();
        ASSERT_LE(previous, before);
        ASSERT_LE(before, after);
        // The tick count is the counter in milliseconds, cut to 32 bits.
        const auto low = static_cast<std::uint32_t>(before / 1000000);
        const auto high = static_cast<std::uint32_t>(after / 1000000);
        // Unsigned differences keep the range check right across a wrap. With low 0xFFFFFFFF, tick
        // 0 and high 1 it compares 1 <= 2, where a plain low <= tick would fail.
        ASSERT_TRUE(tick - low <= high - low) << tick << " not in " << low << ".." << high;
        previous = after;
    }
    const std::uint64_t stamp = clock.cpu_timestamp();
    EXPECT_GE(clock.cpu_timestamp(), stamp);
}

}  // namespace
