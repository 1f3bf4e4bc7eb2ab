#pragma once
// A started display for the surface tests: the headless window system, one framed window
// and the display on it, in a chosen desktop layout, with a small host standing in for the
// application (the display's settings and reports, the image registry). Also the surface
// layouts every pixel test runs through and small pixel helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DisplayClient.h"
#include "framework/display/ImageHost.h"
#include "framework/display/MemoryImage.h"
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

// The layouts the display runs in: 5-6-5, 5-5-5, X8R8G8B8 and the blue-first X8B8G8R8 and
// B5G6R5 (blue in the high bits).
inline const std::vector<Layout>& Layouts()
{
    static const std::vector<Layout> layouts = {
        {"565", platform::PixelFormat::rgb565()},
        {"555", platform::PixelFormat::rgb555()},
        {"888", platform::PixelFormat::xrgb8888()},
        {"bgr", platform::PixelFormat::xbgr8888()},
        {"bgr565", platform::PixelFormat{16, 0x001F, 0x07E0, 0xF800}},
    };
    return layouts;
}

// Converts 0xRRGGBB to a pixel of the layout, each channel keeping its top bits.
inline std::uint32_t Pack(const platform::PixelFormat& f, std::uint32_t rgb) { return platform::pack_pixel(f, rgb); }

// A layout's channels as the reference computations use them: red, green, blue masks,
// shifts and widths, the pixel size, the 16-bit spread mask (0 for 32 bits) and whether
// red, green and blue run from high to low.
struct PixelLayout {
    std::uint32_t m[3];
    std::uint32_t shift[3];
    std::uint32_t bits[3];
    std::uint32_t bpp;
    std::uint32_t spread;
    bool ordered;
    std::uint32_t ColorMask() const { return m[0] | m[1] | m[2]; }
};

inline PixelLayout LayoutOf(const platform::PixelFormat& f)
{
    PixelLayout out{};
    const std::uint32_t masks[3] = {f.red_mask, f.green_mask, f.blue_mask};
    for (int i = 0; i < 3; ++i) {
        out.m[i] = masks[i];
        out.shift[i] = static_cast<std::uint32_t>(platform::mask_shift(masks[i]));
        out.bits[i] = static_cast<std::uint32_t>(platform::mask_bits(masks[i]));
    }
    out.bpp = static_cast<std::uint32_t>(f.bits_per_pixel);
    out.spread = f.green_mask == 0x07E0 ? 0x07E0F81F : (f.green_mask == 0x03E0 ? 0x03E07C1F : 0);
    out.ordered = f.blue_mask < f.green_mask && f.green_mask < f.red_mask;
    return out;
}

// The cached display-format value of an ARGB pixel: premultiplied, in the layout, alpha on
// top.
inline std::uint32_t DisplayValue(const PixelLayout& f, std::uint32_t p)
{
    const std::uint32_t a = p >> 24;
    std::uint32_t out = a << 24;
    for (int i = 0; i < 3; ++i)
        out |= (((((p >> (16 - 8 * i)) & 0xFF) * (a + 1)) >> 8 >> (8 - f.bits[i])) << f.shift[i]) & f.m[i];
    return out;
}

// What the application gives the display and its images, kept in plain fields the tests set
// and read. It installs itself as the process-wide image host while it lives.
class RigHost : public Lumo::DisplayClient, public Lumo::ImageHost {
public:
    RigHost() { Lumo::SetImageHost(this); }
    ~RigHost() override
    {
        if (Lumo::GetImageHost() == this)
            Lumo::SetImageHost(nullptr);
    }
    RigHost(const RigHost&) = delete;
    RigHost& operator=(const RigHost&) = delete;

    Lumo::DisplaySettings GetDisplaySettings() const override { return settings; }
    void On3DModeChosen() override { ++modeChoices; }
    void OnVSyncBroken() override { vsyncBroken = true; }
    void On3DRuntimeError(const std::string& text) override { runtimeErrors.push_back(text); }

    void AddMemoryImage(Lumo::MemoryImage* image) override { memoryImages.insert(image); }
    void RemoveMemoryImage(Lumo::MemoryImage* image) override
    {
        memoryImages.erase(image);
        Remove3DData(image);
    }
    void Remove3DData(Lumo::MemoryImage* image) override
    {
        if (display != nullptr)
            display->Remove3DData(image);
    }
    bool Is3DAccelerated() const override { return display != nullptr && display->Is3D(); }
    const Lumo::NativeDisplay* GetNativeDisplay() const override
    {
        return display != nullptr ? display->GetNativeDisplay() : nullptr;
    }
    Lumo::D3DInterface* Get3DInterface() const override { return display != nullptr ? display->Get3DInterface() : nullptr; }
    Lumo::DDInterface* GetSurfaceDisplay() const override { return display; }
    Lumo::SharedImageRef AcquireSharedImage(const std::string&, const std::string&, bool* created) override
    {
        if (created != nullptr)
            *created = false;
        return Lumo::SharedImageRef();
    }
    void CleanSharedImages() override {}
    void MarkSharedImagesDirty() override {}
    void ReleaseImageLink(Lumo::MemoryImage*) override {}

    Lumo::DisplaySettings settings;
    bool vsyncBroken = false;
    int modeChoices = 0;
    std::vector<std::string> runtimeErrors;
    std::set<Lumo::MemoryImage*> memoryImages;
    Lumo::DDInterface* display = nullptr;
};

class DisplayRig {
public:
    explicit DisplayRig(const platform::PixelFormat& desktop, int width = 64, int height = 48)
    {
        platform::stop_video();
        started = platform::start_video(platform::Backend::Headless);
        platform::set_desktop_format(desktop);
        host.settings.width = width;
        host.settings.height = height;
        host.settings.want3D = false;
        // What the application's settings hold unless a test changes them.
        host.settings.aspectRatio = Lumo::IntRatio{4, 3};
        platform::WindowDesc desc;
        desc.client = platform::Size{width, height};
        desc.visible = true;
        window = platform::create_window(desc);
        ReplaceDisplay(nullptr);
    }
    ~DisplayRig()
    {
        images.clear();
        host.display = nullptr;
        owned.reset();
        if (window != 0)
            platform::destroy_window(window);
        platform::stop_video();
        platform::reset_desktop_depth();
    }
    DisplayRig(const DisplayRig&) = delete;
    DisplayRig& operator=(const DisplayRig&) = delete;

    int Start(bool windowed = true) { return display->Init(window, windowed); }

    // A fresh display on the host, with the given 3-D renderer.
    void ReplaceDisplay(std::unique_ptr<Lumo::D3DInterface> renderer)
    {
        host.display = nullptr;
        owned.reset();
        owned = std::make_unique<Lumo::DDInterface>(&host, std::move(renderer));
        display = owned.get();
        host.display = display;
    }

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
    // Writes one raw pixel a position, row by row, into the image's surface (its memory
    // copies are dropped).
    static void WriteSurface(Lumo::DDImage& image, const std::vector<std::uint32_t>& raw)
    {
        ASSERT_NE(image.GetSurface(), nullptr);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const platform::Rect one{x, y, 1, 1};
                ASSERT_TRUE(image.surface->Pixels().fill_rect(
                    &one, raw[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.GetWidth()) +
                              static_cast<std::size_t>(x)]));
            }
        image.DeleteMemoryCopies();
    }

    bool started = false;
    RigHost host;
    platform::WindowId window = 0;
    std::unique_ptr<Lumo::DDInterface> owned;
    Lumo::DDInterface* display = nullptr;
    std::vector<std::unique_ptr<Lumo::DDImage>> images;
};

}  // namespace displaytest
