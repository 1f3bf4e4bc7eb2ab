// The render device's creation: none headless or before the video starts; the software
// rasterisers that count as no device; texel sizes.
#include <gtest/gtest.h>

#include "platform/render_device.h"
#include "platform/sdl/sdl_gl_device.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

// Creation is tried twice, first with the video stopped and then with a headless one and a real
// window id, so the second refusal cannot be put down to a missing window.
TEST(RenderDevice, HeadlessHasNone)
{
    // An earlier test may have left a video running.
    platform::stop_video();
    std::unique_ptr<platform::RenderDevice> device;
    EXPECT_EQ(platform::create_render_device(platform::RenderDeviceDesc{}, device), platform::kDeviceNotAvailable);
    ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
    platform::WindowDesc desc;
    const platform::WindowId window = platform::create_window(desc);
    platform::RenderDeviceDesc wanted;
    wanted.window = window;
    EXPECT_EQ(platform::create_render_device(wanted, device), platform::kDeviceNotAvailable);
    // A refused creation leaves the caller's pointer empty.
    EXPECT_EQ(device, nullptr);
    platform::destroy_window(window);
    platform::stop_video();
}

TEST(RenderDevice, SoftwareRasterisersCountAsNoDevice)
{
    // The word LLVM alone must not decide: a hardware driver's name can contain it too, as the
    // navi23 entry does. A null name counts as software.
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {nullptr, true},
    };
    for (const auto& [name, software] : cases)
        EXPECT_EQ(platform::detail::is_software_gl_renderer(name), software) << (name ? name : "(none)");
}

TEST(RenderDevice, TexelSizes)
{
    // The bits of the channels add up to the size: 8+8+8+8 is 4 bytes, while 4+4+4+4 and 5+6+5 are
    // 2.
    EXPECT_EQ(platform::texture_format_bytes(platform::TextureFormat::A8R8G8B8), 4);
    EXPECT_EQ(platform::texture_format_bytes(platform::TextureFormat::A4R4G4B4), 2);
    EXPECT_EQ(platform::texture_format_bytes(platform::TextureFormat::R5G6B5), 2);
    EXPECT_EQ(platform::texture_format_bytes(platform::TextureFormat::P8), 1);
}

}  // namespace
