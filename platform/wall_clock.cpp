/*
 * Reads the system clock as local time, unless a ScopedFixedLocalTime has put a value in the
 * process-wide slot that one mutex guards.
 */
#include "platform/wall_clock.h"

#include <sys/time.h>

#include <ctime>
#include <mutex>

namespace platform {

namespace {

std::mutex& FixedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<LocalTime>& Fixed()
{
    static std::optional<LocalTime> fixed;
    return fixed;
}

}  // namespace

LocalTime local_time()
{
    {
        std::lock_guard<std::mutex> lock(FixedMutex());
        if (Fixed())
            return *Fixed();
    }
    timeval now{};
    ::gettimeofday(&now, nullptr);
    const std::time_t seconds = now.tv_sec;
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    LocalTime result;
    // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.weekday = parts.tm_wday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    // Cut, not rounded, so 999999 microseconds stay 999.
    result.millisecond = static_cast<int>(now.tv_usec / 1000);
    return result;
}

ScopedFixedLocalTime::ScopedFixedLocalTime(const LocalTime& fixed)
{
    std::lock_guard<std::mutex> lock(FixedMutex());
    // Kept so that scopes can nest; they must end in reverse order.
    previous_ = Fixed();
    Fixed() = fixed;
}

ScopedFixedLocalTime::~ScopedFixedLocalTime()
{
    std::lock_guard<std::mutex> lock(FixedMutex());
    Fixed() = previous_;
}

}  // namespace platform
