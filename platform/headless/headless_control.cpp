/*
 * Forwards the free test-control functions to the running headless backend. Each call looks the
 * backend up afresh through running() and gives false or an empty optional when there is none or
 * another kind runs, so no pointer is kept between calls.
 */
#include "platform/headless/headless_control.h"

#include "platform/headless/headless_backend.h"

#include <mutex>

#include "platform/video_state.h"

namespace platform::headless {

namespace {

detail::HeadlessBackend* running() {
    detail::VideoBackend* backend = detail::backend();
    if (!backend || backend->kind() != Backend::Headless) return nullptr;
    // The cast has no check of its own: the kind() test above is what proves the object's type.
    return static_cast<detail::HeadlessBackend*>(backend);
}

}  // namespace

bool inject(WindowId window, const RawEvent& event) {
    // Injection may come from any thread: under the video's lock the backend cannot be taken
    // away meanwhile (stop_video() takes it away under that lock).
    auto& state = detail::video_state();
    std::lock_guard lock(state.mutex);
    // Looked up only once the lock is held; a pointer fetched earlier could be stale by the time
    // the lock is won.
    auto* backend = running();
    return backend && backend->inject(window, event);
}

bool set_desktop(const DesktopSettings& settings) {
    auto* backend = running();
    if (!backend) return false;
    backend->set_desktop(settings);
    return true;
}

std::optional<DesktopSettings> desktop() {
    auto* backend = running();
    if (!backend) return std::nullopt;
    return backend->desktop();
}

std::optional<IdleActions> allowed_idle_actions() {
    auto* backend = running();
    if (!backend) return std::nullopt;
    return backend->allowed_idle_actions();
}

std::optional<Icon> window_icon(WindowId window) {
    auto* backend = running();
    return backend ? backend->icon(window) : std::nullopt;
}

std::optional<CursorInfo> cursor_info(CursorId cursor) {
    auto* backend = running();
    return backend ? backend->cursor(cursor) : std::nullopt;
}

}  // namespace platform::headless
