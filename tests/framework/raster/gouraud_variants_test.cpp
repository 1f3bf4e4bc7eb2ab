// Untextured variants: constant fills and vertex-coloured triangles in every format.

#include <gtest/gtest.h>

#include <array>

#include "framework/raster/TriangleDrawTable.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::Canvas;
using raster_test::DrawTableScope;
using raster_test::FixedXY;

// The pixel (0, 0) after drawing a small triangle whose three vertices carry the same
// 16.16 colour channels, so that every pixel sees exactly those values.
template <class Pixel>
Pixel DrawColour(int entry, int32_t a, int32_t r, int32_t g, int32_t b, Pixel destination,
                 TriSpanColor color = TriSpanColor{})
{
    Canvas<Pixel> canvas(2, 2, destination);
    std::array<TriFixedVertex, 3> v{FixedXY(0, 0), FixedXY(2, 0), FixedXY(0, 2)};
    for (TriFixedVertex& vertex : v) {
        vertex.alpha = a;
        vertex.red = r;
        vertex.green = g;
        vertex.blue = b;
    }
    const std::array<TriFixedVertex, 3> before = v;
    gTriangleDrawTable[static_cast<std::size_t>(entry)](v.data(), canvas.data(), canvas.pitch(), nullptr, &color);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].alpha, before[i].alpha);
        EXPECT_EQ(v[i].red, before[i].red);
    }
    return canvas.at(0, 0);
}

constexpr int32_t C(int channel) { return channel << 16; }


struct GouraudCase32 {
    int entry;
    int32_t a, r, g, b;
    uint32_t destination;
    uint32_t expected;
};

TEST(GouraudVariants, ThirtyTwoBitPixels)
{
    DrawTableScope scope;
    const GouraudCase32 cases[] = {
        // 8-8-8-8 composites with the destination's alpha.
        {4, C(128), C(255), 0, 0, 0xFF000000u, 0xFF7F0000u},
        {4, C(128), C(255), 0, 0, 0x00000000u, 0x7FFE0000u},
        {4, C(240), C(255), C(255), C(255), 0xFF000000u, 0xFFEFEFEFu},  // 240.0 still blends
        {4, C(241), C(10), C(20), C(30), 0x12345678u, 0xFF0A141Eu},     // above 240.0: stored
        {4, C(8), C(255), C(255), C(255), 0x12345678u, 0x12345678u},    // 8.0: untouched
        {4, C(8) + 1, C(255), 0, 0, 0xFF000000u, 0xFF070000u},          // just above: s = 8
        {12, C(128), C(255), 0, 0, 0xFF000000u, 0xFF7F0000u},           // Blend and Bilinear change nothing
        {13, C(128), C(255), 0, 0, 0xFF000000u, 0xFF7F0000u},
        // 8-8-8 ignores the destination's top byte and writes 0xFF there.
        {36, C(128), C(255), 0, 0, 0x00000000u, 0xFF7F0000u},
        {36, C(128), C(255), C(255), C(255), 0x00FFFFFFu, 0xFFFDFDFDu},
        {36, C(255), C(1), C(2), C(3), 0x00000000u, 0xFF010203u},
        {44, C(8), C(255), C(255), C(255), 0x12345678u, 0x12345678u},
    };
    for (const GouraudCase32& k : cases) {
        EXPECT_EQ(DrawColour<uint32_t>(k.entry, k.a, k.r, k.g, k.b, k.destination), k.expected)
            << "entry " << k.entry << " alpha " << (k.a / 65536.0);
    }
}

struct GouraudCase16 {
    int entry;
    int32_t a, r, g, b;
    uint16_t destination;
    uint16_t expected;
};

TEST(GouraudVariants, SixteenBitPixels)
{
    DrawTableScope scope;
    const GouraudCase16 cases[] = {
        {68, C(128), C(255), C(255), C(255), 0x0000, raster_test::Rgb565(15, 31, 15)},
        {68, C(128), C(255), C(255), C(255), 0xFFFF, raster_test::Rgb565(29, 60, 29)},
        {68, C(255), C(255), C(128), 0, 0x1234, raster_test::Rgb565(31, 32, 0)},
        {68, C(8), C(255), C(255), C(255), 0x1234, 0x1234},
        {100, C(128), C(255), C(255), C(255), 0x0000, raster_test::Rgb555(15, 15, 15)},
        {100, C(128), C(255), C(255), C(255), 0x7FFF, raster_test::Rgb555(29, 29, 29)},
        {100, C(128), C(255), C(255), C(255), 0xFFFF, raster_test::Rgb555(29, 29, 29)},  // bit 15 is dropped
        {100, C(255), C(255), C(128), 0, 0x8000, raster_test::Rgb555(31, 16, 0)},
        {108, C(8), C(255), C(255), C(255), 0x8000, 0x8000},                // untouched keeps bit 15
    };
    for (const GouraudCase16& k : cases) {
        EXPECT_EQ(DrawColour<uint16_t>(k.entry, k.a, k.r, k.g, k.b, k.destination), k.expected)
            << "entry " << k.entry;
    }
}

