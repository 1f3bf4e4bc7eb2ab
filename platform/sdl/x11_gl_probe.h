#pragma once
// Whether OpenGL on the running X server can be a graphics card's. Without one, GL is Mesa's
// software rasteriser: making windows for it costs about a second before the first frame
// (loading and probing the GL library, then a context with its shaders) and then a core's
// worth of copying per frame, where SDL's software renderer only copies the frame once.

namespace platform::detail::x11 {

// False when SDL runs on X11 and the server offers none of the extensions a card's GL comes
// through (DRI2, DRI3, NVIDIA's own GLX); true otherwise, and on other window systems. Asks
// the server once per start of the video.
bool hardware_gl_possible();

// Forgets the answer (the video stopped).
void forget_gl_probe();

// Whether OpenGL on a software rasteriser may be used all the same (HARVORA_ALLOW_SOFTWARE_GL=1):
// for windows and for the 3-D device alike.
bool software_gl_allowed();

}  // namespace platform::detail::x11
