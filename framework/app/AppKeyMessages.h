#pragma once
// Which window messages are key presses and releases, for the window procedure that queues
// them and the input queue that hands them on.
#include <cstdint>

#include "platform/window_messages.h"

namespace Lumo {

inline bool IsKeyMessage(std::uint32_t message)
{
    namespace msg = platform::msg;
    return message == msg::KeyDown || message == msg::KeyUp || message == msg::SysKeyDown || message == msg::SysKeyUp;
}

}  // namespace Lumo
