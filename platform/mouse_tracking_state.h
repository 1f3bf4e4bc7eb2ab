#pragma once
// The per-window state behind track_mouse() and the hooks through which the message pump
// drives it. Only the platform layer includes this; every function runs under the video
// state's mutex.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/window_messages.h"

namespace platform::detail {

struct WindowRecord;

struct MouseTracking {
    bool hover = false;
    bool leave = false;
    std::uint32_t hover_time_ms = 0;
    // When the cursor last moved (or hover was asked for), on tick_count().
    std::uint32_t resting_since = 0;
    WParam mouse_flags = 0;
};

// After one raw event of the window was translated into produced[first..]: a mouse move
// restarts the rest time, and a cursor that was inside and is not any more gives the leave
// notice (appended to produced).
void track_after_event(WindowRecord& record, bool was_inside, std::vector<Message>& produced, std::size_t first);

// The window's hover notice when it is due now (hover tracking then ends).
std::optional<Message> take_due_hover(WindowRecord& record, std::uint32_t now);

// Milliseconds until the window's next hover notice is due (0 when overdue); none when it
// waits for none.
std::optional<std::uint32_t> hover_due_in(const WindowRecord& record, std::uint32_t now);

}  // namespace platform::detail
