/*
 * Gives the thread that made the clock a held reading, while other threads see the machine's time
 * shifted to the same start. Sleeps and waits go to the machine clock and take its time.
 */
#include "framework/app/demo/DemoClock.h"

namespace Lumo {

namespace {

// The clock's counter in microseconds, or its milliseconds where it has no counter.
std::uint64_t MicrosecondsOf(platform::Clock& clock)
{
    const std::int64_t frequency = clock.counter_frequency();
    if (frequency <= 0)
        return static_cast<std::uint64_t>(clock.tick_count()) * 1000u;
    // At 10,000,000 ticks a second, 25,000,003 ticks give 2,000,000 for the whole seconds and
    // 500,000 for the rest.
    const auto ticks = static_cast<std::uint64_t>(clock.counter());
    const auto perSecond = static_cast<std::uint64_t>(frequency);
    const auto micro = static_cast<std::uint64_t>(DemoClock::kTicksPerSecond);
    // Whole seconds and the rest apart, so that nothing overflows.
    return ticks / perSecond * micro + ticks % perSecond * micro / perSecond;
}

}  // namespace

// Must be built on the main thread, whose id is taken here.
DemoClock::DemoClock(platform::Clock& machine, std::uint64_t startUs)
    : machine_(machine), mainThread_(std::this_thread::get_id()), readingUs_(startUs)
{
    // May wrap below zero; adding it back in MachineUs wraps again and gives startUs at this
    // moment.
    machineOffsetUs_ = startUs - MicrosecondsOf(machine_);
}

std::uint64_t DemoClock::MachineUs() { return MicrosecondsOf(machine_) + machineOffsetUs_; }

std::uint64_t DemoClock::NowUs()
{
    return std::this_thread::get_id() == mainThread_ ? readingUs_.load() : MachineUs();
}

std::uint32_t DemoClock::tick_count() { return static_cast<std::uint32_t>(NowUs() / 1000u); }

std::int64_t DemoClock::counter() { return static_cast<std::int64_t>(NowUs()); }

// Matches counter, which returns microseconds.
std::int64_t DemoClock::counter_frequency() { return kTicksPerSecond; }

std::uint64_t DemoClock::cpu_timestamp() { return machine_.cpu_timestamp(); }

void DemoClock::sleep(std::uint32_t milliseconds) { machine_.sleep(milliseconds); }

bool DemoClock::wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                     std::uint32_t milliseconds, const std::function<bool()>& done)
{
    return machine_.wait(condition, lock, milliseconds, done);
}

// Reads the running time on every thread, the main one included, unlike tick_count.
std::uint32_t DemoClock::pace_tick_count() { return static_cast<std::uint32_t>(MachineUs() / 1000u); }

}  // namespace Lumo
