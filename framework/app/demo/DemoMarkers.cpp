/*
 * Converts between updates and times counted back from the demo's end, taking frameTime as the
 * milliseconds of one update. The jump dialog chains two of the functions: the typed text becomes
 * seconds, and the seconds become an update number. Either step gives nothing when its input is
 * unusable.
 */
#include "framework/app/demo/DemoMarkers.h"

#include <cstdint>

#include "framework/base/FormatString.h"

namespace Lumo {

namespace {

// Larger totals cannot name a time inside any demo an int counts in updates.
constexpr std::int64_t kMaxJumpSeconds = 100LL * 24 * 3600;

bool IsSpace(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

std::string DemoMarkerLine(const std::string& name, int markerUpdate, int demoLength, int frameTime)
{
    // Multiplied in 64 bits before dividing, and rounded down: marker 1000 of 10000 updates at 10
    // ms gives 9000 * 10 / 1000 = 90, shown as 00:01:30.
    const std::int64_t seconds = (static_cast<std::int64_t>(demoLength) - markerUpdate) * frameTime / 1000;
    return name + FormatToString(" (%02d:%02d:%02d)", static_cast<int>(seconds / 3600),
                                 static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

std::optional<int> ParseDemoJumpSeconds(std::string_view text)
{
    std::int64_t total = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        std::int64_t number = 0;
        const std::size_t digitsStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number = number * 10 + (text[i] - '0');
            // Tested after each digit, so a long run of digits is refused long before the number
            // could overflow.
            if (number > kMaxJumpSeconds)
                return std::nullopt;
            ++i;
        }
        // Each part needs a digit, which refuses "", "1:" and "1::30".
        if (i == digitsStart)
            return std::nullopt;
        // For "1:30" the total is 1 after the first part, then 1 * 60 + 30 = 90.
        total = total * 60 + number;
        if (total > kMaxJumpSeconds)
            return std::nullopt;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i == text.size())
            return static_cast<int>(total);
        if (text[i] != ':')
            return std::nullopt;
        ++i;
    }
}

std::optional<int> DemoJumpTarget(int seconds, int demoLength, int frameTime)
{
    if (seconds < 0 || frameTime <= 0)
        return std::nullopt;
    // With 90 seconds, 10000 updates and 10 ms, this is 10000 - 91 * 1000 / 10 = 900.
    const std::int64_t target =
        static_cast<std::int64_t>(demoLength) - (static_cast<std::int64_t>(seconds) + 1) * 1000 / frameTime;
    if (target < 0 || target > demoLength)
        return std::nullopt;
    return static_cast<int>(target);
}

}  // namespace Lumo
