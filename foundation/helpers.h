#pragma once
// Small shared helpers: integer lists from texts, the tick counter and a tick deadline timer.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovek {

// Clears the list, then reads "integer, one separator character" again and again. White space
// is skipped before each integer and each separator, so the separator is the next non-blank
// character, whatever it is. Reading stops where no integer follows. "10;20;30" and
// "10, 20, 30" give three numbers; "10 20 30" gives 10, 0 and 0 (the 2 and the 3 are taken as
// separators); "1,,2" gives only 1.
void parse_int_list(std::vector<std::int32_t>& list, std::string_view text);

// The high-resolution counter, or the milliseconds since start when there is none.
std::int64_t performance_counter();
// Ticks per second of performance_counter() as the clock in use counts them now (1000 when
// there is no high-resolution counter).
std::int64_t performance_counter_frequency();

inline std::int32_t square(std::int32_t n) { return n * n; }

// Where a TickTimer reads its ticks: performance_counter() for every timer but the
// profiler's, which reads cpu_ticks() (foundation/cpu_info.h).
using TickSource = std::int64_t (*)();
// How many ticks of a source make a second.
using TickFrequency = std::int64_t (*)();

// A timer in ticks of its tick source. The source decides the frequency too, asked afresh
// each time, so a timer follows the clock installed when it is read.
class TickTimer {
public:
    // Starts offset ticks from now.
    explicit TickTimer(std::int64_t offset = 0, TickSource source = &performance_counter,
                       TickFrequency frequency = &performance_counter_frequency);

    // Ticks per second of performance_counter() (performance_counter_frequency()).
    static std::int64_t frequency() { return performance_counter_frequency(); }
    // Ticks per second of this timer's source.
    std::int64_t ticks_per_second() const;

    std::int64_t elapsed_ticks() const;
    // The frozen value while frozen, else the elapsed ticks.
    std::int64_t ticks() const;
    std::int64_t elapsed_ms() const;
    std::uint64_t running_ms() const;
    // Frozen value = t; start = now - t (0 when now is not greater than t).
    void set_elapsed_ticks(std::int64_t ticks);
    void restart() { set_elapsed_ticks(0); }

private:
    TickSource source_;
    TickFrequency frequency_;
    std::int64_t start_;
    std::int64_t frozen_value_ = 0;
    bool frozen_ = false;
};

}  // namespace tovek
