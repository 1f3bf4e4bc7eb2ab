/*
 * Parses integer lists and measures time as the distance between a tick source and a stored start.
 * Conversions divide by the timer's own frequency function, so source and frequency must describe
 * the same clock.
 */
#include "foundation/helpers.h"

#include <sstream>
#include <string>

#include "platform/clock.h"

namespace tovek {

void parse_int_list(std::vector<std::int32_t>& list, std::string_view text) {
    list.clear();
    std::istringstream in{std::string(text)};
    std::int32_t value = 0;
    char separator = 0;
    while (in >> value) {
        list.push_back(value);
        // A trailing separator does no harm: "10;" stores 10, takes the ";" and ends at the next
        // integer read.
        if (!(in >> separator)) break;
    }
}

std::int64_t performance_counter() {
    // The same test as in performance_counter_frequency(), so millisecond ticks are paired with
    // 1000 per second.
    if (platform::performance_frequency() <= 0) return platform::tick_count();
    return platform::performance_counter();
}

std::int64_t performance_counter_frequency() {
    const std::int64_t frequency = platform::performance_frequency();
    return frequency > 0 ? frequency : 1000;
}

TickTimer::TickTimer(std::int64_t offset, TickSource source, TickFrequency frequency)
    : source_(source), frequency_(frequency), start_(source() + offset) {}

std::int64_t TickTimer::ticks_per_second() const {
    const std::int64_t frequency = frequency_();
    // Keeps the divisions in elapsed_ms() and running_ms() from dividing by zero.
    return frequency > 0 ? frequency : 1;
}

std::int64_t TickTimer::elapsed_ticks() const { return source_() - start_; }

std::int64_t TickTimer::ticks() const { return frozen_ ? frozen_value_ : elapsed_ticks(); }

std::int64_t TickTimer::elapsed_ms() const { return ticks() * 1000 / ticks_per_second(); }

std::uint64_t TickTimer::running_ms() const {
    return static_cast<std::uint64_t>(ticks()) * 1000u / static_cast<std::uint64_t>(ticks_per_second());
}

void TickTimer::set_elapsed_ticks(std::int64_t ticks) {
    frozen_value_ = ticks;
    if (source_() <= ticks) {
        start_ = 0;
        return;
    }
    // With the source at 5000 and ticks at 200, start_ becomes 4800, so elapsed_ticks() counts on
    // from 200.
    start_ = source_() - ticks;
}

}  // namespace tovek
