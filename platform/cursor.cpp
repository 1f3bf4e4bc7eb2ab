/*
 * Hands out cursor ids and keeps the shared video state and the started backend in step about
 * them. The state, guarded by its mutex, records which ids exist, which one is current and whether
 * the cursor shows; the backend is told only after the mutex is released. Creating and setting
 * need a started backend and otherwise return 0 or false.
 */
#include "platform/cursor.h"

#include "platform/video_state.h"

namespace platform {

using detail::video_state;

CursorId system_cursor(SystemCursor shape) {
    detail::VideoBackend* backend = detail::started_backend();
    if (!backend) return 0;
    auto& state = video_state();
    CursorId id;
    {
        std::lock_guard lock(state.mutex);
        if (auto it = state.system_cursors.find(static_cast<int>(shape)); it != state.system_cursors.end()) return it->second;
        id = state.next_cursor++;
    }
    // The id is taken before the backend call, so a failed creation leaves a gap in the numbers
    // and the shape unrecorded; the next request tries again with a new id.
    if (!backend->create_system_cursor(id, shape)) return 0;
    std::lock_guard lock(state.mutex);
    state.system_cursors[static_cast<int>(shape)] = id;
    // True marks a system cursor, which destroy_cursor refuses; create_cursor stores false.
    state.cursors[id] = true;
    return id;
}

CursorId create_cursor(const std::uint32_t* argb, int width, int height, Point hotspot) {
    if (!argb || width < 1 || height < 1 || width > 256 || height > 256) return 0;
    if (!Rect{0, 0, width, height}.contains(hotspot)) return 0;
    detail::VideoBackend* backend = detail::started_backend();
    if (!backend) return 0;
    auto& state = video_state();
    CursorId id;
    {
        std::lock_guard lock(state.mutex);
        id = state.next_cursor++;
    }
    if (!backend->create_color_cursor(id, argb, width, height, hotspot)) return 0;
    std::lock_guard lock(state.mutex);
    state.cursors[id] = false;
    return id;
}

bool destroy_cursor(CursorId cursor) {
    auto& state = video_state();
    detail::VideoBackend* backend;
    bool was_current;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.cursors.find(cursor);
        if (it == state.cursors.end() || it->second) return false;
        state.cursors.erase(it);
        backend = state.backend.get();
        was_current = state.current_cursor == cursor;
    }
    // Runs after the block above because system_cursor and set_cursor lock the same mutex, and
    // before the backend destroys the cursor still on show.
    if (was_current) set_cursor(system_cursor(SystemCursor::Arrow));
    if (backend) backend->destroy_cursor(cursor);
    return true;
}

bool set_cursor(CursorId cursor) {
    detail::VideoBackend* backend = detail::started_backend();
    if (!backend) return false;
    auto& state = video_state();
    {
        std::lock_guard lock(state.mutex);
        // 0 is accepted without an entry, since it stands for no cursor; an unknown id is refused
        // and the current cursor stays.
        if (cursor != 0 && state.cursors.find(cursor) == state.cursors.end()) return false;
        state.current_cursor = cursor;
    }
    backend->set_cursor(cursor);
    return true;
}

CursorId current_cursor() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.current_cursor;
}

void show_cursor(bool show) {
    detail::VideoBackend* backend = detail::started_backend();
    if (!backend) return;
    {
        auto& state = video_state();
        std::lock_guard lock(state.mutex);
        state.cursor_shown = show;
    }
    backend->show_cursor(show);
}

bool cursor_shown() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.cursor_shown;
}

}  // namespace platform
