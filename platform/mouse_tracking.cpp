/*
 * Remembers, for each window, which notices it asked for and when its cursor last moved, and turns
 * that into hover and leave messages. track_mouse() sets the wishes under the video state's mutex.
 * track_after_event() restarts the rest time on moves and emits the leave notice, while
 * hover_due_in() and take_due_hover() measure the rest time against a clock value their caller
 * passes in.
 */
#include "platform/mouse_tracking.h"

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/video_state.h"

namespace platform {

namespace detail {

namespace {

void restart_rest(MouseTracking& tracking, std::uint32_t now) { tracking.resting_since = now; }

}  // namespace

void track_after_event(WindowRecord& record, bool was_inside, std::vector<Message>& produced, std::size_t first) {
    MouseTracking& tracking = record.mouse_tracking;
    // Messages before first came from earlier events and must not restart the rest time again.
    for (std::size_t i = first; i < produced.size(); ++i) {
        if (produced[i].code != msg::MouseMove) continue;
        restart_rest(tracking, tick_count());
        // Kept because take_due_hover() sends the last move's wparam along with its notice.
        tracking.mouse_flags = produced[i].wparam;
    }
    if (was_inside && !record.translator.cursor_inside() && tracking.leave) {
        // Leaving ends every notice asked for, as the window system did.
        tracking.leave = false;
        tracking.hover = false;
        produced.push_back(Message{record.translator.window(), msg::MouseLeave, 0, 0});
    }
}

std::optional<std::uint32_t> hover_due_in(const WindowRecord& record, std::uint32_t now) {
    const MouseTracking& tracking = record.mouse_tracking;
    if (!tracking.hover || !record.translator.cursor_inside()) return std::nullopt;
    // Unsigned subtraction stays right when the tick counter wraps: resting since 0xFFFFFFF0 with
    // now at 0x10 gives 32 ms.
    const std::uint32_t rested = now - tracking.resting_since;
    return rested >= tracking.hover_time_ms ? 0 : tracking.hover_time_ms - rested;
}

std::optional<Message> take_due_hover(WindowRecord& record, std::uint32_t now) {
    const auto due_in = hover_due_in(record, now);
    if (!due_in || *due_in > 0) return std::nullopt;
    record.mouse_tracking.hover = false;
    const Point at = record.translator.last_mouse_position();
    return Message{record.translator.window(), msg::MouseHover, record.mouse_tracking.mouse_flags,
                   make_lparam(at.x, at.y)};
}

}  // namespace detail

bool track_mouse(WindowId window, std::uint32_t flags, int hover_time_ms) {
    auto& state = detail::video_state();
    bool leave_now = false;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (it == state.windows.end()) return false;
        detail::MouseTracking& tracking = it->second.mouse_tracking;
        const bool cancel = (flags & track::Cancel) != 0;
        if (flags & track::Hover) {
            tracking.hover = !cancel;
            tracking.hover_time_ms = hover_time_ms > 0 ? static_cast<std::uint32_t>(hover_time_ms) : system_hover_time_ms;
            tracking.resting_since = tick_count();
        }
        if (flags & track::Leave) {
            tracking.leave = !cancel;
            // This also undoes a hover request made by the same call a few lines above, so asking
            // for both from outside leaves nothing pending.
            if (!cancel && !it->second.translator.cursor_inside()) {
                tracking.leave = false;
                tracking.hover = false;
                leave_now = true;
            }
        }
    }
    // Posted after the lock's block has ended, so that post_message() is free to take the same
    // mutex.
    if (leave_now) post_message(window, msg::MouseLeave, 0, 0);
    return true;
}

}  // namespace platform
