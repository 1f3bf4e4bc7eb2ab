/*
 * Checks window calls, keeps the shared window table in step with the backend and passes on what
 * the backend must do. backend_for() turns an unknown window into null, which its callers answer
 * with false, zero or an empty value. The state mutex covers only work on the table and is let go
 * before the backend or a window procedure is called, since either may lead back into these
 * functions and a std::mutex cannot be taken twice by one thread. A scalable window has two sizes,
 * the one the program draws and the one on the screen, and the size functions choose between them.
 */
#include "platform/window.h"

#include <algorithm>

#include "platform/message_pump.h"
#include "platform/video_state.h"

namespace platform {

namespace {

using detail::video_state;

// The backend when the window exists, else null.
detail::VideoBackend* backend_for(WindowId window) {
    // The pointer is used after this lock is gone, so it must not be kept across stop_video().
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    if (!state.backend || state.windows.find(window) == state.windows.end()) return nullptr;
    return state.backend.get();
}

}  // namespace

// Starts the video when nothing runs yet. 0 means failure; real ids count up from 1, so 0 can also
// stand for "no window" elsewhere.
WindowId create_window(const WindowDesc& desc) {
    detail::VideoBackend* backend = detail::started_backend();
    if (!backend) return 0;
    if (desc.client.width < 1 || desc.client.height < 1 || desc.client.width > 16384 || desc.client.height > 16384)
        return 0;
    auto& state = video_state();
    WindowId id;
    {
        std::lock_guard lock(state.mutex);
        // The backend needs the id before the window is in the table. If it then fails, the number
        // is simply skipped.
        id = state.next_window++;
    }
    std::lock_guard change(state.window_change_mutex);
    detail::CreatedWindow created;
    WindowDesc made = desc;
    if (desc.scalable) {
        // A 320x240 client with a shown size of 960x720 makes the backend open a 960x720 window. A
        // shown size out of range falls back to the client size and does not fail the call.
        made.client = desc.shown.value_or(desc.client);
        if (made.client.width < 1 || made.client.height < 1 || made.client.width > 16384 || made.client.height > 16384)
            made.client = desc.client;
    }
    if (!backend->create_window(id, made, created)) return 0;
    {
        std::lock_guard lock(state.mutex);
        // The translator gets the size the program works in: the requested one for a scalable
        // window, otherwise what the backend really made, which may differ from the request.
        const Size seen = desc.scalable ? desc.client : created.client_size;
        // The first id is the map key, the second the first argument of WindowRecord's
        // constructor; the record is built in place.
        auto [it, inserted] = state.windows.try_emplace(id, id, created.client_origin, seen, desc.double_clicks);
        it->second.proc = desc.proc;
        if (desc.scalable) {
            // A drawn width above 0 is what marks a window as scalable in the other functions
            // here.
            it->second.drawn = desc.client;
            it->second.shown = created.client_size;
        }
    }
    detail::window_count.fetch_add(1);
    return id;
}

bool destroy_window(WindowId window) {
    if (!backend_for(window)) return false;
    // The procedure hears of it while the window still exists, as the system did.
    send_message(window, msg::Destroy, 0, 0);
    auto& state = video_state();
    // Taken only after the Destroy message has returned. A handler that calls destroy_window()
    // itself needs this lock, and would block on it if it were already held.
    std::lock_guard change(state.window_change_mutex);
    detail::VideoBackend* backend = nullptr;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (it == state.windows.end()) return false;  // destroyed from inside its own Destroy handler
        // Out of the table before the backend removes it, so backend_for() already answers null
        // while the window is being taken apart.
        state.windows.erase(it);
        if (state.capture == window) state.capture = 0;
        backend = state.backend.get();
    }
    // After the handler has run, so that messages it posted and timers it set for this window go
    // too.
    detail::forget_window_messages(window);
    detail::window_count.fetch_sub(1);
    if (backend) backend->destroy_window(window);
    return true;
}

bool window_exists(WindowId window) { return backend_for(window) != nullptr; }

bool set_window_proc(WindowId window, WindowProc proc) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it == state.windows.end()) return false;
    it->second.proc = std::move(proc);
    return true;
}

bool set_window_user_data(WindowId window, void* data) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it == state.windows.end()) return false;
    it->second.user_data = data;
    return true;
}

// Null can mean an unknown window as well as data that was never set.
void* window_user_data(WindowId window) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    return it == state.windows.end() ? nullptr : it->second.user_data;
}

bool show_window(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->show_window(window);
}

bool hide_window(WindowId window) {
    auto* backend = backend_for(window);
    if (!backend) return false;
    // Done first, so the mouse does not stay bound to a window nobody can see. The capture is gone
    // even if the backend then fails to hide the window.
    if (mouse_capture() == window) release_mouse_capture();
    return backend->hide_window(window);
}

bool minimize_window(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->minimize_window(window);
}

bool restore_window(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->restore_window(window);
}

bool activate_window(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->activate_window(window);
}

bool is_window_visible(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->is_visible(window);
}

bool is_window_minimized(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->is_minimized(window);
}

bool is_window_maximized(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->is_maximized(window);
}

bool set_window_title(WindowId window, std::string_view utf8) {
    auto* backend = backend_for(window);
    return backend && backend->set_title(window, utf8);
}

std::string window_title(WindowId window) {
    auto* backend = backend_for(window);
    return backend ? backend->title(window) : std::string();
}

