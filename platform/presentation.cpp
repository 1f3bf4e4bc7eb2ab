#include "platform/presentation.h"

#include "platform/video_state.h"

namespace platform {

using detail::video_state;

Rect letterbox_rect(Size frame_size, Size client_size) {
    if (frame_size.width <= 0 || frame_size.height <= 0 || client_size.width <= 0 || client_size.height <= 0)
        return Rect{};
    const auto fw = static_cast<long long>(frame_size.width);
    const auto fh = static_cast<long long>(frame_size.height);
    const auto cw = static_cast<long long>(client_size.width);
    const auto ch = static_cast<long long>(client_size.height);
    int width;
    int height;
    if (cw * fh >= ch * fw) {  // the client is wider than the frame: bars left and right
        height = client_size.height;
        width = static_cast<int>(fw * ch / fh);
    } else {
        width = client_size.width;
        height = static_cast<int>(fh * cw / fw);
    }
    return Rect{(client_size.width - width) / 2, (client_size.height - height) / 2, width, height};
}

bool present(WindowId window, const Surface& surface) {
    if (surface.lost() || surface.locked()) return false;
    auto& state = video_state();
    std::vector<std::uint32_t> pixels = surface.to_argb();
    detail::VideoBackend* backend;
    {
        std::lock_guard lock(state.mutex);
        if (!state.backend || state.windows.find(window) == state.windows.end()) return false;
        backend = state.backend.get();
    }
    if (!backend->present(window, pixels, surface.width(), surface.height())) return false;
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it == state.windows.end()) return false;
    it->second.frame = std::move(pixels);
    it->second.frame_width = surface.width();
    it->second.frame_height = surface.height();
    ++it->second.frame_count;
    return true;
}

void set_present_vsync(bool on) {
    auto& state = video_state();
    detail::VideoBackend* backend;
    {
        std::lock_guard lock(state.mutex);
        state.vsync = on;
        backend = state.backend.get();
    }
    if (backend) backend->set_vsync(on);
}

bool present_vsync() {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    return state.vsync;
}

std::optional<Frame> last_presented_frame(WindowId window) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    if (it == state.windows.end() || it->second.frame_count == 0) return std::nullopt;
    return Frame{it->second.frame_width, it->second.frame_height, it->second.frame};
}

std::uint64_t presented_frame_count(WindowId window) {
    auto& state = video_state();
    std::lock_guard lock(state.mutex);
    auto it = state.windows.find(window);
    return it == state.windows.end() ? 0 : it->second.frame_count;
}

std::optional<Frame> read_window_pixels(WindowId window) {
    auto& state = video_state();
    detail::VideoBackend* backend;
    {
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (!state.backend || it == state.windows.end() || it->second.frame_count == 0) return std::nullopt;
        backend = state.backend.get();
    }
    Frame frame;
    if (!backend->read_window_pixels(window, frame.width, frame.height, frame.argb) || frame.width <= 0)
        return std::nullopt;
    return frame;
}

}  // namespace platform
