#include "platform/clipboard.h"

#include "platform/video_state.h"

namespace platform {

namespace {

detail::VideoBackend* started_backend() {
    if (!detail::backend()) start_video();
    return detail::backend();
}

}  // namespace

bool set_clipboard_text(std::string_view utf8) {
    detail::VideoBackend* backend = started_backend();
    if (!backend) return false;
    const std::size_t end = utf8.find('\0');
    return backend->set_clipboard_text(std::string(utf8.substr(0, end)));
}

std::string clipboard_text() {
    detail::VideoBackend* backend = started_backend();
    return backend ? backend->clipboard_text() : std::string();
}

}  // namespace platform
