/*
 * Chooses the whole-number scale a window opens at, from the work area or from an environment
 * variable; neither function calls the other.
 */
#include "platform/window_scale.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform {

int fitting_window_scale(Size client, const Rect& work_area) {
    if (client.width < 1 || client.height < 1) return 1;
    const long long room_width = static_cast<long long>(work_area.width) * 3 / 4;
    const long long room_height = static_cast<long long>(work_area.height) * 3 / 4;
    // The tighter direction decides: 800 x 600 on 3840 x 2160 has room for 2880 x 1620, so min(3,
    // 2) gives 2.
    const long long scale = std::min(room_width / client.width, room_height / client.height);
    return static_cast<int>(std::clamp(scale, 1LL, 16LL));
}

std::optional<int> window_scale_from_environment() {
    const char* text = std::getenv("HARVORA_WINDOW_SCALE");
    if (!text) return std::nullopt;
    int scale = 0;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, scale);
    // Trailing text such as "2x" is refused too.
    if (error != std::errc{} || rest != end || scale < 1 || scale > 16) return std::nullopt;
    return scale;
}

}  // namespace platform
