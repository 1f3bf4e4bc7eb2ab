#pragma once
// The application's 2-D display in a window of the X display in DISPLAY, an 800 x 600 8-8-8
// frame of 8 x 8 blocks drawn into its back buffer, and the reference beside it, SDL's window
// surface of a window of its own with the same frame: the measures of the windowed present.
#include <SDL.h>

#include <cstdint>

#include "bench/support/app_window.h"
#include "framework/display/DDInterface.h"
#include "framework/display/Graphics.h"

namespace benchsupport {

constexpr int kFrameWidth = 800, kFrameHeight = 600;

// The colour of the frame's pixel (x, y), 0xRRGGBB.
inline std::uint32_t FramePattern(int x, int y)
{
    return ((x / 8) * 2654435761u ^ (y / 8) * 40503u) & 0xFFFFFF;
}

struct WindowDisplay {
    // Starts the window system on the SDL backend; `display` stays null when anything fails.
    WindowDisplay() : rig(kFrameWidth, kFrameHeight, false)
    {
        if (!rig.ready())
            return;
        display = rig.display;
        Lumo::Graphics g(display->GetScreenImage());
        for (int y = 0; y < kFrameHeight; y += 8)
            for (int x = 0; x < kFrameWidth; x += 8) {
                g.SetColor(Lumo::Color(FramePattern(x, y) | 0xFF000000u));
                g.FillRect(x, y, 8, 8);
            }
    }

    AppWindow rig;
    Lumo::DDInterface* display = nullptr;
};

// The reference present: the frame blitted into the window surface, then shown. Needs the
// video system started (WindowDisplay does it).
struct SdlWindowSurface {
    SdlWindowSurface()
    {
        window = SDL_CreateWindow("reference", 0, 0, kFrameWidth, kFrameHeight, SDL_WINDOW_SHOWN);
        frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, SDL_PIXELFORMAT_RGB888);
        shown = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        if (frame != nullptr)
            for (int y = 0; y < kFrameHeight; ++y)
                for (int x = 0; x < kFrameWidth; ++x)
                    static_cast<std::uint32_t*>(frame->pixels)[y * frame->pitch / 4 + x] = FramePattern(x, y);
    }
    ~SdlWindowSurface()
    {
        if (frame != nullptr)
            SDL_FreeSurface(frame);
        if (window != nullptr)
            SDL_DestroyWindow(window);
    }
    SdlWindowSurface(const SdlWindowSurface&) = delete;
    SdlWindowSurface& operator=(const SdlWindowSurface&) = delete;

    bool ready() const { return frame != nullptr && shown != nullptr; }
    void Present()
    {
        SDL_BlitSurface(frame, nullptr, shown, nullptr);
        SDL_UpdateWindowSurface(window);
    }

    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
    SDL_Surface* shown = nullptr;
};

}  // namespace benchsupport
