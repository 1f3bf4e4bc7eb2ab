#pragma once
// SDL keys and modifier states in the terms of the window messages. Only the platform layer
// includes this.
#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/raw_input.h"

namespace platform::detail {

struct MappedKey {
    std::uint8_t key = 0;  // 0: a key the messages have no code for
    KeyLocation location = KeyLocation::Standard;
};

// Letters follow the layout (the key that types 'q' is vk 'Q'); keys whose symbol is not a
// Latin letter, digits and punctuation go by their position on a US keyboard, as the system's
// codes did. Keypad digits give the navigation keys while Num Lock is off.
MappedKey map_sdl_key(const SDL_Keysym& keysym);

// Ctrl, Alt and Shift held. For key messages both Alt keys count as Alt; for text, AltGr
// (the right Alt or the mode key) counts as Ctrl+Alt, as the system treated it, so characters
// typed with it are kept. Text that is only the pressed key's own character (`pressed`, the
// symbol of the last key pressed) was typed with a right Alt that acts as a plain Alt, as on
// layouts without AltGr: it counts as typed with Alt, whose key press made the character.
Modifiers key_modifiers(Uint16 mod);
Modifiers text_modifiers(Uint16 mod, SDL_Keycode pressed, std::string_view utf8);

}  // namespace platform::detail
