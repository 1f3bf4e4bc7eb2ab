/*
 * Passes clipboard text to and from the started video backend; without one, setting fails and
 * reading gives "".
 */
#include "platform/clipboard.h"

#include "platform/video_state.h"

namespace platform {

bool set_clipboard_text(std::string_view utf8) {
    detail::VideoBackend* backend = detail::started_backend();
    if (!backend) return false;
    // Without a NUL this is npos, and substr takes everything.
    const std::size_t end = utf8.find('\0');
    return backend->set_clipboard_text(std::string(utf8.substr(0, end)));
}

std::string clipboard_text() {
    detail::VideoBackend* backend = detail::started_backend();
    return backend ? backend->clipboard_text() : std::string();
}

}  // namespace platform
