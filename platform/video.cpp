/*
 * Holds the life of the one running backend. start_video() picks it and stores it in the shared
 * VideoState, stop_video() tears it down again, and started_backend() starts it on demand for
 * callers that need one. The VideoState itself outlives each stop, so the video can be started
 * again; the counters for window and cursor ids are not reset by a stop.
 */
#include "platform/video.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/close_signals.h"
#include "platform/cursor.h"
#include "platform/message_pump.h"
#include "platform/startup_times.h"
#include "platform/video_state.h"

namespace platform {

namespace detail {

std::atomic<int> window_count{0};

// Made on the first call, so it is ready however early another source file asks for it.
VideoState& video_state() {
    static VideoState state;
    return state;
}

VideoBackend* backend() { return video_state().backend.get(); }

}  // namespace detail

namespace {

// An empty value counts as unset: DISPLAY="" reads like no DISPLAY at all.
bool environment_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Only the exact text "1" counts; "true" or "01" does not.
bool environment_is_one(const char* name) {
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

bool headless_forced_by_environment() { return environment_is_one("HARVORA_HEADLESS"); }

bool headless_requested_by_environment() {
    return headless_forced_by_environment() || (!environment_set("DISPLAY") && !environment_set("WAYLAND_DISPLAY"));
}

bool start_video(std::optional<Backend> choice) {
    auto& state = detail::video_state();
    if (state.backend) return !choice || state.backend->kind() == *choice;

    // Before the first connection to the window system is made.
    detail::ignore_broken_pipe_signal();
    // Held in a local until it is known to exist, so a failed SDL start leaves state.backend null
    // and a later call can try again.
    std::unique_ptr<detail::VideoBackend> made;
    if (choice == Backend::Sdl) {
        made = detail::make_sdl_backend();
        if (!made) return false;
    } else if (choice == Backend::Headless || headless_requested_by_environment()) {
        made = detail::make_headless_backend();
    } else {
        made = detail::make_sdl_backend();
        if (!made) made = detail::make_headless_backend();
    }

    {
        std::lock_guard lock(state.mutex);
        state.backend = std::move(made);
        state.last_input_tick = tick_count();
        state.cursor_shown = true;
        state.current_cursor = 0;
        // Read anew at each start, so a value set during an earlier run does not carry over.
        state.keep_frames = environment_is_one("HARVORA_KEEP_FRAMES");
    }
    detail::install_close_signals();
    // The arrow shows until the program chooses another cursor.
    set_cursor(system_cursor(SystemCursor::Arrow));
    mark_startup("video");
    return true;
}

void stop_video() {
    auto& state = detail::video_state();
    if (!state.backend) return;

    // The ids are copied first: destroy_window() takes the mutex itself and erases from the very
    // map being walked.
    std::vector<WindowId> windows;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& entry : state.windows) windows.push_back(entry.first);
    }
    for (const WindowId window : windows) destroy_window(window);

    std::vector<CursorId> cursors;
    {
        std::lock_guard lock(state.mutex);
        for (const auto& entry : state.cursors) cursors.push_back(entry.first);
    }
    for (const CursorId cursor : cursors) state.backend->destroy_cursor(cursor);

    detail::uninstall_close_signals();
    std::unique_ptr<detail::VideoBackend> old;
    {
        std::lock_guard lock(state.mutex);
        // Moved out under the lock but destroyed after it is released, so the backend's destructor
        // runs without the mutex held.
        old = std::move(state.backend);
        state.windows.clear();
        state.queue.clear();
        state.paint_requests.clear();
        state.timers.clear();
        state.cursors.clear();
        state.system_cursors.clear();
        state.capture = 0;
        state.current_cursor = 0;
        state.cursor_shown = true;
        state.vsync = false;
    }
    detail::window_count.store(0);
    old.reset();
}

bool video_started() { return detail::backend() != nullptr; }

detail::VideoBackend* detail::started_backend() {
    if (!backend()) start_video();
    return backend();
}

Backend video_backend() { return detail::started_backend()->kind(); }

const char* backend_name(Backend backend) { return backend == Backend::Sdl ? "sdl" : "headless"; }

}  // namespace platform
