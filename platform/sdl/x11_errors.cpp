#include "platform/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>

namespace platform::detail::x11 {

namespace {

std::mutex losses_mutex;
Losses noted;
std::atomic<bool> installed{false};
std::atomic<bool> lost{false};
XErrorHandler previous_error_handler = nullptr;
XIOErrorHandler previous_io_handler = nullptr;
Display* connection = nullptr;

int on_error(Display*, XErrorEvent* error) {
    // A window destroyed behind SDL's back shows up as BadWindow or BadDrawable on the next
    // request that names it: the window no longer exists. Any other error (an extension
    // refusing a request, a bad match) says nothing of that; the request failed and the
    // program goes on.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        std::lock_guard lock(losses_mutex);
        if (noted.missing.size() < 64) noted.missing.push_back(error->resourceid);
    }
    return 0;
}

int on_io_error(Display*) {
    lost = true;
    std::lock_guard lock(losses_mutex);
    noted.connection_lost = true;
    return 0;
}

// Returning from here keeps the process alive; Xlib fails every later request on the dead
// connection without waiting, so the program can close its windows and save its files.
void on_io_error_exit(Display*, void*) {}

}  // namespace

std::uint64_t window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

void install_error_handlers() {
    if (installed.exchange(true)) return;
    lost = false;
    take_losses();
    previous_error_handler = XSetErrorHandler(on_error);
    previous_io_handler = XSetIOErrorHandler(on_io_error);
}

void watch_connection(SDL_Window* window) {
    if (!installed || connection) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    connection = info.info.x11.display;
    XSetIOErrorExitHandler(connection, on_io_error_exit, nullptr);
}

void drain_errors() {
    if (installed && connection && !lost) XSync(connection, False);
}

bool connection_lost() { return lost; }

void remove_error_handlers() {
    if (!installed.exchange(false)) return;
    connection = nullptr;
    // SDL has put back the handler it found when its video started (ours); one that is not
    // ours any more stays.
    const XErrorHandler current = XSetErrorHandler(previous_error_handler);
    if (current != on_error) XSetErrorHandler(current);
    XSetIOErrorHandler(previous_io_handler);
}

Losses take_losses() {
    std::lock_guard lock(losses_mutex);
    Losses out = std::move(noted);
    noted = Losses{};
    return out;
}

}  // namespace platform::detail::x11
