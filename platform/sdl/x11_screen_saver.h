#pragma once
// The X server's screen saver, read through its screen-saver extension on SDL's connection:
// the timeout the desktop set, whether the saver shows, and how long the server has had no
// input from the user.
#include <cstdint>
#include <optional>

struct SDL_Window;

namespace platform::detail::x11 {

struct ScreenSaverReport {
    int timeout_seconds = 0;  // 0: the saver never starts
    bool running = false;
    std::uint32_t idle_ms = 0;
};

// Nothing when SDL does not run on X11, the server lacks the extension or the connection is
// lost. Main thread.
std::optional<ScreenSaverReport> screen_saver_report(SDL_Window* window);

// Lifts the suspension of the server's saver that SDL made on its connection when it was asked
// to hold the saver back without a session bus: asked to let it start again, SDL ends only
// what it did through the bus. Nothing when the connection holds no suspension. Main thread.
void end_screen_saver_suspension(SDL_Window* window);

}  // namespace platform::detail::x11
