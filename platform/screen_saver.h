#pragma once
// The desktop's screen saver as the window system reports it. The program does not keep the
// saver from starting; it looks at its timeout and at the time since the user's last input to
// stop its own work before the saver starts.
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

}  // namespace platform
