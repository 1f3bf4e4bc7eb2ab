#pragma once
// The SDL backend's render device: desktop OpenGL 2.1, fixed function, in an SDL GL context on
// the window. Every GL entry point is looked up through SDL's loader, so a machine without GL
// still starts (it only has no device).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render_device.h"

namespace platform::detail {

// Opens the device on an OpenGL window; kDeviceNotAvailable when GL cannot be had there, or
// when its renderer is a software rasteriser and HARVORA_ALLOW_SOFTWARE_GL=1 is not set.
DeviceResult make_gl_device(SDL_Window* window, const RenderDeviceDesc& desc, std::unique_ptr<RenderDevice>& out);

// Whether a GL device runs on the window now, and what its client area shows (the last frame
// composed again and read back), for read_window_pixels.
bool gl_device_active(SDL_Window* window);
bool gl_read_window_pixels(SDL_Window* window, int& width, int& height, std::vector<std::uint32_t>& argb);

// The window is about to be destroyed: a device on it drops its context and GL objects and
// from then on reports itself lost (its owner closes it when the display restarts).
void gl_window_destroyed(SDL_Window* window);

// True for a GL renderer string that names a software rasteriser.
bool is_software_gl_renderer(const char* renderer);

}  // namespace platform::detail
