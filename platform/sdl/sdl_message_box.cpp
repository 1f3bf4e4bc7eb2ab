/*
 * Shows a message box request through SDL and turns the pressed button back into an answer. Each
 * button carries its answer as its SDL id, so no table is needed to map the result back.
 */
#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/message_box_buttons.h"
#include "platform/window.h"

namespace platform::detail {

std::optional<MessageBoxResult> show_sdl_message_box(const MessageBoxRequest& request) {
    const auto set = message_box_buttons(request.buttons);
    const MessageBoxResult escape = message_box_escape_answer(request.buttons);
    std::vector<SDL_MessageBoxButtonData> buttons;
    const std::size_t default_index = default_button_index(request);
    for (std::size_t i = 0; i < set.size(); ++i) {
        const auto& b = set[i];
        SDL_MessageBoxButtonData data{};
        data.buttonid = static_cast<int>(b.answer);
        data.text = b.label;
        // Flags are added rather than assigned, because one button can be both the Return and the
        // Escape default.
        if (i == default_index) data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.answer == escape) data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(data);
    }
    Uint32 flags = 0;
    switch (request.icon) {
        case MessageBoxIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
        case MessageBoxIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
        case MessageBoxIcon::Information:
        case MessageBoxIcon::Question: flags = SDL_MESSAGEBOX_INFORMATION; break;
        case MessageBoxIcon::None: break;
    }
    // Must follow the switch, whose cases assign flags and would wipe this bit.
    flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;

    // The system's box never wraps: a long line would run past the screen's edges.
    const std::string message = wrap_message_text(request.text, 72);
    // SDL gets bare pointers into request, message and buttons, so all three must stay alive and
    // unchanged until the call returns.
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;
    data.title = request.title.c_str();
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return std::nullopt;
    // SDL reports -1 when the box was closed without a button, which counts as the Escape answer.
    if (pressed < 0) return escape;
    return static_cast<MessageBoxResult>(pressed);
}

std::optional<MessageBoxResult> show_message_box_before_video(const MessageBoxRequest& request) {
    return show_sdl_message_box(request);
}

}  // namespace platform::detail
