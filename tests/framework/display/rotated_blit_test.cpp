// The rotated, bilinear blit of MemoryImage against a reference written from its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "framework/display/MemoryImage.h"
#include "image_test_support.h"
#include "rotation_reference.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;
using rotationref::RotateCall;

// Runs 5 angles, 4 places, 4 colours, 2 modes and 2 source formats, 320 cases in all. The source
// rectangle and the clip both start inside the left and top edges of their images, so a read or
// write beyond them can show up as a difference.
TEST(RotatedBlit, MatchesTheReferenceAcrossAnglesOffsetsAndModes)
{
    const int sw = 13, sh = 10, dw = 40, dh = 36;
    const Pixels src = imagetest::RandomPixels(sw * sh, 404, true);
    const double angles[] = {0.0, M_PI / 2, 17.0 * M_PI / 180.0, -2.5, M_PI};
    const struct {
        float x, y;
    } places[] = {{10, 9}, {10.5f, 9.25f}, {-3.75f, 20.125f}, {30.3f, -2.6f}};
    const Color colors[] = {Color(255, 255, 255, 255), Color(255, 255, 255, 254), Color(200, 60, 10, 180),
                            Color(80, 80, 80, 0)};
    int checked = 0;
    for (const double angle : angles) {
        for (const auto& place : places) {
            for (const Color& color : colors) {
                for (const int mode : {0, 1}) {
                    for (const bool palette : {false, true}) {
                        const RotateCall call{place.x, place.y, Rect(1, 2, 11, 8), Rect(2, 1, 35, 33),
                                              color,   mode,    angle,             5.5f,  3.0f};
                        // Blending reads the destination, so each case gets its own background,
                        // seeded with the case number. The array is kept because the reference
                        // starts from the pixels before the blit.
                        Pixels dest = imagetest::RandomPixels(dw * dh, 7 + static_cast<std::uint32_t>(checked));
                        auto destination = MakeImage(dw, dh, dest);
                        auto source = MakeImage(sw, sh, src);
                        if (palette) {
                            // The source has 13 * 10 = 130 pixels and so at most 130 colours. The
                            // assertion keeps a failed conversion from passing as a palette case.
                            ASSERT_TRUE(source->ConvertToPalette());
                        }
                        destination->BlitRotated(source.get(), call.x, call.y, call.src, call.clip, call.color,
                                                 call.mode, call.angle, call.cx, call.cy);
                        // The reference reads the plain pixels in src for both formats, so a
                        // palette source has to draw exactly like a direct one.
                        ASSERT_EQ(imagetest::Snapshot(*destination), rotationref::Expected(dest, dw, src, sw, call))
                            << "angle " << angle << " at " << place.x << "," << place.y << " colour "
                            << color.ToInt() << " mode " << mode << " palette " << palette;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 320);
}

// The 5 by 4 source at (2, 3) draws only its columns 1 to 3 and rows 0 to 2, which land on x 3 to
// 5 and y 3 to 5. Texel (1, 0) has red 10 and blue 255, which become 10 * 254 >> 8 = 9 and 255 *
// 254 >> 8 = 253.
TEST(RotatedBlit, AngleZeroLeavesOutTheEdgeColumnsAndLastRow)
{
    const int sw = 5, sh = 4;
    Pixels src(sw * sh);
    for (int i = 0; i < sw * sh; ++i)
        src[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 10) << 16 | 0xFF;
    auto source = MakeImage(sw, sh, src);
    auto dest = MakeImage(10, 10, Pixels(100, 0xFF000000));
    dest->BlitRotated(source.get(), 2, 3, Rect(0, 0, sw, sh), Rect(0, 0, 10, 10), Color(255, 255, 255), 0, 0, 0, 0);
    const Pixels out = imagetest::Snapshot(*dest);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int sx = x - 2, sy = y - 3;
            const bool drawn = sx >= 1 && sx <= sw - 2 && sy >= 0 && sy <= sh - 2;
            const std::uint32_t s = drawn ? src[static_cast<std::size_t>(sy * sw + sx)] : 0;
            // Integral positions weigh the top-left texel 254 / 256: opaque, slightly darker.
            const std::uint32_t expected =
                drawn ? 0xFF000000u | ((((s >> 16) & 0xFF) * 254 >> 8) << 16) | ((0xFF * 254) >> 8) : 0xFF000000u;
            ASSERT_EQ(out[static_cast<std::size_t>(y * 10 + x)], expected) << x << "," << y;
        }
    }
}

TEST(RotatedBlit, HalfPixelPositionStartsOneColumnLater)
{
    auto source = MakeImage(4, 2, Pixels(8, 0xFFFFFFFF));
    auto dest = MakeImage(8, 4, Pixels(32, 0xFF000000));
    dest->BlitRotated(source.get(), 2.5f, 1, Rect(0, 0, 4, 2), Rect(0, 0, 8, 4), Color(255, 255, 255), 0, 0, 0, 0);
    // Row 1 starts at index 8 and is the only row drawn, as the second and last source row is left
    // out.
    const Pixels out = imagetest::Snapshot(*dest);
    EXPECT_EQ(out[8 + 2], 0xFF000000u);
    EXPECT_NE(out[8 + 3], 0xFF000000u);  // first drawn column n + 1 samples u = 0.5
    EXPECT_NE(out[8 + 5], 0xFF000000u);  // samples u = 2.5: texels 2 and 3
    // Column 6 would sample u = 3.5 and need texel 4, which a source four texels wide does not
    // have.
    EXPECT_EQ(out[8 + 6], 0xFF000000u);
}

TEST(RotatedBlit, EmptyBoxNarrowSourceAndTransparentDestination)
{
    auto source = MakeImage(4, 4, Pixels(16, 0xFFFFFFFF));
    auto dest = MakeImage(8, 8, Pixels(64, 0xFF000000));
    int count = dest->GetChangeCount();
    dest->BlitRotated(source.get(), 50, 50, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0.3, 0, 0);
    EXPECT_EQ(dest->GetChangeCount(), count);  // box misses the clip: unmarked

    // A single column has no neighbouring texel to blend with, so no row has a pixel to draw. The
    // count still rises: it tells that a blit got past the clip, not that a pixel changed.
    dest->BlitRotated(source.get(), 2, 2, Rect(0, 0, 1, 4), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, 0, 0, 0);
    EXPECT_EQ(dest->GetChangeCount(), count + 1);  // every row skipped, but marked
    EXPECT_EQ(imagetest::Snapshot(*dest), Pixels(64, 0xFF000000));

    // Over transparent black: alpha a - 1, colour un-premultiplied.
    auto half = MakeImage(3, 3, Pixels(9, 0x80FF0000));
    MemoryImage clear(nullptr);
    clear.CreateEmpty(4, 4);
    clear.BlitRotated(half.get(), 0, 0, Rect(0, 0, 3, 3), Rect(0, 0, 4, 4), Color(255, 255, 255), 0, 0, 0, 0);
    // Works out pixel (1, 0), the first one drawn at angle 0. Premultiplied red is 255 * 127 >> 8
    // = 126 and n = 256 - 129 = 127. Alpha is then n - 1 = 126 and red 126 * 256 / 127 = 253, so
    // the pixel reads 0x7EFD0000.
    const std::uint32_t a = (128u * 65534u) >> 16;  // 127
    const std::uint32_t r8 = (255u * a) >> 8;
    const std::uint32_t n = 256 - (((256 - a) * 256) >> 8);
    EXPECT_EQ(imagetest::Snapshot(clear)[1], ((n - 1) << 24) | (((r8 * 256) / n) << 16));
}

TEST(RotatedBlit, MultiplyDrawsLikeAdditiveAndZeroAlphaTintDrawsNothing)
{
    const Pixels src = imagetest::RandomPixels(36, 3, true);
    auto source = MakeImage(6, 6, src);
    auto add = MakeImage(10, 10, Pixels(100, 0x40102030));
    auto mul = MakeImage(10, 10, Pixels(100, 0x40102030));
    add->BlitRotated(source.get(), 1.3f, 2.2f, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), Color(200, 100, 50), 1, 0.4, 3, 3);
    mul->BlitRotated(source.get(), 1.3f, 2.2f, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), Color(200, 100, 50), 2, 0.4, 3, 3);
    EXPECT_EQ(imagetest::Snapshot(*add), imagetest::Snapshot(*mul));
    // Two blits that drew nothing would also match each other, so the result is compared with the
    // untouched background too.
    EXPECT_NE(imagetest::Snapshot(*add), Pixels(100, 0x40102030));

    auto none = MakeImage(10, 10, Pixels(100, 0x40102030));
    none->BlitRotated(source.get(), 1.3f, 2.2f, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), Color(255, 255, 255, 0), 0, 0.4, 3,
                      3);
    EXPECT_EQ(imagetest::Snapshot(*none), Pixels(100, 0x40102030));
}

