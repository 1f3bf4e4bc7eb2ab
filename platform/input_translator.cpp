/*
 * Turns raw input and window events into message records with packed word and long parameters.
 * translate() picks a handler by the event's type, and the handler appends zero or more messages
 * to the caller's vector. The handlers share one window's state: keys and buttons held, the last
 * click, focus, show state and client geometry. Events must therefore come in the order they
 * happened, since repeats, double clicks and sizes are worked out from what came before.
 * Characters have two sources that must not overlap: key() makes those of control keys and of Ctrl
 * or Alt combinations, and text() passes on the rest.
 */
#include "platform/input_translator.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/utf8.h"
#include "platform/virtual_keys.h"

namespace platform {

namespace {

struct ScanEntry {
    std::uint8_t scan = 0;
    bool extended = false;
};

// Scan codes of the standard 101/102-key layout, indexed by virtual-key code. The extended
// flag marks keys of the separate navigation block and the others that send an 0xE0 prefix.
constexpr std::array<ScanEntry, 256> make_scan_table() {
    // Keys not listed below keep scan code 0 without the extended flag; key() still sends messages
    // for them. With 256 entries, any 8-bit key code is a valid index.
    std::array<ScanEntry, 256> t{};
    t[vk::Back] = {0x0E, false};
    t[vk::Tab] = {0x0F, false};
    t[vk::Clear] = {0x4C, false};
    t[vk::Return] = {0x1C, false};
    t[vk::Shift] = {0x2A, false};
    t[vk::Control] = {0x1D, false};
    t[vk::Menu] = {0x38, false};
    t[vk::Pause] = {0x45, false};
    t[vk::Capital] = {0x3A, false};
    t[vk::Escape] = {0x01, false};
    t[vk::Space] = {0x39, false};
    t[vk::Prior] = {0x49, true};
    t[vk::Next] = {0x51, true};
    t[vk::End] = {0x4F, true};
    t[vk::Home] = {0x47, true};
    t[vk::Left] = {0x4B, true};
    t[vk::Up] = {0x48, true};
    t[vk::Right] = {0x4D, true};
    t[vk::Down] = {0x50, true};
    t[vk::Snapshot] = {0x37, true};
    t[vk::Insert] = {0x52, true};
    t[vk::Delete] = {0x53, true};
    t[vk::Key0] = {0x0B, false};
    // Digit 1 gets 0x02 and digit 9 gets 0x0A. Zero sits after 9 on the keyboard, hence its own
    // line with 0x0B.
    for (int d = 1; d <= 9; ++d) t[vk::Key0 + d] = {static_cast<std::uint8_t>(0x01 + d), false};
    // Ordered A to Z, while the codes run along the keyboard rows: Q, at index 16, has 0x10 and W,
    // at index 22, has 0x11.
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                          0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) t[vk::A + i] = {letters[i], false};
    t[vk::LWin] = {0x5B, true};
    t[vk::RWin] = {0x5C, true};
    t[vk::Apps] = {0x5D, true};
    // The digit keys share their codes with the navigation block: Numpad7 and Home are both 0x47,
    // and only the extended flag tells them apart.
    constexpr std::uint8_t pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int i = 0; i < 10; ++i) t[vk::Numpad0 + i] = {pad[i], false};
    t[vk::Multiply] = {0x37, false};
    t[vk::Add] = {0x4E, false};
    t[vk::Subtract] = {0x4A, false};
    t[vk::Decimal] = {0x53, false};
    t[vk::Divide] = {0x35, true};
    for (int i = 0; i < 10; ++i) t[vk::F1 + i] = {static_cast<std::uint8_t>(0x3B + i), false};
    t[vk::F11] = {0x57, false};
    t[vk::F12] = {0x58, false};
    // Runs from 0x64 for F13 to 0x6E for F23; F24 breaks the sequence and is set separately.
    for (int i = 0; i < 11; ++i) t[vk::F12 + 1 + i] = {static_cast<std::uint8_t>(0x64 + i), false};  // F13 .. F23
    t[vk::F24] = {0x76, false};
    // Pause has the same code 0x45, so the extended flag is the only difference between the two
    // entries.
    t[vk::NumLock] = {0x45, true};
    t[vk::Scroll] = {0x46, false};
    t[vk::Oem1] = {0x27, false};
    t[vk::OemPlus] = {0x0D, false};
    t[vk::OemComma] = {0x33, false};
    t[vk::OemMinus] = {0x0C, false};
    t[vk::OemPeriod] = {0x34, false};
    t[vk::Oem2] = {0x35, false};
    t[vk::Oem3] = {0x29, false};
    t[vk::Oem4] = {0x1A, false};
    t[vk::Oem5] = {0x2B, false};
    t[vk::Oem6] = {0x1B, false};
    t[vk::Oem7] = {0x28, false};
    t[vk::Oem102] = {0x56, false};
    return t;
}

