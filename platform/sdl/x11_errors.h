#pragma once
// Errors of the X connection under SDL's windows, turned into something the program can end
// on cleanly. By default Xlib prints an error about a window another client destroyed (or a
// lost connection to the X server) and exits with code 1 from the middle of whatever call
// met it, so the program's own close (settings saved, files closed) never runs. Installed,
// these handlers only note what happened; the backend then closes the windows concerned.
#include <cstdint>
#include <functional>
#include <type_traits>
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

// A look from another thread at the events waiting in SDL's connection: whether the window
// manager asked one of these X windows to close (WM_DELETE_WINDOW, which it sends when the
// window's close button is pressed). The probe takes nothing from the queue, so SDL reads the
// request as ever when its thread pumps again; Xlib locks the connection for each thread. Made
// on the thread that runs SDL's video; it answers false while another thread runs a guarded
// operation. Once the connection is lost (met by the probe itself or by any other call) it
// answers true: the program then closes as on the window's close, and a box open meanwhile
// goes with it. Empty when SDL does not run on X11.
std::function<bool()> close_probe(std::vector<std::uint64_t> windows);

// Puts back the handlers found at installation, after SDL's video has stopped.
void remove_error_handlers();

struct Losses {
    // Resources that errors named as missing (windows, drawables), oldest first.
    std::vector<std::uint64_t> missing;
    // The connection to the X server broke: every window is gone.
    bool connection_lost = false;
};

// How many errors the X server has reported so far, whatever they named: a request that may
// be refused compares the count before it and after a drain. Safe from any thread.
std::uint64_t errors_seen();

// What the handlers noted since the last call. Safe from any thread.
Losses take_losses();

// Whether the connection to the X server broke since the handlers were installed. Nothing
// may use X then (SDL's second connection would meet the break with Xlib's exit): no
// waking, no waiting on events, no closing of SDL's video.
bool connection_lost();

// Runs an operation that talks to the X server, unless the connection is lost. A loss met
// inside it ends the operation there: SDL waits for some events (the mapping of a shown
// window, the unmapping of a hidden one) in a loop that would otherwise spin forever on the
// dead connection. One guarded operation runs at a time, so the thread that meets a loss is
// the one inside it. An ended operation does not unwind: while it talks to the X server, its
// frames may hold no lock and no object that needs destroying. False when the connection is
// lost, before or during it.
bool guarded(void (*operation)(void*), void* context);
template <typename Operation>
bool guarded(Operation&& operation) {
    using Type = std::remove_reference_t<Operation>;
    return guarded([](void* context) { (*static_cast<Type*>(context))(); }, &operation);
}
// As guarded(), but gives up at once (false) while another thread runs a guarded operation:
// for questions from other threads that have an answer of their own to fall back on.
bool guarded_if_free(void (*operation)(void*), void* context);
template <typename Operation>
bool guarded_if_free(Operation&& operation) {
    using Type = std::remove_reference_t<Operation>;
    return guarded_if_free([](void* context) { (*static_cast<Type*>(context))(); }, &operation);
}

}  // namespace platform::detail::x11