TEST(RotatedBlit, SourceAndClipAreKeptInside)
{
    const Pixels src = imagetest::RandomPixels(64, 8, true);
    // A source rectangle reaching outside the source draws the part inside, in place.
    auto source = MakeImage(8, 8, src);
    auto clipped = MakeImage(20, 20, Pixels(400, 0xFF000000));
    auto exact = MakeImage(20, 20, Pixels(400, 0xFF000000));
    // Cutting the rectangle to the source drops 2 columns on the left and 3 rows on top. The
    // position moves forward by that much and the centre back, so their sums stay the same: 3 + 6
    // = 5 + 4 = 9 and 4 + 7 = 7 + 4 = 11. Without both shifts the image would turn about another
    // point.
    clipped->BlitRotated(source.get(), 3, 4, Rect(-2, -3, 12, 14), Rect(0, 0, 20, 20), Color(255, 255, 255), 0, 0.3f,
                         6, 7);
    exact->BlitRotated(source.get(), 5, 7, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), Color(255, 255, 255), 0, 0.3f, 4, 4);
    EXPECT_EQ(imagetest::Snapshot(*clipped), imagetest::Snapshot(*exact));

    // A clip reaching outside the destination, huge positions and a huge source side.
    auto dest = MakeImage(16, 16, Pixels(256, 0xFF000000));
    dest->BlitRotated(source.get(), -4, -4, Rect(0, 0, 8, 8), Rect(-100, -100, 1000, 1000), Color(255, 255, 255), 1,
                      1.0, 4, 4);
    // 1e30 here and 1e20 in the next call exceed the range of int, and converting such a float is
    // undefined in C++. No pixels are compared for these calls.
    dest->BlitRotated(source.get(), 1e30f, 0, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color(255, 255, 255), 0, 1.0, 4, 4);
    dest->BlitRotated(source.get(), 0, 0, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color(255, 255, 255), 0, 1.0, 1e20f, 0);
    // A rectangle far wider than its source is cut to the source (one pixel: no row drawn).
    auto wide = MakeImage(1, 1, {0xFFFFFFFF});
    const Pixels before = imagetest::Snapshot(*dest);
    dest->BlitRotated(wide.get(), 0, 0, Rect(0, 0, 40000, 1), Rect(0, 0, 16, 16), Color(255, 255, 255), 0, 0, 0, 0);
    EXPECT_EQ(imagetest::Snapshot(*dest), before);
}

