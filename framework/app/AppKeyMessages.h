#pragma once
// Which window messages are key presses and releases, and which start an action, for the
// window procedure that queues them and the input queue that hands them on.
#include <cstdint>

#include "platform/window_messages.h"

namespace Lumo {

inline bool IsKeyMessage(std::uint32_t message)
{
    namespace msg = platform::msg;
    return message == msg::KeyDown || message == msg::KeyUp || message == msg::SysKeyDown || message == msg::SysKeyUp;
}

// What starts an action: a button pressed (double clicks and the wheel among them), a key
// pressed or a character typed. Releases and moves are not.
inline bool IsPressMessage(std::uint32_t message)
{
    namespace msg = platform::msg;
    switch (message) {
        case msg::LButtonDown:
        case msg::LButtonDblClk:
        case msg::RButtonDown:
        case msg::RButtonDblClk:
        case msg::MButtonDown:
        case msg::MButtonDblClk:
        case msg::MouseWheel:
        case msg::KeyDown:
        case msg::SysKeyDown:
        case msg::Char:
        case msg::SysChar:
            return true;
        default:
            return false;
    }
}

}  // namespace Lumo