constexpr std::array<ScanEntry, 256> scan_table = make_scan_table();

// Keys that exist both in the separate block and on the numeric pad; key_scan_code() clears their
// extended flag when the press came from the pad.
bool is_navigation_key(std::uint8_t key) {
    switch (key) {
        case vk::Prior: case vk::Next: case vk::End: case vk::Home: case vk::Left: case vk::Up:
        case vk::Right: case vk::Down: case vk::Insert: case vk::Delete:
            return true;
        default:
            return false;
    }
}

bool is_letter(std::uint8_t key) { return key >= vk::A && key <= vk::Z; }
bool is_digit(std::uint8_t key) { return key >= vk::Key0 && key <= vk::Key9; }

WParam button_flag(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return mk::LButton;
        case MouseButton::Right: return mk::RButton;
        case MouseButton::Middle: return mk::MButton;
    }
    // Reached only by a value outside the enumeration; a zero flag leaves buttons_held_ unchanged.
    return 0;
}

}  // namespace

// Starts from the table, which describes the left or main key, and corrects it for the location.
// Right Shift has a code of its own, 0x36, while right Ctrl keeps 0x1D and gains the extended
// flag. On the pad it is the other way round for two groups: Enter becomes extended (0x1C), and
// Home keeps 0x47 but loses the flag.
KeyScanCode key_scan_code(std::uint8_t key, KeyLocation location) {
    ScanEntry entry = scan_table[key];
    if (location == KeyLocation::Right) {
        if (key == vk::Shift) entry = {0x36, false};
        if (key == vk::Control || key == vk::Menu) entry.extended = true;
    } else if (location == KeyLocation::Numpad) {
        if (key == vk::Return) entry.extended = true;
        if (is_navigation_key(key)) entry.extended = false;
    }
    return KeyScanCode{entry.scan, entry.extended};
}

// Gives the character a key press makes by itself, or nothing when the key makes none or its
// character will arrive as RawText. The Alt, Ctrl and Ctrl+Alt cases each return on their own, so
// the last switch sees only presses with neither held; Shift makes no difference there.
std::optional<std::uint16_t> synthesised_character(std::uint8_t key, const Modifiers& mods) {
    if (mods.alt && !mods.ctrl) {
        // Letter key codes equal the capital letters, so Alt+Shift+A gives 65 as it stands, and
        // Alt+A gives 65 - 65 + 97 = 97, a small a.
        if (is_letter(key)) return static_cast<std::uint16_t>(mods.shift ? key : key - vk::A + 'a');
        if (is_digit(key) && !mods.shift) return key;
        switch (key) {
            case vk::Space: return 32;
            case vk::Return: return 13;
            case vk::Back: return 8;
            default: return std::nullopt;
        }
    }
    if (mods.ctrl && !mods.alt) {
        // Ctrl with a letter gives its place in the alphabet: Ctrl+C is 67 - 65 + 1 = 3. Shift
        // does not change it.
        if (is_letter(key)) return static_cast<std::uint16_t>(key - vk::A + 1);
        switch (key) {
            case vk::Return: return 10;
            case vk::Back: return 127;
            case vk::Tab: return 9;
            case vk::Escape: return 27;
            default: return std::nullopt;
        }
    }
    if (mods.ctrl && mods.alt) return std::nullopt;  // AltGr characters arrive as text
    // Only control characters are made here, the very ones text() drops, so Enter yields one
    // character even if the backend also reports it as text.
    switch (key) {
        case vk::Return: return 13;
        case vk::Back: return 8;
        case vk::Tab: return 9;
        case vk::Escape: return 27;
        default: return std::nullopt;
    }
}