TEST(RotatedBlit, SeededRandomCallsStayInBounds)
{
    // Debug builds assert every texel read lies inside the source rectangle.
    imagetest::Random random(99);
    const Pixels src = imagetest::RandomPixels(31 * 17, 12, true);
    auto source = MakeImage(31, 17, src);
    auto dest = MakeImage(48, 40, Pixels(48 * 40, 0xFF000000));
    for (int i = 0; i < 400; ++i) {
        // The remainders keep the rectangle inside the 31 by 17 source and at least one texel wide
        // and high: with sx = 19 the width is 1 to 12.
        const int sx = static_cast<int>(random.Next() % 20), sy = static_cast<int>(random.Next() % 10);
        const Rect sr(sx, sy, 1 + static_cast<int>(random.Next() % (31 - sx)), 1 + static_cast<int>(random.Next() % (17 - sy)));
        const float x = static_cast<float>(random.Next() % 6000) / 100.0f - 10;
        const float y = static_cast<float>(random.Next() % 6000) / 100.0f - 10;
        const double angle = static_cast<double>(random.Next()) / 32768.0 * 7 - 3.5;
        const float cx = static_cast<float>(random.Next() % 3000) / 100.0f - 5;
        const float cy = static_cast<float>(random.Next() % 3000) / 100.0f - 5;
        const RotateCall call{x, y, sr, Rect(0, 0, 48, 40), Color(255, 255, 255), static_cast<int>(i % 2), angle, cx, cy};
        // The destination is not reset between calls, so each one blends over earlier results and
        // the reference needs a fresh snapshot to start from. With the fixed seed, the index
        // printed on a failure leads back to the same call.
        const Pixels before = imagetest::Snapshot(*dest);
        dest->BlitRotated(source.get(), x, y, sr, call.clip, call.color, call.mode, angle, cx, cy);
        ASSERT_EQ(imagetest::Snapshot(*dest), rotationref::Expected(before, 48, src, 31, call)) << i;
    }
}
