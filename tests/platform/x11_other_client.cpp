/*
 * Finds the X window beneath an SDL window and acts on it or inspects it through plain Xlib.
 * Destroying, closing and the viewable test each open a connection of their own and close it
 * before returning, so the server sees a separate client. Reading pixels goes over SDL's
 * connection instead.
 */
#include "x11_other_client.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace platform_test {

bool destroy_from_another_client(const char* display, SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version from the struct, so it has to be filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* other = XOpenDisplay(display);
    if (!other) return false;
    XDestroyWindow(other, info.info.x11.window);
    // Xlib only queues the destroy request; XSync sends it and waits until the server has handled
    // it.
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

bool close_as_window_manager(const char* display, SDL_Window* window) {
    const unsigned long target = x_window_of(window);
    if (target == 0) return false;
    Display* other = XOpenDisplay(display);
    if (!other) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const Status sent = XSendEvent(other, target, False, NoEventMask, &event);
    XSync(other, False);
    XCloseDisplay(other);
    // A nonzero status means the event could be sent, not that the window has closed.
    return sent != 0;
}

bool viewable_for_another_client(const char* display, unsigned long x_window) {
    Display* other = XOpenDisplay(display);
    if (!other) return false;
    XWindowAttributes attributes{};
    const bool viewable = XGetWindowAttributes(other, x_window, &attributes) && attributes.map_state == IsViewable;
    XCloseDisplay(other);
    return viewable;
}

SDL_Window* sdl_window_titled(const char* title) {
    // SDL numbers windows upwards from 1 and returns null for an unused id. Of several windows
    // with the same title, the lowest id wins.
    for (Uint32 id = 1; id < 10000; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && std::string(SDL_GetWindowTitle(w)) == title) return w;
    }
    return nullptr;
}

unsigned long x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// The three outputs are written only on success; every false return leaves them as they were.
bool read_shown_pixels(SDL_Window* window, int& width, int& height, std::vector<std::uint32_t>& argb) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    // XGetImage on a window that is not viewable raises an X error, which by default ends the
    // process, so the state is tested first.
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    const bool rgb888 = image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (rgb888) {
        width = attributes.width;
        height = attributes.height;
        // Rows are packed without padding: at width 800, pixel (3, 2) lands at 2 * 800 + 3 = 1603.
        argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return rgb888;
}

}  // namespace platform_test
