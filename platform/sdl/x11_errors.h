#pragma once
// Errors of the X connection under SDL's windows, turned into something the program can end
// on cleanly. By default Xlib prints an error about a window another client destroyed (or a
// lost connection to the X server) and exits with code 1 from the middle of whatever call
// met it, so the program's own close (settings saved, files closed) never runs. Installed,
// these handlers only note what happened; the backend then closes the windows concerned.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace platform::detail::x11 {

// The X window of an SDL window, or 0 when SDL does not run on X11.
std::uint64_t window_of(SDL_Window* window);

// Installs the handlers for the connection of this SDL window (once; later calls do nothing).
// Nothing happens unless SDL runs on X11.
void install_error_handlers(SDL_Window* window);

// Waits until the X server has answered every request sent so far, so that the errors they
// cause reach the handlers while they are installed.
void drain_errors();

// Puts back the handlers found at installation. SDL sets Xlib's default handler again when
// its video stops, and errors arriving after that end the process: drain_errors() first.
void remove_error_handlers();

struct Losses {
    // Resources that errors named as missing (windows, drawables), oldest first.
    std::vector<std::uint64_t> missing;
    // The connection to the X server broke: every window is gone.
    bool connection_lost = false;
};

// What the handlers noted since the last call. Safe from any thread.
Losses take_losses();

}  // namespace platform::detail::x11
