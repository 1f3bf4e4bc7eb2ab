/*
 * Turns SDL key events and modifier bits into the key codes, key locations and modifier flags that
 * the window messages use. map_sdl_key tries the layout's symbol for letters, then ranges of
 * scancodes, then the keypad table, then a switch for single keys; the first match wins and an
 * unmatched key comes back with code 0. key_modifiers and text_modifiers read the same SDL bits
 * but treat the right Alt differently, since typed text has to tell AltGr from a plain Alt.
 * Nothing here keeps state between calls.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/virtual_keys.h"

namespace platform::detail {

namespace {

// Looks up the keys whose meaning depends on Num Lock: the ten digits and the period. Other keypad
// keys are not in the table and are left to the switch in map_sdl_key.
MappedKey keypad(SDL_Scancode code, bool num_lock) {
    struct Pad {
        SDL_Scancode code;
        std::uint8_t digit;
        std::uint8_t navigation;
    };
    static constexpr Pad pads[] = {
        {SDL_SCANCODE_KP_0, vk::Numpad0, vk::Insert}, {SDL_SCANCODE_KP_1, vk::numpad(1), vk::End},
        {SDL_SCANCODE_KP_2, vk::numpad(2), vk::Down}, {SDL_SCANCODE_KP_3, vk::numpad(3), vk::Next},
        {SDL_SCANCODE_KP_4, vk::numpad(4), vk::Left}, {SDL_SCANCODE_KP_5, vk::numpad(5), vk::Clear},
        {SDL_SCANCODE_KP_6, vk::numpad(6), vk::Right}, {SDL_SCANCODE_KP_7, vk::numpad(7), vk::Home},
        {SDL_SCANCODE_KP_8, vk::numpad(8), vk::Up}, {SDL_SCANCODE_KP_9, vk::Numpad9, vk::Prior},
        {SDL_SCANCODE_KP_PERIOD, vk::Decimal, vk::Delete},
    };
    for (const Pad& p : pads) {
        // The Numpad location tells a navigation key made here from the separate one: keypad 0
        // without Num Lock gives vk::Insert at Numpad, while the Insert key gives vk::Insert at
        // Standard. Digits have codes of their own, so they stay Standard.
        if (p.code == code) return num_lock ? MappedKey{p.digit, KeyLocation::Standard} : MappedKey{p.navigation, KeyLocation::Numpad};
    }
    return MappedKey{};
}

}  // namespace

MappedKey map_sdl_key(const SDL_Keysym& keysym) {
    const SDL_Scancode code = keysym.scancode;
    // The symbol is tested before any scancode, so the layout decides: a key typing 'q' is 16 past
    // SDLK_a and gives vk::A + 16 wherever it sits.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return MappedKey{static_cast<std::uint8_t>(vk::A + (keysym.sym - SDLK_a)), KeyLocation::Standard};
    // Reached when the symbol is no Latin letter, as on a Cyrillic layout; the position then picks
    // the letter, so shortcuts keep working there.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return MappedKey{static_cast<std::uint8_t>(vk::A + (code - SDL_SCANCODE_A)), KeyLocation::Standard};
    // SDL numbers the digit row 1 to 9 and then 0, so 0 needs its own test below. The key for 3 is
    // 2 past SDL_SCANCODE_1 and gives vk::Key0 + 1 + 2.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return MappedKey{static_cast<std::uint8_t>(vk::Key0 + 1 + (code - SDL_SCANCODE_1)), KeyLocation::Standard};
    if (code == SDL_SCANCODE_0) return MappedKey{vk::Key0, KeyLocation::Standard};
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return MappedKey{static_cast<std::uint8_t>(vk::F1 + (code - SDL_SCANCODE_F1)), KeyLocation::Standard};
    // A separate range because SDL's scancodes for F13 to F24 do not follow on from F12.
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return MappedKey{static_cast<std::uint8_t>(vk::function_key(13) + (code - SDL_SCANCODE_F13)), KeyLocation::Standard};
    // Code 0 means the key is not in the keypad table, and the search goes on to the switch.
    if (const MappedKey pad = keypad(code, (keysym.mod & KMOD_NUM) != 0); pad.key != 0) return pad;

    auto standard = [](std::uint8_t key) { return MappedKey{key, KeyLocation::Standard}; };
    switch (code) {
        case SDL_SCANCODE_RETURN: return standard(vk::Return);
        case SDL_SCANCODE_KP_ENTER: return MappedKey{vk::Return, KeyLocation::Numpad};
        case SDL_SCANCODE_ESCAPE: return standard(vk::Escape);
        case SDL_SCANCODE_BACKSPACE: return standard(vk::Back);
        case SDL_SCANCODE_TAB: return standard(vk::Tab);
        case SDL_SCANCODE_SPACE: return standard(vk::Space);
        case SDL_SCANCODE_MINUS: return standard(vk::OemMinus);
        case SDL_SCANCODE_EQUALS: return standard(vk::OemPlus);
        case SDL_SCANCODE_LEFTBRACKET: return standard(vk::Oem4);
        case SDL_SCANCODE_RIGHTBRACKET: return standard(vk::Oem6);
        // The ISO key beside Return shares the backslash's code, so the two cannot be told apart
        // afterwards.
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return standard(vk::Oem5);
        case SDL_SCANCODE_SEMICOLON: return standard(vk::Oem1);
        case SDL_SCANCODE_APOSTROPHE: return standard(vk::Oem7);
        case SDL_SCANCODE_GRAVE: return standard(vk::Oem3);
        case SDL_SCANCODE_COMMA: return standard(vk::OemComma);
        case SDL_SCANCODE_PERIOD: return standard(vk::OemPeriod);
        case SDL_SCANCODE_SLASH: return standard(vk::Oem2);
        case SDL_SCANCODE_NONUSBACKSLASH: return standard(vk::Oem102);
        case SDL_SCANCODE_CAPSLOCK: return standard(vk::Capital);
        case SDL_SCANCODE_PRINTSCREEN: return standard(vk::Snapshot);
        case SDL_SCANCODE_SCROLLLOCK: return standard(vk::Scroll);
        case SDL_SCANCODE_PAUSE: return standard(vk::Pause);
        case SDL_SCANCODE_INSERT: return standard(vk::Insert);
        case SDL_SCANCODE_HOME: return standard(vk::Home);
        case SDL_SCANCODE_PAGEUP: return standard(vk::Prior);
        case SDL_SCANCODE_DELETE: return standard(vk::Delete);
        case SDL_SCANCODE_END: return standard(vk::End);
        case SDL_SCANCODE_PAGEDOWN: return standard(vk::Next);
        case SDL_SCANCODE_RIGHT: return standard(vk::Right);
        case SDL_SCANCODE_LEFT: return standard(vk::Left);
        case SDL_SCANCODE_DOWN: return standard(vk::Down);
        case SDL_SCANCODE_UP: return standard(vk::Up);
        case SDL_SCANCODE_NUMLOCKCLEAR: return standard(vk::NumLock);
        case SDL_SCANCODE_KP_DIVIDE: return standard(vk::Divide);
        case SDL_SCANCODE_KP_MULTIPLY: return standard(vk::Multiply);
        case SDL_SCANCODE_KP_MINUS: return standard(vk::Subtract);
        case SDL_SCANCODE_KP_PLUS: return standard(vk::Add);
        case SDL_SCANCODE_APPLICATION: return standard(vk::Apps);
        case SDL_SCANCODE_LCTRL: return standard(vk::Control);
        case SDL_SCANCODE_LSHIFT: return standard(vk::Shift);
        case SDL_SCANCODE_LALT: return standard(vk::Menu);
        case SDL_SCANCODE_LGUI: return standard(vk::LWin);
        // Right-hand Ctrl, Shift and Alt share the left key's code and differ only in location.
        // The two GUI keys have separate codes and need no location.
        case SDL_SCANCODE_RCTRL: return MappedKey{vk::Control, KeyLocation::Right};
        case SDL_SCANCODE_RSHIFT: return MappedKey{vk::Shift, KeyLocation::Right};
        case SDL_SCANCODE_RALT: return MappedKey{vk::Menu, KeyLocation::Right};
        case SDL_SCANCODE_RGUI: return standard(vk::RWin);
        default: return MappedKey{};
    }
}

Modifiers key_modifiers(Uint16 mod) {
    return Modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

namespace {

// Folds ASCII letters only, whatever the locale; other characters pass through unchanged.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text is the key's own printable ASCII character (in either case).
bool key_own_character(SDL_Keycode pressed, std::string_view utf8) {
    // The range test comes before the cast to char below, which would cut larger keycodes down to
    // unrelated characters. The size test also keeps front() from being called on empty text.
    if (pressed < 0x20 || pressed > 0x7E || utf8.size() != 1) return false;
    return fold(utf8.front()) == fold(static_cast<char>(pressed));
}

}  // namespace

Modifiers text_modifiers(Uint16 mod, SDL_Keycode pressed, std::string_view utf8) {
    // Only the left Alt is read here; the right one is judged below by the text it produced.
    Modifiers m{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0};
    if (mod & (KMOD_RALT | KMOD_MODE)) {
        // With the right Alt held, 'q' pressed and "@" typed gives Ctrl+Alt, while "q" or "Q"
        // typed gives Alt alone. In that second case a Ctrl that is really held stays set from
        // above.
        if (key_own_character(pressed, utf8)) {
            m.alt = true;
        } else {
            m.ctrl = m.alt = true;
        }
    }
    return m;
}

}  // namespace platform::detail
