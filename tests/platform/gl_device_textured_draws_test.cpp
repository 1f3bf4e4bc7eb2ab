// Textured draws on the OpenGL device give the pixels their states ask for, whichever cheaper
// way the device sends them to the driver (texels taken as they are under opaque white, no
// blending where it would leave the source as it is). Textures opaque and translucent, white
// and tinted vertices, the three blends the framework uses, and textures whose alpha changes
// between draws of one frame. Run on a real X display (HARVORA_SMOKE_DISPLAY, software GL
// allowed), drawing straight into the window and off-screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/render_device.h"
#include "platform/video.h"
#include "platform/window.h"
#include "gl_device_fixture.h"
#include "video_test_support.h"

// Named, not anonymous: the test programs are built as unity sources.
namespace gl_textured_draws {

using namespace platform;

constexpr int kFrameW = 160;
constexpr int kFrameH = 40;
constexpr int kTexel = 16;  // textures are kTexel x kTexel, drawn one texel a pixel
constexpr std::uint32_t kBackground = 0xFF3A6C9Eu;

// Texels of every kind: opaque ones in many colours, or alphas from none to full.
std::vector<std::uint32_t> texels(bool opaque)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(kTexel * kTexel));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto colour = static_cast<std::uint32_t>(i * 2654435761u >> 8) & 0xFFFFFFu;
        const std::uint32_t alpha = opaque ? 0xFFu : static_cast<std::uint32_t>(i * 255 / (out.size() - 1));
        out[i] = alpha << 24 | colour;
    }
    return out;
}

enum class Blend { Over, Additive, Replace };

std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// What the blend makes of `src` (already multiplied by the vertex colour) over the opaque `dst`.
std::uint32_t expected(Blend blend, std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t a = src >> 24;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = channel(src, shift), d = channel(dst, shift);
        std::uint32_t v = s;
        if (blend == Blend::Over) v = (s * a + d * (255 - a) + 127) / 255;
        if (blend == Blend::Additive) v = std::min(255u, (s * a + 127) / 255 + d);
        out |= v << shift;
    }
    return out;
}

std::uint32_t modulate(std::uint32_t texel, std::uint32_t colour)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (channel(texel, shift) * channel(colour, shift) + 127) / 255 << shift;
    return out;
}

// One quad: the texture's texels (rewritten first when `rewrite` says so) drawn at `x`.
struct Quad {
    const char* what;
    bool opaque_texels;
    std::uint32_t colour;
    Blend blend;
    // Draws that pass straight through the driver's arithmetic must match exactly; blended
    // ones within a rounding step.
    int tolerance;
};

class GlDeviceTexturedDraws : public platform_test::GlDeviceOnDisplay {};

void fill_texture(DeviceTexture& texture, const std::vector<std::uint32_t>& argb)
{
    LockedTexture locked;
    ASSERT_EQ(texture.lock(locked), kDeviceOk);
    for (int y = 0; y < kTexel; ++y)
        std::memcpy(locked.bits + static_cast<std::ptrdiff_t>(y) * locked.pitch, argb.data() + y * kTexel, kTexel * 4);
    ASSERT_EQ(texture.unlock(), kDeviceOk);
}

void set_blend(RenderDevice& device, Blend blend)
{
    const std::uint32_t source = blend == Blend::Replace ? kBlendOne : kBlendSrcAlpha;
    const std::uint32_t dest = blend == Blend::Over ? kBlendInvSrcAlpha : (blend == Blend::Additive ? kBlendOne : kBlendZero);
    ASSERT_EQ(device.set_render_state(RenderState::AlphaBlendEnable, 1), kDeviceOk);
    ASSERT_EQ(device.set_render_state(RenderState::SrcBlend, source), kDeviceOk);
    ASSERT_EQ(device.set_render_state(RenderState::DestBlend, dest), kDeviceOk);
}

void draw_quad(RenderDevice& device, int x, std::uint32_t colour)
{
    // Pixel centres lie on whole coordinates; each falls on a texel's centre.
    const float l = static_cast<float>(x) - 0.5f, t = 4.0f - 0.5f;
    const float r = l + kTexel, b = t + kTexel;
    const DeviceVertex corners[4] = {{l, t, 0, 1, colour, 0, 0, 0},
                                     {r, t, 0, 1, colour, 0, 1, 0},
                                     {l, b, 0, 1, colour, 0, 0, 1},
                                     {r, b, 0, 1, colour, 0, 1, 1}};
    ASSERT_EQ(device.draw_primitive(Primitive::TriangleStrip, 2, corners, kScreenVertexStride), kDeviceOk);
}

