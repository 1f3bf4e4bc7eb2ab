/*
 * Answers cursor and key queries from the dispatcher's snapshot, which must therefore be present
 * and outlive the event.
 */
#include "tandry/controls/events.h"

#include "tandry/controls/input.h"
#include "platform/virtual_keys.h"

namespace tovek::tandry {

math::Point2I CursorEvent::cursor_position() const { return input()->cursor_position(); }

bool CursorEvent::is_key_down(int key) const { return input()->is_key_down(key); }

bool KeyboardEvent::is_key_down(int key) const { return input()->is_key_down(key); }

// A default selection holds all four modifiers.
bool KeyboardEvent::any_modifier_down() const { return modifiers_down(Modifiers{}); }

bool KeyboardEvent::modifiers_down(const Modifiers& selection) const {
    // One match is enough: with only shift selected, Shift plus Control gives true. An empty
    // selection gives false.
    return (selection.shift && is_key_down(platform::vk::Shift)) || (selection.control && is_key_down(platform::vk::Control)) ||
           (selection.alt && is_key_down(platform::vk::Menu)) ||
           (selection.windows && (is_key_down(platform::vk::LWin) || is_key_down(platform::vk::RWin)));
}

}  // namespace tovek::tandry
