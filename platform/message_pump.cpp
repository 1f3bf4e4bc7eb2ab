/*
 * Feeds the main thread's message loop: window system events, close signals, posted messages and
 * due timers come out of peek_message() as one stream. Reading drives the gathering, since a peek
 * first runs collect_events(), which polls the backend, translates its events per window and
 * queues the results. dispatch_message() then goes through send_message() to the window's
 * procedure or the default one. The queue, paint requests, timers and window table live in
 * video_state() under its mutex, which send_message() releases before the procedure runs, so that
 * the procedure can post, send or set timers itself.
 */
#include "platform/message_pump.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/close_signals.h"
#include "platform/presentation.h"
#include "platform/video_state.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace platform {

namespace detail {

namespace {

bool is_input(std::uint32_t code) {
    return (code >= msg::KeyDown && code <= msg::SysChar) || (code >= msg::MouseMove && code <= msg::MouseWheel);
}

// Appends under the lock. Paint requests are kept apart: one per window, delivered when no
// other message waits, as the system did.
void enqueue(VideoState& state, const Message& message) {
    // A repeated request for the same window is dropped, and the parameters are not kept:
    // peek_message() builds the paint message anew with zeros. A paint message for no window
    // queues like any other.
    if (message.code == msg::Paint && message.window != 0) {
        auto& requests = state.paint_requests;
        if (std::find(requests.begin(), requests.end(), message.window) == requests.end()) requests.push_back(message.window);
        return;
    }
    state.queue.push_back(message);
}

// Who hears a close signal: the active window, else the first visible one, else the oldest.
WindowId close_target(VideoState& state) {
    VideoBackend* backend = state.backend.get();
    std::vector<WindowId> windows;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& entry : state.windows) windows.push_back(entry.first);
    }
    if (windows.empty() || !backend) return 0;
    const WindowId active = backend->active_window();
    if (std::find(windows.begin(), windows.end(), active) != windows.end()) return active;
    for (const WindowId w : windows)
        if (backend->is_visible(w)) return w;
    return windows.front();
}

// The signed difference keeps working when the 32-bit tick count wraps: with due 0xFFFFFFF0 and
// now 0x10 it is 32, so the timer is due, where a plain comparison would say not yet. It holds
// while the two are less than 2^31 ticks apart.
bool timer_due(std::uint32_t now, const Timer& timer) {
    return static_cast<std::int32_t>(now - timer.due) >= 0;
}

}  // namespace

namespace {

// A position in the window on the screen to one in the frame scaled into it (rounding down,
// also left of and above the frame).
Point unscale(Point p, const Rect& shown_frame, Size drawn) {
    if (shown_frame.empty()) return p;
    auto map = [](long long offset, long long drawn_length, long long shown_length) {
        const long long scaled = offset * drawn_length;
        // Integer division cuts towards zero, so negative offsets are rounded down by hand. For a
        // frame 640 wide shown at 1280, offset -1 gives -(1919 / 1280) = -1; cut towards zero it
        // would be 0, a position inside the frame.
        return static_cast<int>(scaled >= 0 ? scaled / shown_length : -((-scaled + shown_length - 1) / shown_length));
    };
    return Point{map(p.x - shown_frame.x, drawn.width, shown_frame.width),
                 map(p.y - shown_frame.y, drawn.height, shown_frame.height)};
}

}  // namespace

Point drawn_position(const WindowRecord& record, Point shown) {
    if (record.drawn.width <= 0) return shown;
    // The one rectangle the frame is presented in: the mapping is its exact inverse.
    const Rect shown_frame = letterbox_rect(record.drawn, record.shown);
    Point p = unscale(shown, shown_frame, record.drawn);
    // Where the window fills the screen, a position beside the frame is moved to the frame's
    // nearest edge; otherwise it may lie outside the frame, even below 0.
    if (record.fills_screen && !shown_frame.empty()) {
        p.x = std::clamp(p.x, 0, record.drawn.width - 1);
        p.y = std::clamp(p.y, 0, record.drawn.height - 1);
    }
    return p;
}

void map_scaled_event(WindowRecord& record, RawEvent& event) {
    if (auto* resize = std::get_if<RawResize>(&event)) {
        // The order matters: the new size is compared with the old one before it replaces it, and
        // only then does the event get the frame size in its place. Later mouse events of the same
        // batch are mapped with the new size.
        resize->shown_size_changed = resize->client != record.shown;
        record.shown = resize->client;
        resize->client = record.drawn;
        return;
    }
    if (auto* move = std::get_if<RawMouseMove>(&event)) {
        move->position = drawn_position(record, move->position);
    } else if (auto* button = std::get_if<RawMouseButton>(&event)) {
        button->position = drawn_position(record, button->position);
    } else if (auto* wheel = std::get_if<RawMouseWheel>(&event)) {
        wheel->position = drawn_position(record, wheel->position);
    }
}