TEST_P(GlDeviceTexturedDraws, EveryBlendAndColourKeepsItsPixels)
{
    // Quads side by side, in this order, all from one texture rewritten between them where
    // its texels change: the device must not carry what it found of the old texels over.
    const Quad quads[] = {
        {"opaque texels, white, over", true, 0xFFFFFFFFu, Blend::Over, 0},
        {"translucent texels, white, over", false, 0xFFFFFFFFu, Blend::Over, 1},
        {"opaque texels again, white, over", true, 0xFFFFFFFFu, Blend::Over, 0},
        {"opaque texels, tinted, over", true, 0xFF80C040u, Blend::Over, 1},
        {"opaque texels, half transparent white, over", true, 0x80FFFFFFu, Blend::Over, 1},
        {"translucent texels, one over zero", false, 0xFFFFFFFFu, Blend::Replace, 0},
        {"opaque texels, white, added", true, 0xFFFFFFFFu, Blend::Additive, 1},
        {"translucent texels, tinted, added", false, 0xC0A0FF60u, Blend::Additive, 2},
        {"translucent texels, white, over again", false, 0xFFFFFFFFu, Blend::Over, 1},
    };

    WindowDesc desc;
    desc.title = GetParam() ? "gl textured draws off-screen" : "gl textured draws straight";
    desc.client = Size{kFrameW, kFrameH};
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    std::unique_ptr<RenderDevice> device;
    ASSERT_NO_FATAL_FAILURE(create_device(window, kFrameW, kFrameH, device));
    std::unique_ptr<DeviceTexture> texture;
    ASSERT_EQ(device->create_texture(kTexel, kTexel, TextureFormat::A8R8G8B8, texture), kDeviceOk);
    ASSERT_EQ(device->set_stage_state(0, StageState::MagFilter, kFilterPoint), kDeviceOk);
    ASSERT_EQ(device->set_stage_state(0, StageState::MinFilter, kFilterPoint), kDeviceOk);

    const std::vector<std::uint32_t> opaque = texels(true), translucent = texels(false);
    ASSERT_EQ(device->begin_scene(), kDeviceOk);
    ASSERT_EQ(device->clear(kBackground), kDeviceOk);
    std::optional<bool> loaded;
    for (std::size_t q = 0; q < std::size(quads); ++q) {
        if (loaded != quads[q].opaque_texels) {
            fill_texture(*texture, quads[q].opaque_texels ? opaque : translucent);
            loaded = quads[q].opaque_texels;
        }
        ASSERT_EQ(device->set_texture(0, texture.get()), kDeviceOk);
        set_blend(*device, quads[q].blend);
        draw_quad(*device, static_cast<int>(q) * kTexel + 4, quads[q].colour);
    }
    ASSERT_EQ(device->end_scene(), kDeviceOk);
    ASSERT_EQ(device->present(), kDeviceOk);

    const std::optional<Frame> frame = last_presented_frame(window);
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->width, kFrameW);
    for (std::size_t q = 0; q < std::size(quads); ++q) {
        SCOPED_TRACE(quads[q].what);
        const std::vector<std::uint32_t>& source = quads[q].opaque_texels ? opaque : translucent;
        int worst = 0;
        std::string where;
        for (int y = 0; y < kTexel; ++y)
            for (int x = 0; x < kTexel; ++x) {
                const std::uint32_t src = modulate(source[static_cast<std::size_t>(y * kTexel + x)], quads[q].colour);
                const std::uint32_t want = expected(quads[q].blend, src, kBackground);
                const int px = static_cast<int>(q) * kTexel + 4 + x, py = 4 + y;
                const std::uint32_t got = frame->argb[static_cast<std::size_t>(py * kFrameW + px)];
                const int gap = platform_test::channel_gap(want, got);
                if (gap > worst) {
                    worst = gap;
                    char text[80];
                    std::snprintf(text, sizeof text, "texel %d,%d: %08X, wanted %08X", x, y, got, want);
                    where = text;
                }
            }
        EXPECT_LE(worst, quads[q].tolerance) << where;
    }
    device.reset();
    texture.reset();
    destroy_window(window);
}

INSTANTIATE_TEST_SUITE_P(Paths, GlDeviceTexturedDraws, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OffScreen") : std::string("StraightIntoTheWindow");
                         });

}  // namespace gl_textured_draws