InputTranslator::InputTranslator(WindowId window, Point client_origin, Size client_size, bool double_clicks)
    : window_(window), origin_(client_origin), client_(client_size), double_clicks_(double_clicks) {}

// The event time matters only to mouse buttons, for double clicks; without it mouse_button() reads
// the clock itself.
void InputTranslator::translate(const RawEvent& event, std::vector<Message>& out,
                                std::optional<std::uint32_t> event_time_ms) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, RawKey>) {
                key(e, out);
            } else if constexpr (std::is_same_v<T, RawText>) {
                text(e, out);
            } else if constexpr (std::is_same_v<T, RawMouseMove>) {
                mouse_move(e, out);
            } else if constexpr (std::is_same_v<T, RawMouseButton>) {
                mouse_button(e, event_time_ms, out);
            } else if constexpr (std::is_same_v<T, RawMouseWheel>) {
                wheel(e, out);
            } else if constexpr (std::is_same_v<T, RawFocus>) {
                focus(e, out);
            } else if constexpr (std::is_same_v<T, RawShowState>) {
                show_state(e, out);
            } else if constexpr (std::is_same_v<T, RawResize>) {
                resize(e, out);
            } else if constexpr (std::is_same_v<T, RawMove>) {
                move(e, out);
            } else if constexpr (std::is_same_v<T, RawExpose>) {
                push(out, msg::Paint, 0, 0);
            } else if constexpr (std::is_same_v<T, RawClose>) {
                push(out, msg::Close, 0, 0);
            } else if constexpr (std::is_same_v<T, RawMouseCrossing>) {
                // A crossing yields no message; it only updates the flag, which moves and button
                // events also set.
                cursor_inside_ = e.entered;
            } else if constexpr (std::is_same_v<T, RawDisplayChange>) {
                push(out, msg::DisplayChange, static_cast<WParam>(e.bits_per_pixel),
                     make_lparam(e.desktop.width, e.desktop.height));
            }
        },
        event);
}

void InputTranslator::key(const RawKey& event, std::vector<Message>& out) {
    // The modifier's own event: the state after it counts.
    Modifiers mods = event.mods;
    if (event.key == vk::Shift) mods.shift = event.down;
    if (event.key == vk::Control) mods.ctrl = event.down;
    if (event.key == vk::Menu) mods.alt = event.down;

    // Alt without Ctrl, or F10 without Ctrl, makes a system key; Ctrl+Alt stays ordinary because
    // AltGr is reported that way. Since the modifiers were adjusted above, pressing Alt alone
    // gives SysKeyDown, but its release, with Alt already counted as up, gives KeyUp.
    const bool system = (mods.alt && !mods.ctrl) || (event.key == vk::F10 && !mods.ctrl);
    // Read before the update below, otherwise each press would look like a repeat.
    const bool was_down = keys_down_[event.key];
    keys_down_[event.key] = event.down;

    const KeyScanCode scan = key_scan_code(event.key, event.location);
    // Packs a repeat count of 1, the scan code from bit 16, the extended flag in bit 24 and Alt in
    // bit 29. Bit 30 says the key was down before, and bit 31 marks a release. For the A key, the
    // first press is 0x001E0001, a repeat 0x401E0001 and the release 0xC01E0001.
    std::uint32_t bits = 1u | (std::uint32_t{scan.scan} << 16) | (scan.extended ? 1u << 24 : 0u) | (mods.alt ? 1u << 29 : 0u);
    if (event.down) {
        if (was_down) bits |= 1u << 30;
    } else {
        bits |= (1u << 30) | (1u << 31);
    }
    const auto lparam = static_cast<LParam>(bits);

    if (!event.down) {
        push(out, system ? msg::SysKeyUp : msg::KeyUp, event.key, lparam);
        return;
    }
    push(out, system ? msg::SysKeyDown : msg::KeyDown, event.key, lparam);
    // The character follows its key message directly and shares its long parameter. Repeats pass
    // here too, so a held key keeps making characters; releases have returned above.
    if (const auto character = synthesised_character(event.key, mods)) {
        // F10 needs no mention here, unlike in the system test above, because it never makes a
        // character.
        const bool system_char = mods.alt && !mods.ctrl;
        push(out, system_char ? msg::SysChar : msg::Char, *character, lparam);
    }
}

