#include "framework/base/PrecisionTimer.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/threads.h"

namespace Lumo {

namespace {

std::atomic<std::int64_t> gCpuTicksPerSecond{0};

// Raises the calling thread's priority for the life of the object.
class RaisedPriority {
public:
    RaisedPriority() : previous(platform::current_thread_priority()) {
        // Refused without privileges; the measurement then runs at the usual priority.
        platform::set_current_thread_priority(platform::ThreadPriority::Highest);
    }
    ~RaisedPriority() { platform::set_current_thread_priority(previous); }
    RaisedPriority(const RaisedPriority&) = delete;
    RaisedPriority& operator=(const RaisedPriority&) = delete;

private:
    platform::ThreadPriority previous;
};

}  // namespace

void PrecisionTimer::Start() {
    running = true;
    startCount = platform::clock().counter();
}

void PrecisionTimer::Stop() {
    if (!running)
        return;
    UpdateDuration();
    running = false;
}

double PrecisionTimer::GetDuration() {
    if (running)
        UpdateDuration();
    return duration;
}

void PrecisionTimer::UpdateDuration() {
    platform::Clock& clock = platform::clock();
    const std::int64_t now = clock.counter();
    const std::int64_t frequency = clock.counter_frequency();
    // Without a counter there is nothing to measure; the duration keeps its last value.
    if (frequency <= 0)
        return;
    duration = static_cast<double>((now - startCount) * 1000) / static_cast<double>(frequency);
}

PrecisionTimer& StatisticsTimer() {
    static PrecisionTimer timer;
    return timer;
}

std::int64_t MeasureCpuTicksPerSecond() {
    RaisedPriority raised;
    platform::Clock& clock = platform::clock();
    const std::int64_t frequency = clock.counter_frequency();
    if (frequency <= 0)
        return 0;
    const std::int64_t start = clock.counter();
    // 10 ms, but at least one tick of a very slow counter.
    const std::int64_t target = start + (frequency / 100 > 0 ? frequency / 100 : 1);
    const std::uint64_t firstStamp = clock.cpu_timestamp();
    std::int64_t now = start;
    while (now < target)
        now = clock.counter();
    const std::uint64_t secondStamp = clock.cpu_timestamp();
    // The rate over the interval really measured; a counter that went nowhere (or backwards)
    // measured nothing.
    const std::int64_t elapsed = now - start;
    if (elapsed <= 0)
        return 0;
    const double ticks = static_cast<double>(secondStamp - firstStamp);
    return static_cast<std::int64_t>(ticks * static_cast<double>(frequency) / static_cast<double>(elapsed));
}

std::int64_t CpuTicksPerSecond() {
    std::int64_t rate = gCpuTicksPerSecond.load();
    if (rate > 0)
        return rate;
    rate = MeasureCpuTicksPerSecond();
    if (rate <= 0)
        rate = 1;
    gCpuTicksPerSecond.store(rate);
    return rate;
}

void ForgetCpuTicksPerSecond() { gCpuTicksPerSecond.store(0); }

}  // namespace Lumo
