#pragma once
// The texts and numbers behind the demo dialogs: a marker's line in the marker list, and the
// time entered in "Jump To Time" (colon-separated numbers, each step multiplying by 60: "1:30"
// is 90 seconds) turned into the update to run to, counted back from the demo's end.
#include <optional>
#include <string>
#include <string_view>

namespace Lumo {

// "name (hh:mm:ss)" with the time from the marker to the end of the demo.
std::string DemoMarkerLine(const std::string& name, int markerUpdate, int demoLength, int frameTime);

// The seconds of "s", "m:s", "h:m:s" ... ; nothing for an empty or malformed text or one
// beyond a day's worth of hours. Spaces around the numbers are allowed.
std::optional<int> ParseDemoJumpSeconds(std::string_view text);

// The update that lies `seconds` + 1 before the demo's end; nothing when that lies outside
// the demo.
std::optional<int> DemoJumpTarget(int seconds, int demoLength, int frameTime);

}  // namespace Lumo
