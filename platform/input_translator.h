#pragma once
// Turns raw input and window events into the window message records the framework's window
// procedure handles: key messages with the full lParam layout, characters synthesised for Enter, Backspace, Tab,
// Escape and Ctrl+letter, Alt combinations as system keys, double clicks, wheel deltas, focus,
// size and move messages. One translator belongs to one window; both backends use it.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/raw_input.h"
#include "platform/window_messages.h"

namespace platform {

// A second press of the left or right button less than this many milliseconds after the
// first, within double_click_distance pixels of it in both directions, is a double click.
// The times are those of the presses themselves when the backend gives them.
inline constexpr std::uint32_t double_click_time_ms = 500;
inline constexpr int double_click_distance = 2;

struct KeyScanCode {
    std::uint8_t scan = 0;
    bool extended = false;
    friend bool operator==(const KeyScanCode&, const KeyScanCode&) = default;
};

// The keyboard scan code (set 1) and extended-key bit that the key messages carry for a key.
KeyScanCode key_scan_code(std::uint8_t key, KeyLocation location);

// The character a key press makes without text input, or nothing: Enter 13, Backspace 8,
// Tab 9, Escape 27, Ctrl+letter 1-26, Ctrl+Enter 10, Ctrl+Backspace 127, and with Alt (no Ctrl)
// the letter, digit, space, Enter or Backspace as a system character.
std::optional<std::uint16_t> synthesised_character(std::uint8_t key, const Modifiers& mods);

class InputTranslator {
public:
    InputTranslator(WindowId window, Point client_origin, Size client_size, bool double_clicks = true);

    // Appends the message records for one event. event_time_ms is when the event happened
    // on the backend's own event clock (only differences between events count); without it
    // the time is read from platform::clock() when the event is translated.
    void translate(const RawEvent& event, std::vector<Message>& out,
                   std::optional<std::uint32_t> event_time_ms = std::nullopt);

    // While captured, mouse input outside the client area is delivered and no msg::SetCursor
    // precedes it; otherwise input outside the client area is dropped.
    void set_captured(bool captured) { captured_ = captured; }
    bool captured() const { return captured_; }

    WindowId window() const { return window_; }
    Point client_origin() const { return origin_; }
    Size client_size() const { return client_; }
    bool minimized() const { return minimized_; }
    bool maximized() const { return maximized_; }
    bool focused() const { return focused_; }
    bool cursor_inside() const { return cursor_inside_; }
    Point last_mouse_position() const { return mouse_; }  // client coordinates
    bool key_held(std::uint8_t key) const { return keys_down_[key]; }

    // Window state changed by the program itself (no message is produced).
    void set_client_size(Size size) { client_ = size; }
    void set_client_origin(Point origin) { origin_ = origin; }

private:
    void key(const RawKey& event, std::vector<Message>& out);
    void text(const RawText& event, std::vector<Message>& out);
    void mouse_move(const RawMouseMove& event, std::vector<Message>& out);
    void mouse_button(const RawMouseButton& event, std::optional<std::uint32_t> time_ms, std::vector<Message>& out);
    void wheel(const RawMouseWheel& event, std::vector<Message>& out);
    void focus(const RawFocus& event, std::vector<Message>& out);
    void show_state(const RawShowState& event, std::vector<Message>& out);
    void resize(const RawResize& event, std::vector<Message>& out);
    void move(const RawMove& event, std::vector<Message>& out);

    bool inside_client(Point p) const { return Rect{0, 0, client_.width, client_.height}.contains(p); }
    WParam mouse_flags(const Modifiers& mods) const;
    void push(std::vector<Message>& out, std::uint32_t code, WParam wparam, LParam lparam) const {
        out.push_back(Message{window_, code, wparam, lparam});
    }

    struct Click {
        bool valid = false;
        MouseButton button = MouseButton::Left;
        std::uint32_t tick = 0;
        bool event_time = false;  // tick is the event's own time, not the translation's
        Point position;
    };

    WindowId window_;
    Point origin_;
    Size client_;
    bool double_clicks_;
    bool captured_ = false;
    bool minimized_ = false;
    bool maximized_ = false;
    bool focused_ = false;
    bool cursor_inside_ = false;
    Point mouse_;
    WParam buttons_held_ = 0;  // mk::LButton | mk::RButton | mk::MButton
    Click last_click_;
    std::array<bool, 256> keys_down_{};
};

}  // namespace platform
