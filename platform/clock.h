#pragma once
// Time. Every reader of time goes through the current Clock, so tests and demo playback can
// install a ManualClock and get exact, repeatable timing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, wrapping around at 2^32 (callers compare
    // differences, which stay right across the wrap).
    virtual std::uint32_t tick_count() = 0;
    // High-resolution counter and its ticks per second; a frequency of 0 means "unavailable".
    virtual std::int64_t counter() = 0;
    virtual std::int64_t counter_frequency() = 0;
    // Processor time-stamp counter (rdtsc where there is one).
    virtual std::uint64_t cpu_timestamp() = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
    // Waits on the condition (the caller holds the lock) until done() holds or the time has
    // passed, and returns done(). The machine's clock wakes as soon as the condition is
    // notified with done() true; a manual clock lets the whole time pass at once, as sleep()
    // does, so that frames stay exact whatever the other thread does meanwhile.
    virtual bool wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                      std::uint32_t milliseconds, const std::function<bool()>& done) = 0;
    // Milliseconds by which loops pace themselves and waits measure what they waited. A clock
    // that stands in for the time a program sees (a demo's, which stands still between
    // updates) gives the time that goes on here; every other clock its tick_count().
    virtual std::uint32_t pace_tick_count() { return tick_count(); }
    // Whether sleep() and wait() take the machine's time, so that a wait can block until it is
    // woken; false for a clock that moves on when slept on, which waits in short steps.
    virtual bool waits_in_machine_time() const { return false; }
};

// The real clock of the machine.
class SystemClock final : public Clock {
public:
    bool waits_in_machine_time() const override { return true; }
    std::uint32_t tick_count() override;
    std::int64_t counter() override;
    std::int64_t counter_frequency() override;
    std::uint64_t cpu_timestamp() override;
    void sleep(std::uint32_t milliseconds) override;
    bool wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
              std::uint32_t milliseconds, const std::function<bool()>& done) override;
};

// A clock that moves only when told to. sleep() advances it by the time slept. The counter
// runs at 1,000,000 ticks a second unless set otherwise; the time stamp counter at 1 GHz.
// With an automatic step, every counter() read advances time by that many microseconds,
// so code that spins on the counter terminates.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint64_t start_microseconds = 0);
    std::uint32_t tick_count() override;
    std::int64_t counter() override;
    std::int64_t counter_frequency() override;
    std::uint64_t cpu_timestamp() override;
    void sleep(std::uint32_t milliseconds) override;
    bool wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
              std::uint32_t milliseconds, const std::function<bool()>& done) override;

    void advance_ms(std::uint64_t milliseconds);
    void advance_us(std::uint64_t microseconds);
    void set_counter_frequency(std::int64_t frequency);  // 0 makes the counter unavailable
    void set_auto_step_us(std::uint64_t microseconds);
    std::uint64_t now_us() const;

private:
    std::atomic<std::uint64_t> now_us_;
    std::atomic<std::int64_t> frequency_{1000000};
    std::atomic<std::uint64_t> auto_step_us_{0};
};

// The clock in use. set_clock(nullptr) returns to the system clock. The caller keeps the
// clock it installs alive while it is installed.
Clock& clock();
void set_clock(Clock* clock);

// Installs a clock for the life of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Shorthands for the current clock.
inline std::uint32_t tick_count() { return clock().tick_count(); }
inline std::uint32_t pace_tick_count() { return clock().pace_tick_count(); }
inline std::int64_t performance_counter() { return clock().counter(); }
inline std::int64_t performance_frequency() { return clock().counter_frequency(); }
inline std::uint64_t cpu_timestamp() { return clock().cpu_timestamp(); }
inline void sleep_ms(std::uint32_t milliseconds) { clock().sleep(milliseconds); }
inline bool wait_ms(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                    std::uint32_t milliseconds, const std::function<bool()>& done) {
    return clock().wait(condition, lock, milliseconds, done);
}

}  // namespace platform
