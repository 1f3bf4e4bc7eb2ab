#pragma once
// A local date and time for tests that fix the wall clock.
#include "platform/wall_clock.h"

namespace apptest {

inline platform::LocalTime MakeLocalTime(int year, int month, int day, int weekday, int hour, int minute, int second)
{
    platform::LocalTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.weekday = weekday;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

}  // namespace apptest
