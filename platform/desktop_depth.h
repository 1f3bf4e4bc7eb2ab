#pragma once
// The emulated colour depth of the desktop, which decides the format of the primary display
// surface. 32 bits (X8R8G8B8) unless HARVORA_DESKTOP_DEPTH says 16 (5-6-5) or 15 (5-5-5, a
// 16-bit mode with five green bits), or the program sets it; so the 16-bit drawing paths can
// run on any machine.
#include "platform/pixel_format.h"

namespace platform {

// 16 or 32 (a 5-5-5 desktop counts 16 bits per pixel).
int desktop_depth();
PixelFormat desktop_format();

// Accepts 15, 16 and 32; false (nothing changes) for any other value.
bool set_desktop_depth(int depth);

// Any valid 16- or 32-bit layout, such as the blue-first X8B8G8R8; false (nothing changes)
// for an invalid one.
bool set_desktop_format(const PixelFormat& format);

// Back to the environment's value (or 32); read again from HARVORA_DESKTOP_DEPTH.
void reset_desktop_depth();

}  // namespace platform
