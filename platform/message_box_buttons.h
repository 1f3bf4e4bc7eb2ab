#pragma once
// The buttons of each message box kind, in the order they are shown, with their answers.
// Only the platform layer includes this.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/message_box.h"

namespace platform::detail {

struct MessageBoxButton {
    MessageBoxResult answer;
    const char* label;
};

std::span<const MessageBoxButton> message_box_buttons(MessageBoxButtons buttons);

// Where in message_box_buttons(request.buttons) the request's default button is.
std::size_t default_button_index(const MessageBoxRequest& request);

// The answer when the box is dismissed without a button (Escape, the close button): Cancel
// where there is one, No for Yes/No, Ok for Ok, Abort for Abort/Retry/Ignore.
MessageBoxResult message_box_escape_answer(MessageBoxButtons buttons);

// The text with lines longer than `columns` characters broken, for boxes that never wrap and
// would run off the screen: at the last space, else after the last path separator, else at
// the limit. Characters are UTF-8 sequences; the text's own line ends stay.
std::string wrap_message_text(std::string_view text, std::size_t columns);

}  // namespace platform::detail