bool set_window_icon(WindowId window, const std::uint32_t* argb, int width, int height) {
    auto* backend = backend_for(window);
    // Each side must be 1 to 1024 pixels.
    if (!backend || !argb || width < 1 || height < 1 || width > 1024 || height > 1024) return false;
    return backend->set_icon(window, argb, width, height);
}

bool set_client_size(WindowId window, Size size) {
    auto* backend = backend_for(window);
    if (!backend || size.width < 1 || size.height < 1 || size.width > 16384 || size.height > 16384) return false;
    Size on_screen = size;
    {
        // A scalable window takes the new size for its frames and keeps its whole-number scale.
        auto& state = video_state();
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (it != state.windows.end() && it->second.drawn.width > 0) {
            // The smaller of the two whole quotients, at least 1. Drawn 320x240 and shown 1000x720
            // give min(3, 3) = 3, so a new size of 400x300 asks for 1200x900 on the screen. A
            // window shown smaller than its frame gets scale 1, not 0.
            const int scale = std::max(1, std::min(it->second.shown.width / it->second.drawn.width,
                                                   it->second.shown.height / it->second.drawn.height));
            it->second.drawn = size;
            // The scaled size is capped per side: 8000 wide at scale 3 would be 24000 and becomes
            // 16384.
            on_screen = Size{std::min(size.width * scale, 16384), std::min(size.height * scale, 16384)};
        }
    }
    return backend->set_client_size(window, on_screen);
}

Size client_size(WindowId window) {
    auto* backend = backend_for(window);
    if (!backend) return Size{};
    {
        auto& state = video_state();
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        // The program sees its own frame size here, whatever the scale on the screen;
        // window_shown_size() gives the other one.
        if (it != state.windows.end() && it->second.drawn.width > 0) return it->second.drawn;
    }
    return backend->client_size(window);
}

Size window_shown_size(WindowId window) {
    auto* backend = backend_for(window);
    return backend ? backend->client_size(window) : Size{};
}

Point drawn_point(WindowId window, Point shown) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    // The point comes back unchanged when the window is unknown.
    return it == state.windows.end() ? shown : detail::drawn_position(it->second, shown);
}

bool set_window_position(WindowId window, Point client_origin) {
    auto* backend = backend_for(window);
    return backend && backend->set_position(window, client_origin);
}

Point window_position(WindowId window) {
    // Asked from other threads too (the cursor thread): the window cannot go meanwhile.
    std::lock_guard change(video_state().window_change_mutex);
    // Looked up only once the change lock is held, so the answer stays true during the backend
    // call. backend_for() takes the state mutex inside it, which is the order the two locks must
    // keep.
    auto* backend = backend_for(window);
    return backend ? backend->position(window) : Point{};
}

FrameInsets window_frame(WindowId window) {
    auto* backend = backend_for(window);
    return backend ? backend->frame(window) : FrameInsets{};
}

bool set_fullscreen(WindowId window, bool fullscreen) {
    auto* backend = backend_for(window);
    if (!backend || !backend->set_fullscreen(window, fullscreen)) return false;
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    // Set only after the backend has switched, so a refused change leaves the mapping of mouse
    // positions as it was.
    if (it != state.windows.end()) it->second.fills_screen = fullscreen;
    return true;
}

bool is_fullscreen(WindowId window) {
    auto* backend = backend_for(window);
    return backend && backend->is_fullscreen(window);
}

// One window at most holds the capture. Asking again for the window that has it succeeds without a
// backend call.
bool set_mouse_capture(WindowId window) {
    auto* backend = backend_for(window);
    if (!backend) return false;
    auto& state = video_state();
    WindowId previous;
    {
        std::lock_guard lock(state.mutex);
        previous = state.capture;
    }
    if (previous == window) return true;
    // The old holder lets go before the new one is tried, so if the backend then refuses, no
    // window has the capture.
    if (previous != 0) release_mouse_capture();
    if (!backend->set_capture(window, true)) return false;
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    // Looked up again because the lock was not held during the backend call and the window may be
    // gone by now.
    if (it == state.windows.end()) return false;
    it->second.translator.set_captured(true);
    state.capture = window;
    return true;
}

// Clears the shared state under the lock and tells the backend afterwards. With no capture the id
// is 0, which no window has, so nothing is found and the backend is not called.
void release_mouse_capture() {
    auto& state = video_state();
    WindowId window;
    detail::VideoBackend* backend;
    {
        std::lock_guard lock(state.mutex);
        window = state.capture;
        backend = state.backend.get();
        state.capture = 0;
        auto it = state.windows.find(window);
        if (it != state.windows.end()) it->second.translator.set_captured(false);
    }
    if (window != 0 && backend) backend->set_capture(window, false);
}

WindowId mouse_capture() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.capture;
}

// This query and the two after it do not start the video; without a backend they answer 0 or an
// empty point.
WindowId active_window() {
    auto* backend = detail::backend();
    return backend ? backend->active_window() : 0;
}

WindowId window_under_cursor() {
    auto* backend = detail::backend();
    return backend ? backend->window_under_cursor() : 0;
}

Point cursor_position() {
    auto* backend = detail::backend();
    return backend ? backend->cursor_position() : Point{};
}

// The desktop queries from here on start the automatic choice when nothing runs, so they can be
// asked before the first window is made.
Size desktop_size() {
    auto* backend = detail::started_backend();
    return backend ? backend->desktop_size() : Size{};
}

Rect desktop_work_area() {
    auto* backend = detail::started_backend();
    return backend ? backend->work_area() : Rect{};
}

int display_refresh_rate() {
    auto* backend = detail::started_backend();
    return backend ? backend->refresh_rate() : 0;
}

}  // namespace platform
