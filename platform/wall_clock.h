#pragma once
// The local date and time of day, for texts that show when something happened (log lines,
// report headers). Tests fix it so such texts come out the same on every run.
#include <cstdint>
#include <optional>

namespace platform {

struct LocalTime {
    int year = 1970;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int weekday = 4;      // 0 Sunday .. 6 Saturday
    int hour = 0;         // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The fixed time while one is set, else the system's local time now.
LocalTime local_time();

// Sets a fixed local time (nothing: back to the system's) for the life of a scope.
class ScopedFixedLocalTime {
public:
    explicit ScopedFixedLocalTime(const LocalTime& fixed);
    ~ScopedFixedLocalTime();
    ScopedFixedLocalTime(const ScopedFixedLocalTime&) = delete;
    ScopedFixedLocalTime& operator=(const ScopedFixedLocalTime&) = delete;

private:
    std::optional<LocalTime> previous_;
};

}  // namespace platform
