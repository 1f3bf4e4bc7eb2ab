/*
 * Guesses whether a graphics card can be behind the X server's OpenGL by asking for three
 * extensions over the connection of a short-lived hidden window. The answer is kept until
 * forget_gl_probe() drops it, while the environment override is read afresh at each call.
 */
#include "platform/sdl/x11_gl_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform::detail::x11 {

namespace {

std::optional<bool> answer;

bool server_has_card_gl(Display* display) {
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
    }
    return false;
}

}  // namespace

bool hardware_gl_possible() {
    if (answer) return *answer;
    // When the server cannot be asked (no window, no window info, another window system), this
    // stays true, and that answer is kept too.
    bool possible = true;
    // SDL hands out its X connection only through a window; a hidden one costs no drawing.
    if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS)) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11)
            possible = server_has_card_gl(info.info.x11.display);
        SDL_DestroyWindow(probe);
    }
    answer = possible;
    return possible;
}

void forget_gl_probe() { answer.reset(); }

bool software_gl_allowed() {
    const char* allow = std::getenv("HARVORA_ALLOW_SOFTWARE_GL");
    return allow != nullptr && std::string_view(allow) == "1";
}

}  // namespace platform::detail::x11
