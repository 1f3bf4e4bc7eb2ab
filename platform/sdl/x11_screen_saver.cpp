/*
 * Reads the X server's screen saver state and lifts a suspension of it, both over the connection
 * SDL holds for the given window. Each function gets the display from x_display(), gives up when
 * there is none, and makes its requests inside guarded(), so that a connection lost midway ends
 * them there.
 */
#include "platform/sdl/x11_screen_saver.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/sdl/x11_errors.h"

namespace platform::detail::x11 {

namespace {

Display* x_display(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

std::optional<ScreenSaverReport> screen_saver_report(SDL_Window* window)
{
    Display* display = x_display(window);
    if (display == nullptr) return std::nullopt;
    // Filled inside the guarded call, which keeps no object of its own that needs destroying.
    ScreenSaverReport report;
    bool known = false;
    // Allocated outside the guarded call, so that the XFree() below still runs when a lost
    // connection ends that call midway.
    XScreenSaverInfo* saver = XScreenSaverAllocInfo();
    if (saver == nullptr) return std::nullopt;
    guarded([&] {
        int event_base = 0;
        int error_base = 0;
        if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) return;
        int timeout = 0;
        int interval = 0;
        int blanking = 0;
        int exposures = 0;
        XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
        if (!XScreenSaverQueryInfo(display, XDefaultRootWindow(display), saver)) return;
        report.timeout_seconds = timeout > 0 ? timeout : 0;
        report.running = saver->state == ScreenSaverOn;
        report.idle_ms = static_cast<std::uint32_t>(saver->idle);
        // Set last: after an early return or an ended call it is still false, and the report is
        // dropped.
        known = true;
    });
    XFree(saver);
    if (!known) return std::nullopt;
    return report;
}

void end_screen_saver_suspension(SDL_Window* window)
{
    Display* display = x_display(window);
    if (display == nullptr) return;
    guarded([&] {
        int event_base = 0;
        int error_base = 0;
        // Version 1.0 stops at the test below; 1.1 and 2.0 pass, as the minor number counts only
        // under major 1.
        int major = 0;
        int minor = 0;
        // Suspending came with version 1.1 of the extension. The server counts a client's
        // suspensions and forgets a release that has none to end.
        if (!XScreenSaverQueryExtension(display, &event_base, &error_base) ||
            !XScreenSaverQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 1))
            return;
        XScreenSaverSuspend(display, False);
        // The suspend request has no reply to wait for, so without the flush it could stay in
        // Xlib's buffer.
        XFlush(display);
    });
}

}  // namespace platform::detail::x11
