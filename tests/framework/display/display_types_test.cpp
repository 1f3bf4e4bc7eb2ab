// Colour, rectangles, pixel layout and the image size cap.
#include <gtest/gtest.h>

#include "framework/display/ClampTable.h"
#include "framework/display/Color.h"
#include "framework/display/ImageLimits.h"
#include "framework/display/NativeDisplay.h"
#include "framework/display/Rect.h"

using namespace Lumo;

// The packed form is alpha, red, green, blue from the top byte down, while the constructor takes
// alpha last: 0x80FF4020 is red 255, green 64, blue 32, alpha 128.
TEST(Color, ConstructorsAndPackedForm)
{
    const Color packed(0x80FF4020u);
    EXPECT_EQ(packed, Color(255, 64, 32, 128));
    EXPECT_EQ(packed.ToInt(), 0x80FF4020u);
    // A packed value held in a signed int (alpha 0x80 makes it negative) unpacks alike.
    const int signedPacked = static_cast<int>(0x80FF4020u);
    EXPECT_EQ(Color(signedPacked), Color(255, 64, 32, 128));
    EXPECT_EQ(Color(-1), Color(255, 255, 255, 255));
    EXPECT_EQ(Color(0x7F010203).ToInt(), 0x7F010203u);
    // A packed 0 is transparent black, but the default colour is opaque black; the two must not be
    // used for each other.
    EXPECT_EQ(Color(0), Color(0, 0, 0, 0));
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3).alpha, 255);
    EXPECT_NE(Color(255, 255, 255, 255), Color(255, 255, 255, 254));
    EXPECT_EQ(Color::OpaqueCopy(Color(9, 8, 7, 6)), Color(9, 8, 7, 255));
    // Channels are not masked: red 256 lands in the alpha byte.
    EXPECT_EQ(Color(256, 0, 0, 255).ToInt(), 0xFF000000u);
    EXPECT_EQ(Color(0, 0, 0x1FF, 0).ToInt(), 0x000001FFu);  // blue 511 spills into green
    EXPECT_TRUE(IsOpaqueWhite(Color(255, 255, 255)));
    EXPECT_FALSE(IsOpaqueWhite(Color(255, 255, 255, 254)));
}

// Rectangles that only touch keep their position and height with zero width, while a real gap
// gives all zeros. In the last row the right edge, 2147483000 + 2000, does not fit in an int, so
// edges need a wider type: the result is 2147483647 - 2147483000 = 647. Both orders must agree.
TEST(Rect, IntersectionTable)
{
    struct Case {
        Rect a, b, expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},   // touching: zero width kept
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},    // apart
        {{0, 0, 10, 10}, {2, 3, 4, 4}, {2, 3, 4, 4}},     // inside
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}}, // overlap
        {{0, 0, 10, 10}, {0, 12, 3, 3}, {0, 0, 0, 0}},
        {{2147483000, 0, 2000, 1}, {0, 0, 2147483647, 1}, {2147483000, 0, 647, 1}},  // no overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

TEST(Rect, DoubleIntersectionKeepsZeroWidth)
{
    const DoubleRect r = DoubleRect(0, 0, 10.5, 10).Intersection(DoubleRect(10.5, 2, 4, 4));
    EXPECT_DOUBLE_EQ(r.x, 10.5);
    EXPECT_DOUBLE_EQ(r.width, 0);
    EXPECT_DOUBLE_EQ(r.height, 4);
    // A gap of half a unit already counts as apart, so the result is the zero rectangle and not
    // one placed at 1.5.
    const DoubleRect none = DoubleRect(0, 0, 1, 1).Intersection(DoubleRect(1.5, 0, 1, 1));
    EXPECT_DOUBLE_EQ(none.x, 0);
    EXPECT_DOUBLE_EQ(none.width, 0);
}

// The shift is the position of a mask's lowest set bit and the width is its number of set bits:
// 0x07E0 covers bits 5 to 10, giving shift 5 and 6 bits. The last row has red in the low bits, so
// nothing may assume red is on top.
TEST(NativeDisplay, PixelFormatFromMasks)
{
    struct Case {
        std::uint32_t bpp, r, g, b, rBits, gBits, bBits, rShift, gShift, bShift;
    };
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 8, 8, 8, 16, 8, 0},
        {16, 0xF800, 0x07E0, 0x001F, 5, 6, 5, 11, 5, 0},
        {16, 0x7C00, 0x03E0, 0x001F, 5, 5, 5, 10, 5, 0},
        {16, 0x001F, 0x07E0, 0xF800, 5, 6, 5, 0, 5, 11},
    };
    for (const auto& c : cases) {
        NativeDisplay d;
        d.SetPixelFormat(c.bpp, c.r, c.g, c.b);
        EXPECT_EQ(d.bitsPerPixel, c.bpp);
        EXPECT_EQ(d.rBits, c.rBits);
        EXPECT_EQ(d.gBits, c.gBits);
        EXPECT_EQ(d.bBits, c.bBits);
        EXPECT_EQ(d.rShift, c.rShift);
        EXPECT_EQ(d.gShift, c.gShift);
        EXPECT_EQ(d.bShift, c.bShift);
    }
}

TEST(ImageLimits, SizeCap)
{
    EXPECT_TRUE(IsImageSizeAllowed(0, 0));
    EXPECT_TRUE(IsImageSizeAllowed(kMaxImageSide, 16));
    EXPECT_TRUE(IsImageSizeAllowed(8192, 8192));
    EXPECT_FALSE(IsImageSizeAllowed(kMaxImageSide + 1, 1));
    EXPECT_FALSE(IsImageSizeAllowed(-1, 5));
    EXPECT_FALSE(IsImageSizeAllowed(kMaxImageSide, kMaxImageSide));  // over the pixel cap
    // The product 2^80 would wrap to 0 in 64 bits, and so would either side cut to 32 bits, and an
    // empty image is allowed. The sides must therefore be checked at full width before
    // multiplying.
    EXPECT_FALSE(IsImageSizeAllowed(std::int64_t{1} << 40, std::int64_t{1} << 40));
}

// Two 8-bit channels add up to at most 510, so 512 entries let such a sum be looked up without a
// range check.
TEST(ClampTable, SaturatesAt255)
{
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(kClampTable[static_cast<std::size_t>(i)], i < 255 ? i : 255);
}