void collect_events() {
    auto& state = video_state();
    VideoBackend* backend = state.backend.get();
    if (!backend) return;

    std::vector<NativeEvent> events;
    backend->poll_events(events);
    std::vector<Message> produced;
    bool lost_capture = false;
    for (const NativeEvent& event : events) {
        std::lock_guard lock(state.mutex);
        const std::size_t before = produced.size();
        if (event.window == 0) {
            for (auto& entry : state.windows) entry.second.translator.translate(event.event, produced, event.time_ms);
        } else {
            auto it = state.windows.find(event.window);
            if (it == state.windows.end()) continue;
            const bool was_inside = it->second.translator.cursor_inside();
            if (it->second.drawn.width > 0) {
                RawEvent mapped = event.event;
                map_scaled_event(it->second, mapped);
                it->second.translator.translate(mapped, produced, event.time_ms);
            } else {
                it->second.translator.translate(event.event, produced, event.time_ms);
            }
            track_after_event(it->second, was_inside, produced, before);
            // Only noted here and acted on after the loop, when the lock is free. A window that
            // loses the focus without holding the capture changes nothing.
            if (const auto* focus = std::get_if<RawFocus>(&event.event);
                focus && !focus->gained && state.capture == event.window) {
                lost_capture = true;
            }
        }
        for (std::size_t i = before; i < produced.size(); ++i) {
            if (is_input(produced[i].code)) {
                state.last_input_tick = tick_count();
                break;
            }
        }
    }
    if (lost_capture) release_mouse_capture();

    {
        std::lock_guard lock(state.mutex);
        const std::uint32_t now = tick_count();
        for (auto& entry : state.windows)
            if (auto hover = take_due_hover(entry.second, now)) produced.push_back(*hover);
    }

    // Taking the request uses it up, so it gives one msg::Close, placed behind the events of this
    // round. close_target() locks the state itself, so the lock is not held here.
    if (take_close_request()) {
        if (const WindowId target = close_target(state)) produced.push_back(Message{target, msg::Close, 0, 0});
    }

    if (produced.empty()) return;
    std::lock_guard lock(state.mutex);
    for (const Message& message : produced) enqueue(state, message);
}

// All three stores must be cleared together. A timer left behind would keep falling due, and
// peek_message() would return messages for a window that is gone.
void forget_window_messages(WindowId window) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.queue, [&](const Message& m) { return m.window == window; });
    std::erase(state.paint_requests, window);
    std::erase_if(state.timers, [&](const Timer& t) { return t.window == window; });
}

}  // namespace detail

using detail::video_state;

namespace detail {

namespace {

// Headless, the audio "plays" here, where the application pumps its messages each update: the
// time the clock moved since the last pump is mixed into the capture. Then the window system's
// events become messages.
void gather_messages() {
    headless::pump_audio();
    collect_events();
}

// Whether a message other than a due timer or hover notice waits.
bool untimed_message_waiting() {
    // Does not look at the timers, so a due one neither ends the wait nor is used up; it stays for
    // the next peek_message().
    auto& state = video_state();
    gather_messages();
    std::lock_guard lock(state.mutex);
    return !state.queue.empty() || !state.paint_requests.empty();
}

}  // namespace

}  // namespace detail

bool peek_message(Message& out, bool remove) {
    auto& state = video_state();
    if (!state.backend) return false;
    detail::gather_messages();

    std::lock_guard lock(state.mutex);
    if (!state.queue.empty()) {
        out = state.queue.front();
        if (remove) state.queue.pop_front();
        return true;
    }
    // Paint and then timer messages come only when nothing else waits.
    if (!state.paint_requests.empty()) {
        out = Message{state.paint_requests.front(), msg::Paint, 0, 0};
        if (remove) state.paint_requests.erase(state.paint_requests.begin());
        return true;
    }
    const std::uint32_t now = tick_count();
    for (auto& timer : state.timers) {
        if (!detail::timer_due(now, timer)) continue;
        out = Message{timer.window, msg::Timer, timer.id, 0};
        // Counted from now, not from the old due time: a timer of 100 ms due at 1000 but taken at
        // 1250 comes next at 1350, and the ticks missed in between are dropped.
        if (remove) timer.due = now + timer.period;
        return true;
    }
    return false;
}

bool wait_message(std::uint32_t timeout_ms, WaitFor what) {
    auto& state = video_state();
    if (!state.backend) return false;
    // The wait is measured in the time that goes on, also where the program's own clock
    // stands still between updates (a demo's).
    const bool timed_too = what == WaitFor::AnyMessage;
    const std::uint32_t start = pace_tick_count();
    for (;;) {
        Message ignored;
        if (timed_too ? peek_message(ignored, false) : detail::untimed_message_waiting()) return true;
        const std::uint32_t elapsed = pace_tick_count() - start;
        if (elapsed >= timeout_ms) return false;
        std::uint32_t wait = timeout_ms - elapsed;
        // Sleeps no longer than to the next timer or hover notice: with 500 ms left and a timer
        // due in 30, the wait is 30. An untimed wait skips this.
        if (timed_too) {
            std::lock_guard lock(state.mutex);
            const std::uint32_t now = tick_count();
            for (const auto& timer : state.timers) {
                const auto until = static_cast<std::int32_t>(timer.due - now);
                wait = std::min(wait, static_cast<std::uint32_t>(std::max(until, 0)));
            }
            for (const auto& entry : state.windows)
                if (const auto until = detail::hover_due_in(entry.second, now)) wait = std::min(wait, *until);
        }
        // At least 1 ms, so the loop never spins on a wait of 0. The lock is released by now;
        // post_message() needs it to queue its message and wake this wait.
        state.backend->wait_events(std::max<std::uint32_t>(wait, 1));
    }
}

