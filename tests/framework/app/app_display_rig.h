#pragma once
// The application object with the framework's display on one framed window of the headless
// window system, in a chosen desktop layout: for the tests of what the application does
// with its display and images, and for programs' scenes drawn through both.
#include <memory>
#include <vector>

#include "framework/app/LumoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/desktop_depth.h"
#include "platform/pixel_format.h"
#include "platform/video.h"
#include "platform/window.h"

namespace apptest {

class AppDisplayRig {
public:
    explicit AppDisplayRig(const platform::PixelFormat& desktop, int width = 64, int height = 48)
    {
        platform::stop_video();
        started = platform::start_video(platform::Backend::Headless);
        platform::set_desktop_format(desktop);
        app = std::make_unique<Lumo::LumoAppBase>();
        app->width = width;
        app->height = height;
        app->want3D = false;
        platform::WindowDesc desc;
        desc.client = platform::Size{width, height};
        desc.visible = true;
        window = platform::create_window(desc);
        auto owned = std::make_unique<Lumo::DDInterface>(app.get());
        display = owned.get();
        app->display = std::move(owned);
    }
    ~AppDisplayRig()
    {
        images.clear();
        app.reset();
        if (window != 0)
            platform::destroy_window(window);
        platform::stop_video();
        platform::reset_desktop_depth();
    }
    AppDisplayRig(const AppDisplayRig&) = delete;
    AppDisplayRig& operator=(const AppDisplayRig&) = delete;

    int Start(bool windowed = true) { return display->Init(window, windowed); }

    // An image on the display filled with one ARGB colour (kept until the rig goes).
    Lumo::DDImage* MakeFilled(int w, int h, std::uint32_t argb)
    {
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, argb);
        auto image = std::make_unique<Lumo::DDImage>(display);
        image->SetBits(pixels.data(), w, h, true);
        images.push_back(std::move(image));
        return images.back().get();
    }

    bool started = false;
    std::unique_ptr<Lumo::LumoAppBase> app;
    platform::WindowId window = 0;
    Lumo::DDInterface* display = nullptr;  // owned by the application
    std::vector<std::unique_ptr<Lumo::DDImage>> images;
};

}  // namespace apptest
