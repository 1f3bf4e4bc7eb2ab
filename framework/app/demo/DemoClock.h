#pragma once
// The time the program sees while a demo is recorded or played back. On the thread that made
// the clock (the program's main thread) time stands still between the starts of updates:
// every read gives the reading taken as the current update began, so timers the program starts
// and reads there see the same times in a recording and in its playback, however fast or slow
// the playback runs. The recording takes each reading from the machine's time and logs the
// step (LumoAppBase::StepDemoClock); playback moves on by the logged steps.
//
// Other threads, and the loop's pacing (pace_tick_count), read the machine's time shifted to
// start where the demo's time starts, so that a time taken on one thread and compared on
// another is still near. Sleeps and waits are the machine's. The counter runs at 1,000,000
// ticks a second; the processor's time stamp is the machine's (it serves only profiling).
//
//     DemoClock clock(platform::clock(), startUs);
//     platform::ScopedClock installed(clock);
//     clock.Advance(clock.MachineUs() - clock.ReadingUs());   // an update begins (recording)
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/clock.h"

namespace Lumo {

class DemoClock final : public platform::Clock {
public:
    static constexpr std::int64_t kTicksPerSecond = 1000000;

    // Stands in for `machine` (which outlives it); the reading starts at startUs microseconds.
    DemoClock(platform::Clock& machine, std::uint64_t startUs);

    std::uint32_t tick_count() override;
    std::int64_t counter() override;
    std::int64_t counter_frequency() override;
    std::uint64_t cpu_timestamp() override;
    void sleep(std::uint32_t milliseconds) override;
    bool wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, std::uint32_t milliseconds,
              const std::function<bool()>& done) override;
    std::uint32_t pace_tick_count() override;
    // Its sleeps and waits are those of the clock it stands in for.
    bool waits_in_machine_time() const override { return machine_.waits_in_machine_time(); }

    // The main thread's reading, in microseconds.
    std::uint64_t ReadingUs() const { return readingUs_.load(); }
    // The machine's time now, in microseconds on the demo's scale.
    std::uint64_t MachineUs();
    // An update begins: the main thread's reading moves on by the step.
    void Advance(std::uint64_t stepUs) { readingUs_.fetch_add(stepUs); }

private:
    std::uint64_t NowUs();

    platform::Clock& machine_;
    const std::thread::id mainThread_;
    // Added to the machine's microseconds (modulo 2^64) to put them on the demo's scale.
    std::uint64_t machineOffsetUs_ = 0;
    std::atomic<std::uint64_t> readingUs_;
};

}  // namespace Lumo