TEST(GouraudVariants, TintScalesPrivateCopiesOfTheVertexColours)
{
    DrawTableScope scope;
    // A factor of 255 does not keep a channel whole: 255 x 255 >> 8 is 254 and a little.
    const TriSpanColor opaqueWhite{255, 255, 255, 255};
    EXPECT_EQ(DrawColour<uint32_t>(6, C(255), C(255), C(255), C(255), 0, opaqueWhite), 0xFFFEFEFEu);
    EXPECT_EQ(DrawColour<uint16_t>(70, C(255), C(255), C(255), C(255), 0, opaqueWhite), raster_test::Rgb565(31, 63, 31));

    // Alpha 128 of the draw colour over an opaque white vertex: alpha 127.5, s = 127.
    const TriSpanColor halfWhite{128, 255, 255, 255};
    EXPECT_EQ(DrawColour<uint32_t>(38, C(255), C(255), C(255), C(255), 0xFF000000u, halfWhite), 0xFF7E7E7Eu);
    EXPECT_EQ(DrawColour<uint32_t>(7, C(255), C(255), 0, 0, 0xFF000000u, halfWhite),
              DrawColour<uint32_t>(4, 0x7F8000, 0xFE0100, 0, 0, 0xFF000000u));
    // The draw colour alpha 0 hides the triangle completely.
    EXPECT_EQ(DrawColour<uint16_t>(102, C(255), C(255), C(255), C(255), 0x1234, TriSpanColor{0, 255, 255, 255}),
              0x1234);
}

TEST(GouraudVariants, PlainFillUsesTheDrawColourOnThirtyTwoBitPixels)
{
    DrawTableScope scope;
    struct Case {
        int entry;
        TriSpanColor color;
        uint32_t destination;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, {255, 10, 20, 30}, 0x00000000u, 0xFF0A141Eu},
        {32, {241, 10, 20, 30}, 0x12345678u, 0xFF0A141Eu},
        {3, {128, 255, 0, 0}, 0x00000000u, 0xFF7F0000u},  // blended as 8-8-8: opaque result
        {8, {128, 255, 255, 255}, 0x00FFFFFFu, 0xFFFDFDFDu},
        {35, {8, 255, 255, 255}, 0x12345678u, 0x12345678u},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(DrawColour<uint32_t>(k.entry, 0, 0, 0, 0, k.destination, k.color), k.expected) << k.entry;
    }
    // No colour means the same in 5-6-5 and 5-5-5, and one variant serves both.
    for (int entry : {64, 67, 96, 107}) {
        EXPECT_EQ(DrawColour<uint16_t>(entry, 0, 0, 0, 0, 0x1234, TriSpanColor{255, 1, 2, 3}), 0x1234);
    }
}

TEST(GouraudVariants, ChannelsJustBelowZeroCountAsZero)
{
    DrawTableScope scope;
    // An alpha a little below 0 would read as a huge unsigned value; it must not paint.
    EXPECT_EQ(DrawColour<uint32_t>(4, -3, C(255), C(255), C(255), 0x12345678u), 0x12345678u);
    EXPECT_EQ(DrawColour<uint32_t>(36, -1, C(255), C(255), C(255), 0x12345678u), 0x12345678u);
    EXPECT_EQ(DrawColour<uint16_t>(68, -1, C(255), C(255), C(255), 0x1234), 0x1234);
    // Colour channels a little below 0 stay black rather than turning full.
    EXPECT_EQ(DrawColour<uint32_t>(4, C(255), -2, C(255), -5, 0), 0xFF00FF00u);
    EXPECT_EQ(DrawColour<uint16_t>(100, C(255), -2, -2, C(255), 0), raster_test::Rgb555(0, 0, 31));
}

}  // namespace
}  // namespace Lumo
