// The OpenGL device keeps its frame between presents, as the framework needs: it draws only
// what changed over the last frame, presents without drawing, and reads the last frame back.
// Run on a real X display (HARVORA_SMOKE_DISPLAY; Xvfb's GL is Mesa's software rasteriser,
// allowed with HARVORA_ALLOW_SOFTWARE_GL=1), once drawing straight into the window where GLX
// allows it and once off-screen (HARVORA_GL_FRAME_OFFSCREEN=1), with the window at the frame's
// size and at twice it. After every step the read-back frame, the window's read-back and the
// pixels the X server shows must all be the frame built on the processor.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_pump.h"
#include "platform/presentation.h"
#include "platform/render_device.h"
#include "platform/sdl/x11_back_buffer.h"
#include "platform/video.h"
#include "platform/window.h"
#include "gl_device_fixture.h"
#include "video_test_support.h"
#include "x11_other_client.h"

namespace {

using namespace platform;

constexpr int kFrameW = 200;
constexpr int kFrameH = 150;

struct FrameBox {
    int x, y, w, h;
    std::uint32_t argb;
};

// One step of a run: the window's client size for it, an optional clear, boxes drawn over
// what is there, and whether the frame is presented.
struct FrameStep {
    const char* what;
    Size window;
    bool clear;
    std::uint32_t clear_argb;
    std::vector<FrameBox> boxes;
    bool present;
};

std::uint32_t blend_over(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t a = src >> 24;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Where `shown` (of a client area, the frame scaled into it by a whole number) first differs
// from the frame by more than a rounding step; empty when it matches.
std::string first_difference(const std::vector<std::uint32_t>& frame, int shown_w, int shown_h,
                             const std::vector<std::uint32_t>& shown)
{
    if (shown_w % kFrameW != 0 || shown_w / kFrameW != shown_h / kFrameH || shown_h % kFrameH != 0)
        return "a client area of " + std::to_string(shown_w) + "x" + std::to_string(shown_h);
    const int scale = shown_w / kFrameW;
    for (int y = 0; y < shown_h; ++y)
        for (int x = 0; x < shown_w; ++x) {
            const std::uint32_t want = frame[static_cast<std::size_t>(y / scale * kFrameW + x / scale)];
            const std::uint32_t got = shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown_w) + x];
            if (platform_test::channel_gap(want, got) > 1) {
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: %08X, wanted %08X", x, y, got, want);
                return text;
            }
        }
    return {};
}

class GlDeviceFrames : public platform_test::GlDeviceOnDisplay {};

void draw_box(RenderDevice& device, const FrameBox& box)
{
    // Pixel centres lie on whole coordinates: a box of pixels reaches half a pixel past them.
    const float l = static_cast<float>(box.x) - 0.5f, t = static_cast<float>(box.y) - 0.5f;
    const float r = l + static_cast<float>(box.w), b = t + static_cast<float>(box.h);
    const DeviceVertex corners[4] = {{l, t, 0, 1, box.argb, 0, 0, 0},
                                     {r, t, 0, 1, box.argb, 0, 0, 0},
                                     {l, b, 0, 1, box.argb, 0, 0, 0},
                                     {r, b, 0, 1, box.argb, 0, 0, 0}};
    ASSERT_EQ(device.draw_primitive(Primitive::TriangleStrip, 2, corners, kScreenVertexStride), kDeviceOk);
}

