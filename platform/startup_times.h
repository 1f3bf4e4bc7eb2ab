#pragma once
// How long the program takes to show itself: milestones of its start, each measured from the
// moment the kernel created the process (so the loading of the shared libraries before `main`
// counts too). The process start is known to the kernel's clock tick (10 ms on most systems);
// the milestones to the microsecond.
//
// When HARVORA_STARTUP_TIMES names a file, the milestones are written there once the first
// frame has been presented, one line each: the name, the milliseconds since the process
// started, and the program's processor time (user + system) at that moment:
//
//     process_start 0.0 0.0
//     main 92.4 61.0
//     video 141.7 88.2
//     first_present 233.0 150.3
//
// A milestone noted after the first frame (the game's "main_menu") is added to the file at
// once. Nothing is measured or written without the variable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct StartupMilestone {
    std::string name;
    double wall_ms = 0.0;  // since the process started
    double cpu_ms = 0.0;   // processor time of the whole process until then
};

// Notes a milestone (only its first time; later calls with the same name are ignored); after
// the first present the file is written again with it. Cheap and thread-safe; does nothing
// unless HARVORA_STARTUP_TIMES is set.
void mark_startup(std::string_view milestone);

// Notes "first_present" and writes the milestones to the file; the presentation calls it after
// every successful present, and only the first one counts.
void mark_first_present();

// The milestones noted so far, "process_start" first.
std::vector<StartupMilestone> startup_milestones();

// Reads a file written by mark_first_present(); nothing when it cannot be read or a line is
// not a milestone.
std::optional<std::vector<StartupMilestone>> read_startup_times(const std::string& path);

}  // namespace platform
