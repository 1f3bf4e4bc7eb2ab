// The rotated blit onto surfaces: every pixel variant in every layout against a reference
// written from the geometry and the per-variant arithmetic, and its routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "display_test_support.h"
#include "framework/display/Graphics.h"
#include "rotation_reference.h"
#include "foundation/game_random.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::LayoutOf;
using displaytest::Layouts;
using displaytest::PixelLayout;
using rotationref::RotateCall;

namespace {

using U32 = std::uint32_t;
using I64 = std::int64_t;
using Pixels = std::vector<U32>;

// Takes one channel of an ARGB pixel: index 0 is red, 1 green and 2 blue, the same order as the
// masks and shifts of PixelLayout.
U32 Ch(U32 p, int i) { return (p >> (16 - 8 * i)) & 255; }

// One drawn pixel: the four texels and the destination.
U32 RefPixel(const PixelLayout& f, U32 d, const U32 (&p)[4], U32 fx, U32 fy, const RotateCall& c)
{
    // Weights of the upper left, upper right, lower left and lower right texel, with the fractions
    // in 1/65536. With both at 0x8000 each weight is 0x4000.
    const U32 b[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, ((0x10000 - fy) * fx) >> 16,
                      ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
    U32 w[4], a = 0, S[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // The weight is multiplied by the texel's alpha, so clear texels add no colour. Rounding
        // down happens per texel: four opaque ones at 0x4000 give 63 each, so a is 252 and not
        // 255. The reference has to round at the same places as the blit, since the results are
        // compared exactly.
        w[i] = ((p[i] >> 24) * b[i]) >> 16;
        a += w[i];
        for (int k = 0; k < 3; ++k)
            S[k] += Ch(p[i], k) * w[i];
    }
    const U32 cc[3] = {static_cast<U32>(c.color.red), static_cast<U32>(c.color.green), static_cast<U32>(c.color.blue)};
    const U32 ca = static_cast<U32>(c.color.alpha);
    // Any mode other than 0 adds to the destination and leaves it at full strength.
    if (c.mode != 0) {
        U32 out = 0;
        for (int k = 0; k < 3; ++k) {
            const U32 kc = cc[k] * ca / 255;
            // Red loses its low bits before it is multiplied by the colour, green and blue only
            // after, so the same input can give a result one step apart. Making the channels
            // uniform here would change the expected pixels.
            const U32 term = k == 0 ? ((S[0] >> (16 - f.bits[0])) * kc) >> 8 : (S[k] * kc) >> (24 - f.bits[k]);
            const U32 max = (1u << f.bits[k]) - 1;
            // The limit keeps a bright sum from carrying into the neighbouring channel; five bits
            // stop at 31.
            out |= std::min(((d & f.m[k]) >> f.shift[k]) + term, max) << f.shift[k];
        }
        return out;
    }
    if (!IsOpaqueWhite(c.color)) {
        U32 a2 = 0, S2[3] = {0, 0, 0};
        // The colour's alpha goes into each weight before summing, again rounding down per texel:
        // 63 with an alpha of 200 becomes 49.
        for (int i = 0; i < 4; ++i) {
            const U32 w2 = (w[i] * ca) >> 8;
            a2 += w2;
            for (int k = 0; k < 3; ++k)
                S2[k] += Ch(p[i], k) * w2;
        }
        // The colour channels count as value + 1, so 255 leaves a channel unchanged. Blue drops
        // eight bits before the multiplication, the other two drop theirs after it.
        const U32 src[3] = {(S2[0] * (cc[0] + 1)) >> (24 - f.bits[0]), (S2[1] * (cc[1] + 1)) >> (24 - f.bits[1]),
                            ((S2[2] >> 8) * (cc[2] + 1)) >> (16 - f.bits[2])};
        U32 out = 0;
        for (int k = 0; k < 3; ++k)
            out |= ((((d & f.m[k]) * (256 - a2)) >> 8) & f.m[k]) + (src[k] << f.shift[k]);
        return out;
    }
    const U32 c8[3] = {S[0] >> 8, S[1] >> 8, S[2] >> 8};
    if (f.bpp == 16 && f.ordered) {
        // Per channel: destination times k / 32 plus the top bits of the premultiplied colour.
        const U32 k = (256 - a) >> 3;
        // With a = 0 the factor k is 32 and the destination stays as it is; with a = 252 it is
        // already 0 and the destination is gone.
        U32 out = 0;
        for (int i = 0; i < 3; ++i) {
            const U32 dc = (d & f.m[i]) >> f.shift[i];
            out |= (((dc * k) >> 5) + (c8[i] >> (8 - f.bits[i]))) << f.shift[i];
        }
        return out;
    }
    if (f.bpp == 32 && f.ordered) {
        // Here the destination keeps the full 8-bit weight 256 - a, without the coarser steps of
        // the 16-bit case.
        U32 out = 0;
        for (int i = 0; i < 3; ++i) {
            const U32 dc = (d & f.m[i]) >> f.shift[i];
            out |= ((dc * (256 - a) + c8[i] * 256) >> 8) << f.shift[i];
        }
        return out;
    }
    // What remains are layouts that are not ordered. The destination is scaled under its masks and
    // the source is cut to the channel width straight from the sums.
    U32 out = 0;
    for (int k = 0; k < 3; ++k)
        out |= ((((d & f.m[k]) * (256 - a)) >> 8) & f.m[k]) + ((S[k] >> (16 - f.bits[k])) << f.shift[k]);
    return out;
}

Pixels RefRotate(Pixels dest, int dw, int dh, const PixelLayout& f, const Pixels& src, int sw, const RotateCall& c)
{
    // The clip is cut to the destination first, so the walk is given no pixel outside the buffer.
    // The destination came in by value, so the caller's backdrop survives.
    rotationref::Walk(dest, dw, c.clip.Intersection(Rect(0, 0, dw, dh)), src, sw, c,
                      [&](U32& d, const U32 (&p)[4], U32 fx, U32 fy) { d = RefPixel(f, d, p, fx, fy, c); });
    return dest;
}

Pixels SourceArt(int count)
{
    Pixels p;
    tovek::GameRandom random(4242);
    for (int i = 0; i < count; ++i) {
        random.next();
        const U32 r = random.state() >> 8;
        // About a quarter of the pixels are clear and a quarter opaque, the rest have mixed alpha,
        // so both ends and the blending between them are met.
        const U32 alpha = (r % 4 == 0) ? 0 : ((r % 4 == 1) ? 255 : (r & 0xFF));
        p.push_back((alpha << 24) | (r * 2654435761u & 0xFFFFFF));
    }
    return p;
}

TEST(SurfaceRotated, EveryVariantInEveryLayout)
{
    const Color white(255, 255, 255), tint(180, 90, 250, 200);
    // The calls cover the branches of RefPixel: white with mode 0 three times, tinted with mode 0,
    // then modes 1 and 2, which share the additive branch. The first is unturned, the others turn
    // in both directions.
    const RotateCall calls[] = {
        {3, 2, Rect(1, 1, 8, 6), Rect(0, 0, 24, 20), white, 0, 0.0, 0, 0},
        {4.5f, 3.25f, Rect(0, 0, 10, 8), Rect(1, 1, 22, 17), white, 0, 0.7, 5, 4},
        {6, 5, Rect(1, 0, 9, 8), Rect(0, 0, 24, 20), white, 0, -2.3, 2.5f, 3},
        {5.2f, 4.1f, Rect(0, 1, 10, 7), Rect(0, 0, 24, 20), tint, 0, 1.1, 4, 3},
        {5.2f, 4.1f, Rect(0, 1, 10, 7), Rect(3, 2, 14, 12), white, 1, 0.4, 4, 3},
        {5.2f, 4.1f, Rect(0, 1, 10, 7), Rect(0, 0, 24, 20), tint, 2, 3.0, 4, 3},
    };
    const int sw = 10, sh = 8, dw = 24, dh = 20;
    const Pixels art = SourceArt(sw * sh);
    for (const auto& layout : Layouts()) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const PixelLayout f = LayoutOf(layout.format);
        // Both source forms are checked against the same art, so the palette form must draw
        // exactly what the plain bits draw.
        for (const bool palette : {false, true}) {
            DDImage* source = rig.MakeImage(sw, sh, art);
            if (palette) {
                ASSERT_TRUE(source->ConvertToPalette());
            }
            for (std::size_t i = 0; i < std::size(calls); ++i) {
                SCOPED_TRACE(std::string(layout.name) + (palette ? " palette " : " bits ") + std::to_string(i));
                const RotateCall& c = calls[i];
                // Each call gets a fresh target, so one wrong blit does not spoil the calls after
                // it.
                DDImage* target = rig.MakeFilled(dw, dh, 0xFF000000);
                Pixels backdrop(static_cast<std::size_t>(dw * dh));
                // The pattern is limited to the colour masks, so raw values can be compared
                // without masking.
                for (std::size_t k = 0; k < backdrop.size(); ++k)
                    backdrop[k] = static_cast<U32>(k * 2246822519u) & (f.m[0] | f.m[1] | f.m[2]);
                DisplayRig::WriteSurface(*target, backdrop);
                target->BlitRotated(source, c.x, c.y, c.src, c.clip, c.color, c.mode, c.angle, c.cx, c.cy);
                const Pixels want = RefRotate(backdrop, dw, dh, f, art, sw, c);
                // The surface must still be there, since the pixels below are read from it.
                ASSERT_NE(target->surface, nullptr);
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x)
                        ASSERT_EQ(DisplayRig::SurfacePixel(*target, x, y), want[static_cast<std::size_t>(y * dw + x)])
                            << x << "," << y;
            }
        }
    }
}