LResult dispatch_message(const Message& message) {
    if (message.window == 0) return 0;
    return send_message(message.window, message.code, message.wparam, message.lparam);
}

// Also takes messages that the handlers post meanwhile, so a handler that posts a new one each
// time keeps it from returning.
int pump_messages() {
    int count = 0;
    Message message;
    while (peek_message(message)) {
        dispatch_message(message);
        ++count;
    }
    return count;
}

LResult send_message(WindowId window, std::uint32_t code, WParam wparam, LParam lparam) {
    auto& state = video_state();
    WindowProc proc;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (it == state.windows.end()) return 0;
        // Copied under the lock and called without it, so the procedure may send, post or even
        // destroy its own window while it runs.
        proc = it->second.proc;
    }
    if (!proc) return default_window_proc(window, code, wparam, lparam);
    return proc(window, code, wparam, lparam);
}

bool post_message(WindowId window, std::uint32_t code, WParam wparam, LParam lparam) {
    auto& state = video_state();
    // The wake-up goes out under the lock too: stop_video() takes the backend away under it,
    // so a poster on another thread never reaches a backend that is gone.
    std::lock_guard lock(state.mutex);
    if (!state.backend) return false;
    if (window != 0 && state.windows.find(window) == state.windows.end()) return false;
    detail::enqueue(state, Message{window, code, wparam, lparam});
    state.backend->wake();
    return true;
}

LResult default_window_proc(WindowId window, std::uint32_t code, WParam wparam, LParam lparam) {
    switch (code) {
        case msg::SysKeyDown:
            // Goes through send_message() rather than closing directly, so the window's own
            // procedure sees msg::SysCommand and then msg::Close and can refuse either.
            if (wparam == vk::F4 && key_lparam::alt_held(lparam)) send_message(window, msg::SysCommand, syscommand::Close, 0);
            return 0;
        case msg::SysCommand:
            // The system uses the low four bits for itself, so they are masked off before
            // comparing.
            switch (wparam & 0xFFF0) {
                case syscommand::Close: send_message(window, msg::Close, 0, 0); break;
                case syscommand::Minimize: minimize_window(window); break;
                case syscommand::Restore: restore_window(window); break;
                default: break;
            }
            return 0;
        case msg::QueryOpen:
        case msg::QueryEndSession:
            return 1;
        default:
            return 0;
    }
}

bool set_timer(WindowId window, std::uintptr_t timer_id, std::uint32_t period_ms) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    if (!state.backend || state.windows.find(window) == state.windows.end()) return false;
    // A period of 0 would make the timer due at each peek, and pump_messages() would never run out
    // of messages.
    const std::uint32_t period = std::max<std::uint32_t>(period_ms, 10);
    const std::uint32_t due = tick_count() + period;
    for (auto& timer : state.timers) {
        if (timer.window == window && timer.id == timer_id) {
            timer.period = period;
            timer.due = due;
            return true;
        }
    }
    state.timers.push_back(detail::Timer{window, timer_id, period, due});
    return true;
}

bool kill_timer(WindowId window, std::uintptr_t timer_id) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    const auto removed = std::erase_if(state.timers, [&](const detail::Timer& t) { return t.window == window && t.id == timer_id; });
    return removed > 0;
}

std::uint32_t register_window_message(std::string_view name) {
    if (name.empty()) return 0;
    static std::mutex mutex;
    static std::map<std::string, std::uint32_t, std::less<>> codes;
    std::lock_guard lock(mutex);
    if (auto it = codes.find(name); it != codes.end()) return it->second;
    // Names are never removed, so the count gives the next free code: the first name gets 0xC000,
    // the third 0xC002. After 16384 names the range up to 0xFFFF is full and further ones get 0.
    const auto code = static_cast<std::uint32_t>(0xC000 + codes.size());
    if (code > 0xFFFF) return 0;
    codes.emplace(std::string(name), code);
    return code;
}

void end_process_on_close_signal() { detail::end_on_close_signal(); }

void set_close_signal_exit_code(int code) { detail::set_exit_code_at_once(code); }

// The same request that collect_events() would turn into msg::Close; whichever takes it first
// leaves nothing for the other.
bool take_pending_close_request() { return detail::take_close_request(); }

// Key and mouse messages that are posted or sent do not move this; collect_events() sets it from
// the backend's events.
std::uint32_t last_input_tick() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.last_input_tick;
}

}  // namespace platform
