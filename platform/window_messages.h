#pragma once
// Window message records and their numeric codes. The codes, flag bits and parameter layouts
// are those the framework's window procedure was written against, so it handles these records
// (and recorded demos replay them) unchanged.
#include <cstdint>

namespace platform {

// A window handle: 0 is "no window"; ids are never reused while the program runs.
using WindowId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Message {
    WindowId window = 0;
    std::uint32_t code = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

namespace msg {
inline constexpr std::uint32_t Null = 0x0000;
inline constexpr std::uint32_t Create = 0x0001;
inline constexpr std::uint32_t Destroy = 0x0002;
inline constexpr std::uint32_t Move = 0x0003;
inline constexpr std::uint32_t Size = 0x0005;
inline constexpr std::uint32_t Activate = 0x0006;
inline constexpr std::uint32_t SetFocus = 0x0007;
inline constexpr std::uint32_t KillFocus = 0x0008;
inline constexpr std::uint32_t Enable = 0x000A;
inline constexpr std::uint32_t Paint = 0x000F;
inline constexpr std::uint32_t Close = 0x0010;
inline constexpr std::uint32_t QueryEndSession = 0x0011;
inline constexpr std::uint32_t Quit = 0x0012;
inline constexpr std::uint32_t QueryOpen = 0x0013;
inline constexpr std::uint32_t EraseBackground = 0x0014;
inline constexpr std::uint32_t SysColorChange = 0x0015;
inline constexpr std::uint32_t EndSession = 0x0016;
inline constexpr std::uint32_t ActivateApp = 0x001C;
inline constexpr std::uint32_t SetCursor = 0x0020;
inline constexpr std::uint32_t DisplayChange = 0x007E;
inline constexpr std::uint32_t NcActivate = 0x0086;
inline constexpr std::uint32_t NcMouseMove = 0x00A0;
inline constexpr std::uint32_t NcLButtonDown = 0x00A1;
inline constexpr std::uint32_t KeyDown = 0x0100;
inline constexpr std::uint32_t KeyUp = 0x0101;
inline constexpr std::uint32_t Char = 0x0102;
inline constexpr std::uint32_t SysKeyDown = 0x0104;
inline constexpr std::uint32_t SysKeyUp = 0x0105;
inline constexpr std::uint32_t SysChar = 0x0106;
inline constexpr std::uint32_t SysCommand = 0x0112;
inline constexpr std::uint32_t Timer = 0x0113;
inline constexpr std::uint32_t MouseMove = 0x0200;
inline constexpr std::uint32_t LButtonDown = 0x0201;
inline constexpr std::uint32_t LButtonUp = 0x0202;
inline constexpr std::uint32_t LButtonDblClk = 0x0203;
inline constexpr std::uint32_t RButtonDown = 0x0204;
inline constexpr std::uint32_t RButtonUp = 0x0205;
inline constexpr std::uint32_t RButtonDblClk = 0x0206;
inline constexpr std::uint32_t MButtonDown = 0x0207;
inline constexpr std::uint32_t MButtonUp = 0x0208;
inline constexpr std::uint32_t MButtonDblClk = 0x0209;
inline constexpr std::uint32_t MouseWheel = 0x020A;
// Posted by mouse tracking (mouse_tracking.h): the cursor rested (lParam: the client point,
// wParam: the mouse flags), or it left the client area.
inline constexpr std::uint32_t MouseHover = 0x02A1;
inline constexpr std::uint32_t MouseLeave = 0x02A3;
// Codes from here up are free for the program's own messages.
inline constexpr std::uint32_t User = 0x0400;
}  // namespace msg

// Button and modifier flags in wParam of mouse messages.
namespace mk {
inline constexpr WParam LButton = 0x0001;
inline constexpr WParam RButton = 0x0002;
inline constexpr WParam Shift = 0x0004;
inline constexpr WParam Control = 0x0008;
inline constexpr WParam MButton = 0x0010;
}  // namespace mk

// wParam of msg::Size.
namespace size_kind {
inline constexpr WParam Restored = 0;
inline constexpr WParam Minimized = 1;
inline constexpr WParam Maximized = 2;
}  // namespace size_kind

// Low word of wParam of msg::Activate.
namespace activate_kind {
inline constexpr WParam Inactive = 0;
inline constexpr WParam Active = 1;
inline constexpr WParam ClickActive = 2;
}  // namespace activate_kind

// wParam of msg::SysCommand (the low four bits are the system's own and are ignored).
namespace syscommand {
inline constexpr WParam Minimize = 0xF020;
inline constexpr WParam Maximize = 0xF030;
inline constexpr WParam NextWindow = 0xF040;
inline constexpr WParam PrevWindow = 0xF050;
inline constexpr WParam Close = 0xF060;
inline constexpr WParam KeyMenu = 0xF100;
inline constexpr WParam Restore = 0xF120;
inline constexpr WParam ScreenSave = 0xF140;
inline constexpr WParam MonitorPower = 0xF170;
}  // namespace syscommand

// Hit-test code in the low word of lParam of msg::SetCursor.
namespace hit_test {
inline constexpr int Client = 1;
}

// Mouse wheel delta of one notch.
inline constexpr int wheel_delta_per_notch = 120;

// Two 16-bit halves in one parameter, the low word first; the halves keep their bits, so
// negative coordinates survive a round trip through point_x / point_y.
constexpr LParam make_lparam(int low, int high) {
    return static_cast<LParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr WParam make_wparam(int low, int high) {
    return static_cast<WParam>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr std::uint16_t low_word(std::uintptr_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t high_word(std::uintptr_t value) { return static_cast<std::uint16_t>((value >> 16) & 0xFFFF); }

// Signed coordinates of a mouse message's lParam.
constexpr int point_x(LParam lparam) { return static_cast<std::int16_t>(low_word(static_cast<std::uintptr_t>(lparam))); }
constexpr int point_y(LParam lparam) { return static_cast<std::int16_t>(high_word(static_cast<std::uintptr_t>(lparam))); }

// Signed wheel delta in the high word of a wheel message's wParam.
constexpr int wheel_delta(WParam wparam) { return static_cast<std::int16_t>(high_word(wparam)); }

// Parts of the lParam of key and character messages.
namespace key_lparam {
constexpr int repeat_count(LParam lparam) { return low_word(static_cast<std::uintptr_t>(lparam)); }
constexpr int scan_code(LParam lparam) { return static_cast<int>((static_cast<std::uintptr_t>(lparam) >> 16) & 0xFF); }
constexpr bool extended(LParam lparam) { return (static_cast<std::uintptr_t>(lparam) >> 24) & 1; }
constexpr bool alt_held(LParam lparam) { return (static_cast<std::uintptr_t>(lparam) >> 29) & 1; }
constexpr bool was_down(LParam lparam) { return (static_cast<std::uintptr_t>(lparam) >> 30) & 1; }
constexpr bool released(LParam lparam) { return (static_cast<std::uintptr_t>(lparam) >> 31) & 1; }
}  // namespace key_lparam

}  // namespace platform
