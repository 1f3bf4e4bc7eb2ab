#include "platform/headless/headless_control.h"

#include "platform/headless/headless_backend.h"

namespace platform::headless {

namespace {

detail::HeadlessBackend* running() {
    detail::VideoBackend* backend = detail::backend();
    if (!backend || backend->kind() != Backend::Headless) return nullptr;
    return static_cast<detail::HeadlessBackend*>(backend);
}

}  // namespace

bool inject(WindowId window, const RawEvent& event) {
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

std::optional<Icon> window_icon(WindowId window) {
    auto* backend = running();
    return backend ? backend->icon(window) : std::nullopt;
}

std::optional<CursorInfo> cursor_info(CursorId cursor) {
    auto* backend = running();
    return backend ? backend->cursor(cursor) : std::nullopt;
}

}  // namespace platform::headless
