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

// Installs the handlers; call before SDL's video starts. SDL keeps the handler it finds then
// as the one its own passes errors to, and puts it back when its video stops, just before it
// closes its connections (its second one carries requests to our windows too, so errors
// still arrive then).
void install_error_handlers();

// Lets the process live on when the connection under this SDL window breaks (once per start;
// nothing unless SDL runs on X11).
void watch_connection(SDL_Window* window);

// Waits until the X server has answered every request sent so far on SDL's connection, so
// that the errors they cause reach the handlers.
void drain_errors();

// Puts back the handlers found at installation, after SDL's video has stopped.
void remove_error_handlers();

struct Losses {
    // Resources that errors named as missing (windows, drawables), oldest first.
    std::vector<std::uint64_t> missing;
    // The connection to the X server broke: every window is gone.
    bool connection_lost = false;
};

// What the handlers noted since the last call. Safe from any thread.
Losses take_losses();

// Whether the connection to the X server broke since the handlers were installed. Nothing
// may use X then (SDL's second connection would meet the break with Xlib's exit): no
// waking, no waiting on events, no closing of SDL's video.
bool connection_lost();

}  // namespace platform::detail::x11
