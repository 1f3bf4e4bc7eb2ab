#pragma once
// A real message box through SDL. Only the platform layer includes this.
#include <optional>

#include "platform/video_backend.h"

namespace platform::detail {

// The answer, or nothing when SDL cannot show a box (no display, no dialog support).
std::optional<MessageBoxResult> show_sdl_message_box(const MessageBoxRequest& request);

}  // namespace platform::detail
