#pragma once
// The desktop's screen saver as the window system reports it, and what the program lets the
// desktop do while the user gives no input. The program looks at the saver's timeout and at
// the time since the user's last input to stop its own work before the saver starts; where it
// refuses the saver (or the monitor's power saving), the window system keeps it from starting.
#include <cstdint>
#include <optional>

namespace platform {

struct ScreenSaverState {
    // Seconds without input before the saver starts; 0 when it never starts.
    int timeout_seconds = 0;
    // The saver shows now.
    bool running = false;
    // When the user last gave input (on tick_count()): anywhere on the desktop where the
    // window system tells, else to the program's own windows; nothing before the video runs.
    std::optional<std::uint32_t> last_input_tick;
};

// Without a window system that has a screen saver (headless, or an X server without its
// screen-saver extension) the saver never starts.
ScreenSaverState screen_saver_state();

// What the desktop may do while no input comes: start its screen saver, and power the monitor
// down.
struct IdleActions {
    bool screen_saver = true;
    bool monitor_power_save = true;

    friend bool operator==(const IdleActions&, const IdleActions&) = default;
};

// Both are allowed with each start of the video, until the program says otherwise; a change
// reaches the window system at once. Main thread; nothing without a running video. An X server
// holds its saver and the monitor's power saving back together, so there a refusal of either
// holds back both; it ends with the program's connection, however the program ends.
void allow_idle_actions(const IdleActions& allowed);

}  // namespace platform
