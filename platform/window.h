#pragma once
// Top-level windows. Positions are screen coordinates of the client area's top-left corner
// (window_frame() gives the decoration around it); sizes are client sizes. Every window has a
// window procedure that the message pump calls for each of its messages. Call these on the
// main thread (the one that started the video); only window_position() and cursor_position()
// may also be called from other threads while the video runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/window_messages.h"

namespace platform {

using WindowProc = std::function<LResult(WindowId window, std::uint32_t code, WParam wparam, LParam lparam)>;

enum class WindowStyle {
    Framed,      // caption, system menu, minimise box
    Borderless,  // no decoration
};

struct WindowDesc {
    std::string title;  // UTF-8
    Size client{640, 480};
    std::optional<Point> position;  // client origin; centred on the work area when absent
    WindowStyle style = WindowStyle::Framed;
    bool maximize_box = false;  // a framed window that the user may maximise (and resize)
    // A window whose frames keep the client size above while the user may give the window any
    // size: frames are scaled into it with their aspect kept and mouse positions are mapped
    // back, so the program sees the client size only. `shown` is its first size on the screen.
    bool scalable = false;
    std::optional<Size> shown;
    bool double_clicks = true;  // a second click becomes a double-click message
    bool visible = false;
    WindowProc proc;            // none: default_window_proc
};

// 0 when the window cannot be made (no video, bad size).
WindowId create_window(const WindowDesc& desc);
// Sends msg::Destroy to the window procedure, then removes the window with its timers and
// queued messages. false for an unknown window.
bool destroy_window(WindowId window);
bool window_exists(WindowId window);

bool set_window_proc(WindowId window, WindowProc proc);
// A pointer the program keeps with the window (the framework keeps its application there).
bool set_window_user_data(WindowId window, void* data);
void* window_user_data(WindowId window);

// Showing, hiding, minimising and restoring report through messages (msg::Size, focus
// messages) as the user's own actions do.
bool show_window(WindowId window);
bool hide_window(WindowId window);
bool minimize_window(WindowId window);
bool restore_window(WindowId window);
// Brings the window to the front and asks for the input focus.
bool activate_window(WindowId window);
bool is_window_visible(WindowId window);
bool is_window_minimized(WindowId window);
bool is_window_maximized(WindowId window);

bool set_window_title(WindowId window, std::string_view utf8);
std::string window_title(WindowId window);
// 32-bit ARGB pixels, rows top to bottom, width * height values.
bool set_window_icon(WindowId window, const std::uint32_t* argb, int width, int height);

bool set_client_size(WindowId window, Size size);
Size client_size(WindowId window);
// The size a window takes on the screen: client_size() except for a scalable window.
Size window_shown_size(WindowId window);
// Where a point of the window's client area on the screen lies in what the program draws: the
// point itself except for a scalable window, whose mouse input is mapped the same way. Over
// the bars beside the frame of a full-screen window it is the frame's nearest edge.
Point drawn_point(WindowId window, Point shown);
bool set_window_position(WindowId window, Point client_origin);
Point window_position(WindowId window);

// The decoration around the client area, in pixels (all 0 for a borderless window, and when
// the window system cannot tell yet).
struct FrameInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const FrameInsets&, const FrameInsets&) = default;
};
FrameInsets window_frame(WindowId window);

// Full screen covers the desktop; presented frames are scaled to it with their aspect kept. A
// scalable window keeps mapping the mouse onto its frame, the bars included (drawn_point).
bool set_fullscreen(WindowId window, bool fullscreen);
bool is_fullscreen(WindowId window);

// While a window holds the capture, mouse input outside it is still delivered to it.
bool set_mouse_capture(WindowId window);
void release_mouse_capture();
WindowId mouse_capture();

// The window with the input focus, the window under the mouse (0 for none), and the mouse
// position in screen coordinates.
WindowId active_window();
WindowId window_under_cursor();
Point cursor_position();

Size desktop_size();
Rect desktop_work_area();  // the desktop without panels and task bars
int display_refresh_rate();  // hertz; 0 when unknown

}  // namespace platform
