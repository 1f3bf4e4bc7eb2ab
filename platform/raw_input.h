#pragma once
// Input and window events as a backend sees them, before they become window messages. The SDL
// backend makes them from SDL events; tests inject them into the headless backend. Both hand
// them to the one InputTranslator, so the same input gives the same message records.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/geometry.h"

namespace platform {

// Modifier keys held at the time of an event. For the event of a modifier key itself the
// translator fixes the state up (a pressed Ctrl counts as held, a released one as not held).
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Where on the keyboard a key sits; decides the scan code and the extended-key bit.
enum class KeyLocation : std::uint8_t {
    Standard,  // main block; for arrows, Home, End, Insert, Delete, Page Up/Down: the separate block
    Right,     // the right-hand Shift, Ctrl or Alt
    Numpad,    // numeric keypad: Enter, or a navigation key with Num Lock off
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

struct RawKey {
    std::uint8_t key = 0;  // vk:: code; for Shift, Ctrl and Alt the generic code (vk::Shift ...)
    bool down = true;
    Modifiers mods;
    KeyLocation location = KeyLocation::Standard;
};

// Text typed, UTF-8. Characters below U+0020 and U+007F are ignored: the translator makes
// those itself from the key presses.
struct RawText {
    std::string utf8;
    Modifiers mods;
};

struct RawMouseMove {
    Point position;  // client coordinates
    Modifiers mods;
};

struct RawMouseButton {
    MouseButton button = MouseButton::Left;
    bool down = true;
    Point position;  // client coordinates
    Modifiers mods;
};

struct RawMouseWheel {
    int delta = 0;   // 120 per notch, positive away from the user
    Point position;  // client coordinates
    Modifiers mods;
};

struct RawFocus {
    bool gained = true;
};

enum class ShowState : std::uint8_t { Restored, Minimized, Maximized };
struct RawShowState {
    ShowState state = ShowState::Restored;
};

struct RawResize {
    Size client;
    // A scalable window took another size on the screen while its client size stayed: still
    // worth a size message (the program may remember the size).
    bool shown_size_changed = false;
};

struct RawMove {
    Point client_origin;  // screen coordinates of the client area's top-left corner
};

struct RawExpose {};
struct RawClose {};

// The mouse entered (true) or left (false) the client area.
struct RawMouseCrossing {
    bool entered = true;
};

struct RawDisplayChange {
    int bits_per_pixel = 32;
    Size desktop;
};

using RawEvent = std::variant<RawKey, RawText, RawMouseMove, RawMouseButton, RawMouseWheel, RawFocus,
                              RawShowState, RawResize, RawMove, RawExpose, RawClose, RawMouseCrossing,
                              RawDisplayChange>;

}  // namespace platform
