#pragma once
// The window messages of a screen-saver run: the program ends at the user's first real
// input. Three small mouse movements are swallowed (a nudged table is no user), the fourth
// movement, a click, a key or losing the activation closes the main window. System commands
// that would start another screen saver, close or switch the window are refused. Within a
// second of a monitor power-off request, activation changes, close requests and mouse
// movements do not count: turning the monitor off produces them.
#include <cstdint>

#include "platform/geometry.h"
#include "platform/window_messages.h"

namespace Lumo {

class ScreenSaverFilter {
public:
    // What the filter needs to know of the application at the time of a message.
    struct Context {
        bool applicationExists = false;
        platform::WindowId mainWindow = 0;
        // 0: no monitor power-off was requested.
        std::uint32_t lastMonitorPowerTick = 0;
        std::uint32_t now = 0;
    };

    // True when the message was handled (its result is then in `result`); false lets the
    // window procedure handle it. Closing posts a close request to the window.
    bool Filter(const Context& context, platform::WindowId window, std::uint32_t message, platform::WParam wParam,
                platform::LParam lParam, platform::LResult& result);

    bool IsClosing() const { return closing_; }
    int MoveCount() const { return moves_; }

private:
    // False in every case: the message goes on to the window procedure.
    bool CloseCheck(const Context& context, platform::WindowId window, std::uint32_t message);

    bool created_ = false;
    bool closing_ = false;
    platform::Point cursor_{};
    int moves_ = 0;
};

}  // namespace Lumo
