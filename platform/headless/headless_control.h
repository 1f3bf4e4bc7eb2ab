#pragma once
// Test control of the headless backend: input injected as raw events (turned into the same
// message records as the SDL backend makes from the same input), the emulated desktop, and
// what the program gave the window system (icons, cursors). Every function returns false /
// nothing unless the headless backend runs.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/cursor.h"
#include "platform/geometry.h"
#include "platform/raw_input.h"
#include "platform/screen_saver.h"
#include "platform/window.h"

namespace platform::headless {

// Queues an event for a window, as if the user had made it now (on platform::clock(); the
// event keeps that time however late it is taken); the next peek_message() turns it into
// messages. The emulated window system follows it: focus makes the window active, mouse
// events move the cursor, show-state, size and move events change the window. Window 0 takes
// only RawDisplayChange (it reaches every window). Safe from any thread.
bool inject(WindowId window, const RawEvent& event);

struct DesktopSettings {
    Size size{1024, 768};
    Rect work_area{0, 0, 1024, 728};  // a 40-pixel panel at the bottom
    FrameInsets frame{4, 24, 4, 4};   // decoration of framed windows
    int refresh_rate = 60;
    // The desktop's screen saver: seconds without input before it starts (0: it never starts,
    // as on a desktop without one) and whether it shows now.
    int screen_saver_timeout_seconds = 0;
    bool screen_saver_running = false;
};

// The emulated desktop; each start of the headless backend begins with the defaults above.
bool set_desktop(const DesktopSettings& settings);
std::optional<DesktopSettings> desktop();

// What the program last let the emulated desktop do while no input comes
// (platform::allow_idle_actions); both allowed with each start of the backend.
std::optional<IdleActions> allowed_idle_actions();

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
std::optional<Icon> window_icon(WindowId window);

struct CursorInfo {
    bool system = false;
    SystemCursor shape = SystemCursor::Arrow;  // system cursors
    int width = 0;                             // custom cursors
    int height = 0;
    Point hotspot;
    std::vector<std::uint32_t> argb;
};
std::optional<CursorInfo> cursor_info(CursorId cursor);

}  // namespace platform::headless