TEST(SurfaceRotated, Routing)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* source = rig.MakeFilled(6, 6, 0xFFFF0000);
    {
        // A destination with alpha of its own is drawn in memory and keeps its alpha.
        Pixels pixels(64, 0xFF0000FF);
        // A single clear pixel is enough to give the image alpha of its own. It lies outside the
        // turned square, so it also has to come through untouched.
        pixels[0] = 0x00000000;
        DDImage* target = rig.MakeImage(8, 8, pixels);
        target->BlitRotated(source, 1, 1, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0.3, 3, 3);
        EXPECT_EQ(target->surface, nullptr);
        EXPECT_EQ(target->GetBits()[0], 0u);
        const U32 middle = target->GetBits()[3 * 8 + 3];
        // The bounds leave room for the rounding of the weights, which can leave an opaque red
        // slightly below 255.
        EXPECT_GT((middle >> 16) & 0xFF, 0xF0u);
        EXPECT_LT(middle & 0xFF, 0x10u);
    }
    {
        // Software drawing forbidden: nothing changes.
        DDImage* target = rig.MakeFilled(8, 8, 0xFF0000FF);
        ASSERT_NE(target->GetSurface(), nullptr);
        // Set only after the surface was made, so the blit is held back by the flag and not by a
        // missing surface.
        target->noSoftwareDraw = true;
        target->BlitRotated(source, 1, 1, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0.3, 3, 3);
        // 0x001F is full blue in rgb565, the colour the target was filled with.
        EXPECT_EQ(DisplayRig::SurfacePixel(*target, 3, 3), 0x001Fu);
        EXPECT_TRUE(target->HasBits());
    }
    {
        // An empty box changes nothing, the memory copies stay.
        DDImage* target = rig.MakeFilled(8, 8, 0xFF0000FF);
        ASSERT_TRUE(target->CreateSurface());
        target->BlitRotated(source, 50, 50, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0.3, 3, 3);
        // The box at (50, 50) misses the 8 x 8 clip. The memory copy may be dropped only when the
        // surface really changes.
        EXPECT_TRUE(target->HasBits());
        // A source rect reaching past the source keeps to the source.
        target->BlitRotated(source, 0, 0, Rect(-4, -4, 40, 40), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0.0, 0, 0);
        // This time something was drawn, so the old memory copy no longer matches and must be
        // gone.
        EXPECT_FALSE(target->HasBits());
        EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5, 5), 0xF800u);
    }
    {
        // The float-position blit is the rotated blit at angle 0.
        DDImage* a = rig.MakeFilled(8, 8, 0xFF000000);
        DDImage* b = rig.MakeFilled(8, 8, 0xFF000000);
        a->BlitImageF(source, 1.5f, 0.25f, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255), 0);
        b->BlitRotated(source, 1.5f, 0.25f, Rect(0, 0, 6, 6), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0.0, 0, 0);
        // The eight samples run along a slanted line from (0, 0) to (7, 3) and so meet both the
        // drawn area and the background beside it.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(DisplayRig::SurfacePixel(*a, i, i / 2), DisplayRig::SurfacePixel(*b, i, i / 2));
    }
}

}  // namespace
