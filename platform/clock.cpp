/*
 * Supplies the time that the rest of the program reads through one replaceable clock. An atomic
 * pointer names the installed clock, and null stands for the machine's own, which is made on first
 * use. The machine's clock derives its ticks and counter from the monotonic time, so changes to
 * the wall clock do not disturb them. The manual clock derives every reading from a single
 * microsecond count, which moves by sleeps, waits, explicit advances and the optional step on
 * counter reads.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {

namespace {

std::int64_t monotonic_nanoseconds() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The machine's clock is never destroyed, so code running during static destruction (a last
// log line, say) can still read the time.
SystemClock& system_clock() {
    static SystemClock* const instance = new SystemClock();
    return *instance;
}

std::atomic<Clock*> g_current_clock{nullptr};

// value * numerator / denominator without overflowing for any 64-bit value.
std::uint64_t scale(std::uint64_t value, std::uint64_t numerator, std::uint64_t denominator) {
    // The product is formed in 128 bits; only the quotient is cut to 64.
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(value) * numerator / denominator);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SystemClock

std::uint32_t SystemClock::tick_count() {
    return static_cast<std::uint32_t>(monotonic_nanoseconds() / 1000000);
}

std::int64_t SystemClock::counter() { return monotonic_nanoseconds(); }

std::int64_t SystemClock::counter_frequency() { return 1000000000; }

std::uint64_t SystemClock::cpu_timestamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(monotonic_nanoseconds());
#endif
}

void SystemClock::sleep(std::uint32_t milliseconds) {
    // Split because nanosleep refuses a nanosecond part of a full second or more: 1500 ms becomes
    // 1 s and 500000000 ns.
    timespec wanted {static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000};
    // When a signal interrupts the sleep, the unslept rest lands here and the loop sleeps just
    // that.
    timespec left {};
    while (::nanosleep(&wanted, &left) != 0 && errno == EINTR) wanted = left;
}

bool SystemClock::wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                       std::uint32_t milliseconds, const std::function<bool()>& done) {
    // The lock is released while waiting and held again whenever done() runs, so done() may read
    // what the mutex guards.
    return condition.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
}

// ---------------------------------------------------------------------------------------------
// ManualClock

ManualClock::ManualClock(std::uint64_t start_microseconds) : now_us_(start_microseconds) {}

std::uint32_t ManualClock::tick_count() { return static_cast<std::uint32_t>(now_us_.load() / 1000); }

std::int64_t ManualClock::counter() {
    // The reading shows the time before this read's automatic step.
    const std::uint64_t now = now_us_.fetch_add(auto_step_us_.load());
    // Time has already moved by the step at this point, even if the counter turns out to be
    // unavailable.
    const std::int64_t frequency = frequency_.load();
    if (frequency <= 0) return 0;
    // Rounds down: 2500 us at 44100 ticks a second is 110.25, read as 110.
    return static_cast<std::int64_t>(scale(now, static_cast<std::uint64_t>(frequency), 1000000));
}

std::int64_t ManualClock::counter_frequency() {
    const std::int64_t frequency = frequency_.load();
    return frequency > 0 ? frequency : 0;
}

std::uint64_t ManualClock::cpu_timestamp() { return scale(now_us_.load(), 1000, 1); }

void ManualClock::sleep(std::uint32_t milliseconds) { advance_ms(milliseconds); }

// Leaves the condition and the lock alone: the mutex stays held throughout, and done() is asked
// once, after the time has moved.
bool ManualClock::wait(std::condition_variable&, std::unique_lock<std::mutex>&, std::uint32_t milliseconds,
                       const std::function<bool()>& done) {
    advance_ms(milliseconds);
    return done();
}

void ManualClock::advance_ms(std::uint64_t milliseconds) { now_us_.fetch_add(milliseconds * 1000); }

void ManualClock::advance_us(std::uint64_t microseconds) { now_us_.fetch_add(microseconds); }

void ManualClock::set_counter_frequency(std::int64_t frequency) { frequency_.store(frequency); }

void ManualClock::set_auto_step_us(std::uint64_t microseconds) { auto_step_us_.store(microseconds); }

std::uint64_t ManualClock::now_us() const { return now_us_.load(); }

// ---------------------------------------------------------------------------------------------
// The current clock

Clock& clock() {
    // Pairs with the release in set_clock(), so a thread that sees a new clock also sees it fully
    // constructed.
    Clock* installed = g_current_clock.load(std::memory_order_acquire);
    return installed ? *installed : system_clock();
}

void set_clock(Clock* clock) { g_current_clock.store(clock, std::memory_order_release); }

ScopedClock::ScopedClock(Clock& clock)
    : previous_(g_current_clock.exchange(&clock, std::memory_order_acq_rel)) {}

// Puts back what was installed before, null included, so nested scopes must end in the reverse
// order of their making.
ScopedClock::~ScopedClock() { g_current_clock.store(previous_, std::memory_order_release); }

}  // namespace platform
