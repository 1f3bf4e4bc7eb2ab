#pragma once
// Showing an OpenGL window's back buffer without giving it up. A swap leaves the back buffer
// undefined, so a renderer that draws only the changed parts of each frame has to keep its
// frame elsewhere and copy it in every time. Where GLX offers GLX_MESA_copy_sub_buffer, the
// back buffer can be copied to the window instead: it keeps the frame for the next one and
// for reading back, and the frame can be drawn straight into it.
#include <memory>

struct SDL_Window;

namespace platform::detail::x11 {

class BackBufferCopy {
public:
    virtual ~BackBufferCopy() = default;
    // Shows the rectangle of the back buffer in the window (GL's coordinates: rows from the
    // bottom). Finishes the drawing issued before it.
    virtual void show(int x, int y, int width, int height) = 0;
};

// The copy for an OpenGL window whose context is current; null when SDL does not run on X11,
// when GLX does not offer the extension, or when HARVORA_GL_FRAME_OFFSCREEN=1 asks to do
// without it.
std::unique_ptr<BackBufferCopy> back_buffer_copy(SDL_Window* window);

}  // namespace platform::detail::x11
