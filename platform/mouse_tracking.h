#pragma once
// Hover and leave notices for a window. A window asks for them with track_mouse(); the
// platform then posts msg::MouseHover once the cursor has rested inside the client area for
// the hover time (measured on platform::clock(), so tests drive it with a ManualClock), and
// msg::MouseLeave once the cursor leaves the client area. Each notice comes once per request:
// a window that wants the next one asks again (usually on every msg::MouseMove). A leave ends
// hover tracking too. Call these on the main thread.
//
//     platform::track_mouse(window, platform::track::Hover | platform::track::Leave);
#include <cstdint>

#include "platform/window_messages.h"

namespace platform {

namespace track {
inline constexpr std::uint32_t Hover = 0x00000001;
inline constexpr std::uint32_t Leave = 0x00000002;
// With Hover and/or Leave: stop the named notices instead of asking for them.
inline constexpr std::uint32_t Cancel = 0x80000000;
}  // namespace track

// The hover time when a window asks with -1 (or any value below 1).
inline constexpr std::uint32_t system_hover_time_ms = 400;

// Asks for (or with track::Cancel stops) the notices named by flags. Asking for hover starts
// the rest time anew at the cursor's position; asking for leave while the cursor is already
// outside the client area posts msg::MouseLeave at once. false for an unknown window.
bool track_mouse(WindowId window, std::uint32_t flags, int hover_time_ms = -1);

}  // namespace platform
