#pragma once
// What another X client can do to our windows, for the smoke tests (kept apart: Xlib's
// macros clash with GoogleTest's names).
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace platform_test {

// Destroys the X window under the SDL window from a second connection to the display, as
// `xdotool windowclose` does. false when that cannot be done.
bool destroy_from_another_client(const char* display, SDL_Window* window);

// Asks the SDL window to close from a second connection to the display, as a window manager
// does when the window's close button is pressed (WM_DELETE_WINDOW). false when that cannot be
// done.
bool close_as_window_manager(const char* display, SDL_Window* window);

// Whether the X window is viewable (mapped, with every ancestor mapped) as a second
// connection to the display finds it; false when it cannot be asked.
bool viewable_for_another_client(const char* display, unsigned long x_window);

// SDL's own window of the title; null when there is none.
SDL_Window* sdl_window_titled(const char* title);

// The X window under an SDL window (0 when SDL does not run on X11).
unsigned long x_window_of(SDL_Window* window);

// What the X server shows in the SDL window now, read over SDL's own connection (so that every
// drawing request sent before has arrived): 0xFFRRGGBB rows from the top. false when SDL does
// not run on X11, the window is not viewable or the screen is not 8-8-8 true colour.
bool read_shown_pixels(SDL_Window* window, int& width, int& height, std::vector<std::uint32_t>& argb);

}  // namespace platform_test