// Sends one message per UTF-16 unit, so a character beyond U+FFFF arrives as two: U+1F600 gives
// 0xD83D, then 0xDE00.
void InputTranslator::text(const RawText& event, std::vector<Message>& out) {
    // With only Ctrl or only Alt held, the key press already made the character (or none).
    if (event.mods.ctrl != event.mods.alt) return;
    for (const char16_t unit : utf8_to_utf16(event.utf8)) {
        // key() has already sent the control characters from the key press; passing them on here
        // would double Enter, Tab or Backspace.
        if (unit < 0x20 || unit == 0x7F) continue;
        // Text is not tied to a key, so the long parameter holds just the repeat count of 1, with
        // no scan code.
        push(out, msg::Char, unit, 1);
    }
}

// Buttons come from the translator's own record, not from the event, so mouse_button() must update
// buttons_held_ before it asks for the flags.
WParam InputTranslator::mouse_flags(const Modifiers& mods) const {
    return buttons_held_ | (mods.shift ? mk::Shift : 0) | (mods.ctrl ? mk::Control : 0);
}

// Outside the client area a move is dropped and mouse_ keeps its last position, unless the window
// has the capture.
void InputTranslator::mouse_move(const RawMouseMove& event, std::vector<Message>& out) {
    const bool inside = inside_client(event.position);
    cursor_inside_ = inside;
    if (!inside && !captured_) return;
    mouse_ = event.position;
    // Goes ahead of the move, giving the program the chance to choose the cursor first; under
    // capture it is left out.
    if (!captured_) push(out, msg::SetCursor, window_, make_lparam(hit_test::Client, msg::MouseMove));
    push(out, msg::MouseMove, mouse_flags(event.mods), make_lparam(event.position.x, event.position.y));
}

void InputTranslator::mouse_button(const RawMouseButton& event, std::optional<std::uint32_t> time_ms,
                                   std::vector<Message>& out) {
    const WParam flag = button_flag(event.button);
    // Done before the position test, so a button released outside the window does not stay held.
    // It also means a press message includes its own button's flag and a release message does not.
    if (event.down) {
        buttons_held_ |= flag;
    } else {
        buttons_held_ &= ~flag;
    }
    const bool inside = inside_client(event.position);
    cursor_inside_ = inside;
    if (!inside && !captured_) return;
    mouse_ = event.position;

    std::uint32_t code = 0;
    if (!event.down) {
        code = event.button == MouseButton::Left ? msg::LButtonUp
             : event.button == MouseButton::Right ? msg::RButtonUp
                                                  : msg::MButtonUp;
    } else {
        bool double_click = false;
        if (event.button != MouseButton::Middle && double_clicks_) {
            // The press's own time where the backend knows it: clicks that wait in the queue
            // while the program is busy must not move closer together.
            const bool event_time = time_ms.has_value();
            const std::uint32_t now = event_time ? *time_ms : tick_count();
            // A pair needs the same button and the same time source, as event times and
            // tick_count() may not share a starting point. The time must be below the limit, while
            // the distance may equal it and is measured on each axis separately.
            if (last_click_.valid && last_click_.button == event.button && last_click_.event_time == event_time &&
                now - last_click_.tick < double_click_time_ms &&
                std::abs(event.position.x - last_click_.position.x) <= double_click_distance &&
                std::abs(event.position.y - last_click_.position.y) <= double_click_distance) {
                double_click = true;
                last_click_.valid = false;  // a third press starts a new pair
            } else {
                last_click_ = Click{true, event.button, now, event_time, event.position};
            }
        } else {
            // A middle press breaks a pair: left, middle, left gives two single left presses,
            // however quick.
            last_click_.valid = false;
        }
        switch (event.button) {
            case MouseButton::Left: code = double_click ? msg::LButtonDblClk : msg::LButtonDown; break;
            case MouseButton::Right: code = double_click ? msg::RButtonDblClk : msg::RButtonDown; break;
            case MouseButton::Middle: code = msg::MButtonDown; break;
        }
        // Sent after the code is settled because it carries that code. A release sends none.
        if (!captured_) push(out, msg::SetCursor, window_, make_lparam(hit_test::Client, static_cast<int>(code)));
    }
    push(out, code, mouse_flags(event.mods), make_lparam(event.position.x, event.position.y));
}

