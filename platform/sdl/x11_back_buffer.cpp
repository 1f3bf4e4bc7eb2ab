/*
 * Decides whether a window's back buffer can be copied to the screen through GLX, and builds the
 * object that does so. back_buffer_copy gets the X display and window from SDL and the entry
 * points from its GL loader; any failed check gives null.
 */
#include "platform/sdl/x11_back_buffer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace platform::detail::x11 {

namespace {

// GLX's entry points, looked up through SDL's GL loader like every other GL call, so that
// nothing links against a GL library.
using QueryExtensionsString = const char* (*)(Display*, int);
using CopySubBuffer = void (*)(Display*, XID, int, int, int, int);

bool has_extension(const char* list, std::string_view wanted)
{
    if (list == nullptr) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        // Compares whole names, since a plain substring search would also accept a longer name
        // that contains the wanted one. For the last name space is npos, and substr takes the
        // rest.
        if (rest.substr(0, space) == wanted) return true;
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

class GlxBackBufferCopy final : public BackBufferCopy {
public:
    // The display and drawable are borrowed from SDL, so the object must not be used once the
    // window is gone.
    GlxBackBufferCopy(Display* display, XID drawable, CopySubBuffer copy)
        : display_(display), drawable_(drawable), copy_(copy)
    {
    }
    void show(int x, int y, int width, int height) override { copy_(display_, drawable_, x, y, width, height); }

private:
    Display* display_;
    XID drawable_;
    CopySubBuffer copy_;
};

}  // namespace

std::unique_ptr<BackBufferCopy> back_buffer_copy(SDL_Window* window)
{
    if (const char* offscreen = std::getenv("HARVORA_GL_FRAME_OFFSCREEN"); offscreen && std::string_view(offscreen) == "1")
        return nullptr;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version and fails if it is not filled in.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    const auto query = reinterpret_cast<QueryExtensionsString>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    // A loader can return an address for a function the display does not support, so the extension
    // list is checked too.
    if (query == nullptr || copy == nullptr || !has_extension(query(display, XDefaultScreen(display)), "GLX_MESA_copy_sub_buffer"))
        return nullptr;
    // SDL's GL windows are their own GLX drawables.
    return std::make_unique<GlxBackBufferCopy>(display, info.info.x11.window, copy);
}

}  // namespace platform::detail::x11
