#pragma once
// A started display for the surface tests: the headless window system, an application
// object with one framed window and the display on it, in a chosen desktop layout. Also
// the surface layouts every pixel test runs through and small pixel helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/LumoAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/desktop_depth.h"
#include "platform/headless/headless_control.h"
#include "platform/pixel_format.h"
#include "platform/video.h"
#include "platform/window.h"

namespace displaytest {

struct Layout {
    const char* name;
    platform::PixelFormat format;
};

// The four layouts the display runs in: 5-6-5, 5-5-5, X8R8G8B8 and the blue-first X8B8G8R8.
inline const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts = {
        {"565", platform::PixelFormat::rgb565()},
        {"555", platform::PixelFormat::rgb555()},
        {"888", platform::PixelFormat::xrgb8888()},
        {"bgr", platform::PixelFormat::xbgr8888()},
    };
    return layouts;
}

// Converts 0xRRGGBB to a pixel of the layout, each channel keeping its top bits.
inline std::uint32_t Pack(const platform::PixelFormat& f, std::uint32_t rgb) { return platform::pack_pixel(f, rgb); }

class DisplayRig {
public:
    explicit DisplayRig(const platform::PixelFormat& desktop, int width = 64, int height = 48)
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
        display = new Lumo::DDInterface(app.get());
        app->display = display;
    }
    ~DisplayRig()
    {
        images.clear();
        app.reset();
        if (window != 0)
            platform::destroy_window(window);
        platform::stop_video();
        platform::reset_desktop_depth();
    }
    DisplayRig(const DisplayRig&) = delete;
    DisplayRig& operator=(const DisplayRig&) = delete;

    int Start(bool windowed = true) { return display->Init(window, windowed); }

    // An image on the display with the given ARGB pixels (kept until the rig goes).
    Lumo::DDImage* MakeImage(int w, int h, const std::vector<std::uint32_t>& pixels)
    {
        auto image = std::make_unique<Lumo::DDImage>(display);
        image->SetBits(pixels.data(), w, h, true);
        images.push_back(std::move(image));
        return images.back().get();
    }
    Lumo::DDImage* MakeFilled(int w, int h, std::uint32_t argb)
    {
        return MakeImage(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb));
    }

    // A pixel of an image's surface (raw, in the surface's layout).
    static std::uint32_t SurfacePixel(Lumo::DDImage& image, int x, int y)
    {
        return image.surface ? image.surface->Pixels().pixel(x, y) : 0xDEADBEEF;
    }
    // Writes raw pixels into the image's surface (its memory copies are dropped).
    static void FillSurface(Lumo::DDImage& image, std::uint32_t raw)
    {
        ASSERT_NE(image.GetSurface(), nullptr);
        ASSERT_TRUE(image.surface->Pixels().fill_rect(nullptr, raw));
        image.DeleteMemoryCopies();
    }

    bool started = false;
    std::unique_ptr<Lumo::LumoAppBase> app;
    platform::WindowId window = 0;
    Lumo::DDInterface* display = nullptr;  // owned by the application
    std::vector<std::unique_ptr<Lumo::DDImage>> images;
};

}  // namespace displaytest
