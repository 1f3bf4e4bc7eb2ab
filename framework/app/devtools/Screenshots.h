#pragma once
// Numbered screenshots: "image<N>.png" in the "_screenshots" folder of the application-data
// folder, each one numbered after the highest already there.
#include <string>
#include <vector>

namespace Lumo {

inline constexpr char kScreenshotFolder[] = "_screenshots";

// The number of "image<N>.png" (N a decimal int, optionally signed, the whole name), or
// false for any other name, a number that does not fit an int among them.
bool ParseScreenshotNumber(const std::string& name, int& number);
// The highest number among the names plus 1 (1 when none has one); 0 when the highest is
// already the largest int, so no number is left.
int NextScreenshotNumber(const std::vector<std::string>& names);

}  // namespace Lumo
