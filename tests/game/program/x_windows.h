#pragma once
// The program's windows on an X display, as another client sees them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace program_test {

// The window's title (WM_NAME), empty when it has none.
inline std::string window_title(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

// The display's top-level windows, bottom first.
inline std::vector<Window> top_level_windows(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return {};
    std::vector<Window> windows(children, children + count);
    if (children) XFree(children);
    return windows;
}

// The process that says it made the window (_NET_WM_PID), or 0.
inline pid_t window_process(Display* display, Window window) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    pid_t process = 0;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && items == 1 && format == 32)
        process = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return process;
}

// A top-level window of the program's on the display (whose owner process is `pid`), or 0.
// With a title, the one with that title (a program may have windows that never show).
inline Window program_window(Display* display, pid_t pid, const char* title = nullptr) {
    for (const Window window : top_level_windows(display))
        if (window_process(display, window) == pid && (!title || window_title(display, window) == title)) return window;
    return 0;
}

// An X error handler that lets the client go on: a request about a window that went meanwhile
// (BadValue or BadWindow) is an order the tests provoke, not a fault, and Xlib's default
// handler would end the test process for it.
inline int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace program_test
