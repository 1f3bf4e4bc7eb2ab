#pragma once
// The application object with the framework's display on one visible window of the SDL
// backend (the X display in DISPLAY): the rig of the measures of drawing and presenting in a
// real window.
#include <cstdlib>
#include <memory>
#include <utility>

#include "framework/app/LumoAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "platform/video.h"
#include "platform/window.h"

namespace benchsupport {

struct AppWindow {
    // Starts the window system on the SDL backend and the display on a width x height window,
    // in 3-D when `threeD` (with `renderer`, when given). `started` tells whether the video
    // started, `result` what the display's start gave.
    AppWindow(int width, int height, bool threeD, std::unique_ptr<Lumo::D3DInterface> renderer = nullptr)
    {
        unsetenv("HARVORA_HEADLESS");
        platform::stop_video();
        started = platform::start_video(platform::Backend::Sdl);
        if (!started)
            return;
        app = std::make_unique<Lumo::LumoAppBase>();
        app->width = width;
        app->height = height;
        app->want3D = threeD;
        platform::WindowDesc desc;
        desc.client = platform::Size{width, height};
        desc.visible = true;
        window = platform::create_window(desc);
        auto owned = std::make_unique<Lumo::DDInterface>(app.get(), std::move(renderer));
        display = owned.get();
        app->display = std::move(owned);
        result = display->Init(window, true);
    }
    ~AppWindow()
    {
        app.reset();
        if (window != 0)
            platform::destroy_window(window);
        platform::stop_video();
    }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    bool ready() const { return started && result == Lumo::kDisplayOk; }

    bool started = false;
    int result = -1;
    std::unique_ptr<Lumo::LumoAppBase> app;
    platform::WindowId window = 0;
    Lumo::DDInterface* display = nullptr;
};

}  // namespace benchsupport