// Waits until SDL has taken the window's new size (the X server answers the resize with an event).
bool wait_for_drawable(SDL_Window* sdl, Size size)
{
    for (int i = 0; i < 200; ++i) {
        pump_messages();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl, &w, &h);
        if (w == size.width && h == size.height) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_P(GlDeviceFrames, PartsDrawnOverSeveralPresentsMakeOneFrameEverywhere)
{
    const Size one{kFrameW, kFrameH}, twice{2 * kFrameW, 2 * kFrameH};
    const std::uint32_t blue = 0xFF2040C0u, red = 0xFFE01010u, green = 0xFF10C020u;
    const FrameStep steps[] = {
        {"whole frame", one, true, blue, {{10, 10, 50, 40, red}}, true},
        {"a part over the kept frame", one, false, 0, {{80, 30, 40, 60, green}}, true},
        {"a translucent part blends with the kept frame", one, false, 0, {{0, 20, 200, 20, 0x80FFFFFFu}}, true},
        {"an empty present", one, false, 0, {}, true},
        {"a part drawn, not yet presented", one, false, 0, {{120, 5, 30, 10, 0xFF8040FFu}}, false},
        {"the window grows to twice the frame, a part drawn", twice, false, 0, {{150, 100, 30, 30, 0xFFF0E000u}}, true},
        {"an empty present at twice the size", twice, false, 0, {}, true},
        {"a translucent part at twice the size", twice, false, 0, {{40, 0, 20, 150, 0x60000000u}}, true},
        {"the window back to the frame's size, a part drawn", one, false, 0, {{100, 120, 60, 20, 0xFF00E0E0u}}, true},
        {"an empty present back at the frame's size", one, false, 0, {}, true},
        {"a translucent part after the way round", one, false, 0, {{0, 0, 200, 150, 0x40FF00FFu}}, true},
    };

    WindowDesc desc;
    desc.title = GetParam() ? "gl frames off-screen" : "gl frames straight";
    desc.client = one;
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    SDL_Window* const sdl = platform_test::sdl_window_titled(desc.title.c_str());
    ASSERT_NE(sdl, nullptr);

    std::unique_ptr<RenderDevice> device;
    ASSERT_NO_FATAL_FAILURE(create_device(window, kFrameW, kFrameH, device));
    // Which path the first run takes depends on the driver; the second must keep off-screen.
    const bool copy_offered = platform::detail::x11::back_buffer_copy(sdl) != nullptr;
    if (GetParam())
        EXPECT_FALSE(copy_offered);
    else if (!copy_offered)
        std::printf("GLX_MESA_copy_sub_buffer is not offered here: the frame is kept off-screen\n");
    device->set_render_state(RenderState::AlphaBlendEnable, 1);
    device->set_render_state(RenderState::SrcBlend, kBlendSrcAlpha);
    device->set_render_state(RenderState::DestBlend, kBlendInvSrcAlpha);
    ASSERT_EQ(device->set_texture(0, nullptr), kDeviceOk);

    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameW * kFrameH), 0xFF000000u);
    std::vector<std::uint32_t> presented;
    Size client = one;
    for (const FrameStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.window.width != client.width) {
            ASSERT_TRUE(set_client_size(window, step.window));
            ASSERT_TRUE(wait_for_drawable(sdl, step.window));
            client = step.window;
        }
        ASSERT_EQ(device->begin_scene(), kDeviceOk);
        if (step.clear) {
            ASSERT_EQ(device->clear(step.clear_argb), kDeviceOk);
            std::fill(frame.begin(), frame.end(), step.clear_argb);
        }
        for (const FrameBox& box : step.boxes) {
            draw_box(*device, box);
            for (int y = box.y; y < box.y + box.h; ++y)
                for (int x = box.x; x < box.x + box.w; ++x) {
                    std::uint32_t& p = frame[static_cast<std::size_t>(y * kFrameW + x)];
                    p = blend_over(box.argb, p);
                }
        }
        ASSERT_EQ(device->end_scene(), kDeviceOk);
        if (!step.present) continue;
        ASSERT_EQ(device->present(), kDeviceOk);
        presented = frame;

        const std::optional<Frame> kept = last_presented_frame(window);
        ASSERT_TRUE(kept.has_value());
        ASSERT_EQ(kept->width, kFrameW);
        ASSERT_EQ(kept->height, kFrameH);
        EXPECT_EQ(first_difference(presented, kFrameW, kFrameH, kept->argb), "") << "read back";

        int shown_w = 0, shown_h = 0;
        std::vector<std::uint32_t> shown;
        ASSERT_TRUE(platform_test::read_shown_pixels(sdl, shown_w, shown_h, shown));
        EXPECT_EQ(first_difference(presented, shown_w, shown_h, shown), "") << "shown by the X server";

        const std::optional<Frame> window_pixels = read_window_pixels(window);
        ASSERT_TRUE(window_pixels.has_value());
        EXPECT_EQ(first_difference(presented, window_pixels->width, window_pixels->height, window_pixels->argb), "")
            << "the window's read-back";
        // Reading the window back shows the frame again: the window still shows it after.
        ASSERT_TRUE(platform_test::read_shown_pixels(sdl, shown_w, shown_h, shown));
        EXPECT_EQ(first_difference(presented, shown_w, shown_h, shown), "") << "shown after the window's read-back";
    }
    EXPECT_EQ(presented_frame_count(window), 10u);
    device.reset();
    destroy_window(window);
}

INSTANTIATE_TEST_SUITE_P(Paths, GlDeviceFrames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OffScreen") : std::string("StraightIntoTheWindow");
                         });

}  // namespace