void InputTranslator::wheel(const RawMouseWheel& event, std::vector<Message>& out) {
    // The delta travels in a 16-bit half of the word parameter; without the clamp, 40000 would
    // wrap to a negative value and scroll the other way.
    const int delta = std::clamp(event.delta, -32768, 32767);
    if (delta == 0) return;
    // The wheel message carries the cursor in screen coordinates.
    push(out, msg::MouseWheel, make_wparam(static_cast<int>(mouse_flags(event.mods)), delta),
         make_lparam(origin_.x + event.position.x, origin_.y + event.position.y));
}

// A repeated report of the same focus state is ignored. Gaining sends ActivateApp, Activate,
// SetFocus; losing sends Activate first, then ActivateApp and KillFocus.
void InputTranslator::focus(const RawFocus& event, std::vector<Message>& out) {
    if (event.gained == focused_) return;
    focused_ = event.gained;
    const int minimized_flag = minimized_ ? 1 : 0;
    if (event.gained) {
        push(out, msg::ActivateApp, 1, 0);
        push(out, msg::Activate, make_wparam(static_cast<int>(activate_kind::Active), minimized_flag), 0);
        push(out, msg::SetFocus, 0, 0);
        return;
    }
    push(out, msg::Activate, make_wparam(static_cast<int>(activate_kind::Inactive), minimized_flag), 0);
    push(out, msg::ActivateApp, 0, 0);
    push(out, msg::KillFocus, 0, 0);
    // Keys and buttons released elsewhere never reach this window.
    keys_down_.fill(false);
    buttons_held_ = 0;
    last_click_.valid = false;
    captured_ = false;
}

// Maximized and minimized are kept apart: minimizing leaves maximized_ set, so a window that comes
// back as Maximized passes the test below and reports its size again. Restored clears both. The
// size sent is the last one known from resize(), and a minimized window reports zero.
void InputTranslator::show_state(const RawShowState& event, std::vector<Message>& out) {
    const LParam size = make_lparam(client_.width, client_.height);
    switch (event.state) {
        case ShowState::Minimized:
            if (minimized_) return;
            minimized_ = true;
            push(out, msg::Size, size_kind::Minimized, 0);
            return;
        case ShowState::Maximized:
            if (maximized_ && !minimized_) return;
            minimized_ = false;
            maximized_ = true;
            push(out, msg::Size, size_kind::Maximized, size);
            return;
        case ShowState::Restored:
            if (!minimized_ && !maximized_) return;
            minimized_ = false;
            maximized_ = false;
            push(out, msg::Size, size_kind::Restored, size);
            return;
    }
}

void InputTranslator::resize(const RawResize& event, std::vector<Message>& out) {
    // An unchanged size is normally silent; shown_size_changed forces the message through all the
    // same.
    if (event.client == client_ && !event.shown_size_changed) return;
    client_ = event.client;
    // The new size is already stored, so show_state() reports it when the window comes back.
    if (minimized_) return;
    push(out, msg::Size, maximized_ ? size_kind::Maximized : size_kind::Restored,
         make_lparam(client_.width, client_.height));
}

// Also keeps origin_ current for wheel(), which adds it to the cursor position: origin (100, 50)
// and position (10, 20) give (110, 70).
void InputTranslator::move(const RawMove& event, std::vector<Message>& out) {
    if (event.client_origin == origin_) return;
    origin_ = event.client_origin;
    push(out, msg::Move, 0, make_lparam(origin_.x, origin_.y));
}

}  // namespace platform
