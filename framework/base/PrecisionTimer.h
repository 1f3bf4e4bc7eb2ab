#pragma once
// A stopwatch on the high-resolution counter reporting milliseconds, and the rate of the
// processor's time-stamp counter. Both read time only through platform::clock().
#include <cstdint>

namespace Lumo {

class PrecisionTimer {
public:
    PrecisionTimer() = default;

    // Starts (or restarts) timing from now.
    void Start();
    // Freezes the duration at now; does nothing unless running.
    void Stop();
    // Milliseconds from Start to now while running, to Stop afterwards, 0 before any Start.
    double GetDuration();
    bool IsRunning() const { return running; }

private:
    void UpdateDuration();

    std::int64_t startCount = 0;
    double duration = 0.0;
    bool running = false;
};

// The framework's statistics timer, which the frame-statistics overlay reads.
PrecisionTimer& StatisticsTimer();

// Ticks per second of the processor's time-stamp counter, measured on first use over about
// 10 ms of the high-resolution counter and then kept. When it cannot be measured (no
// counter) the answer is 1.
std::int64_t CpuTicksPerSecond();
// One measurement, not kept: 0 when the counter is unavailable. The calling thread runs at
// the highest priority it may take meanwhile and gets its own priority back afterwards.
std::int64_t MeasureCpuTicksPerSecond();
// Forgets the kept rate, so that the next CpuTicksPerSecond measures again (after the clock
// was replaced).
void ForgetCpuTicksPerSecond();

}  // namespace Lumo
