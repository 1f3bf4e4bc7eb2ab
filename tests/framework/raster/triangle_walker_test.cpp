// Which pixels a triangle covers, and how values are carried to them.

#include "framework/raster/TriangleWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/raster/TriangleRasterizer.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::Canvas32;
using raster_test::DrawTableScope;
using raster_test::FixedVertex;
using raster_test::Fx;

constexpr uint32_t kBackground = 0x01020304u;
constexpr int kGouraud8888 = VertexColor;

// Draws one triangle with opaque white vertices and returns the covered pixels as rows
// of '#' and '.'.
std::vector<std::string> Coverage(double x0, double y0, double x1, double y1, double x2, double y2, int w = 6,
                                  int h = 6)
{
    Canvas32 canvas(w, h, kBackground);
    const TriFixedVertex v[3] = {FixedVertex(x0, y0, 0, 0, 0xFFFFFFFFu), FixedVertex(x1, y1, 0, 0, 0xFFFFFFFFu),
                                 FixedVertex(x2, y2, 0, 0, 0xFFFFFFFFu)};
    const TriSpanColor white;
    gTriangleDrawTable[kGouraud8888](v, canvas.data(), canvas.pitch(), nullptr, &white);
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            row += canvas.at(x, y) == kBackground ? '.' : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(TriangleWalker, TopLeftEdgesAreDrawnBottomRightEdgesAreNot)
{
    DrawTableScope scope;
    EXPECT_EQ(Coverage(0, 0, 4, 0, 0, 4), (std::vector<std::string>{"####..", "###...", "##....", "#.....",
                                                                     "......", "......"}));
    EXPECT_EQ(Coverage(0, 0, 4, 4, 0, 4), (std::vector<std::string>{"......", "#.....", "##....", "###...",
                                                                     "......", "......"}));
    // The vertex order does not matter.
    EXPECT_EQ(Coverage(0, 4, 0, 0, 4, 4), Coverage(0, 0, 4, 4, 0, 4));
    EXPECT_EQ(Coverage(4, 4, 0, 4, 0, 0), Coverage(0, 0, 4, 4, 0, 4));
}

TEST(TriangleWalker, TrianglesWithoutRowsOrWidthDrawNothing)
{
    DrawTableScope scope;
    const std::vector<std::string> empty(6, "......");
    EXPECT_EQ(Coverage(0, 2.1, 5, 2.9, 2, 2.5), empty);    // between two rows
    EXPECT_EQ(Coverage(1, 1, 3, 2, 5, 3), empty);          // on one line
    EXPECT_EQ(Coverage(1, 1, 1, 3, 1, 5), empty);          // vertical line
    EXPECT_EQ(Coverage(0.5, 1, 0.9, 4, 0.7, 3), empty);    // between two columns
}

TEST(TriangleWalker, SubPixelVerticesUseTheirExactPosition)
{
    DrawTableScope scope;
    // Pixel centres sit on whole numbers: a triangle from x = 0.5 starts at column 1.
    EXPECT_EQ(Coverage(0.5, 0.5, 5.5, 0.5, 0.5, 5.5), (std::vector<std::string>{"......", ".####.", ".###..",
                                                                                 ".##...", ".#....", "......"}));
}

TEST(TriangleWalker, FixedWholePartRoundsDown)
{
    struct Case {
        int32_t value;
        int32_t expected;
    };
    const Case cases[] = {
        {Fx(2.75), Fx(2.0)}, {0, 0}, {Fx(-0.5), Fx(-1.0)}, {Fx(-1.0) - 1, Fx(-2.0)}, {Fx(-1.0), Fx(-1.0)},
        {0xFFFF, 0},         {INT32_MIN, INT32_MIN},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(FixedWholePart(k.value), k.expected) << k.value;
    }
}

// The quad (-0.5, -0.5) to (3.5, 2.5) as the strip of two triangles covers each of its
// 4 x 3 pixels once, and the texture position at a pixel is that of its centre.
TEST(TriangleWalker, QuadOfTwoTrianglesCoversEachPixelOnceAtTexelCentres)
{
    DrawTableScope scope;
    // Blending half-transparent white over black tells one cover (127) from two (190).
    Canvas32 canvas(6, 5, 0xFF000000u);
    const TriVertex quad[4] = {{-0.5f, -0.5f, 0, 0, 0x80FFFFFFu},
                               {3.5f, -0.5f, 1, 0, 0x80FFFFFFu},
                               {-0.5f, 2.5f, 0, 1, 0x80FFFFFFu},
                               {3.5f, 2.5f, 1, 1, 0x80FFFFFFu}};
    RasterizeTriangleStrip(quad, 4, nullptr, TriSpanColor{}, 0, RasterClip{0, 0, 6, 5},
                           RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeRgb888}, false, true);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint32_t expected = (x < 4 && y < 3) ? 0xFF7F7F7Fu : 0xFF000000u;
            EXPECT_EQ(canvas.at(x, y), expected) << x << "," << y;
        }
    }

    // Texels 0 to 3 of a row land on columns 0 to 3.
    const uint32_t texels[4] = {0xFF000011u, 0xFF000022u, 0xFF000033u, 0xFF000044u};
    const RasterTexture texture{texels, 4, 1, false, false};
    Canvas32 textured(6, 5, 0);
    RasterizeTriangleStrip(quad, 4, &texture, TriSpanColor{}, 0, RasterClip{0, 0, 6, 5},
                           RasterTarget{textured.data(), textured.pitch(), kFormatCodeArgb8888}, false, false);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(textured.at(x, y), texels[x]) << x << "," << y;
        }
    }
}

TEST(TriangleWalker, ClipRectangleKeepsItsLastColumnAndRow)
{
    DrawTableScope scope;
    Canvas32 canvas(102, 52, kBackground);
    const TriVertex cover[3] = {{-10, -10, 0, 0, 0xFFFFFFFFu}, {500, -10, 0, 0, 0xFFFFFFFFu},
                                {-10, 500, 0, 0, 0xFFFFFFFFu}};
    RasterizeTriangleStrip(cover, 3, nullptr, TriSpanColor{}, 0, RasterClip{0, 0, 100, 50},
                           RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeArgb8888}, false, true);
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 102; ++x) {
            const bool drawn = x <= 98 && y <= 48;
            ASSERT_EQ(canvas.at(x, y) != kBackground, drawn) << x << "," << y;
        }
    }
}

TEST(TriangleWalker, PitchMayExceedTheRowAndPaddingStaysUntouched)
{
    DrawTableScope scope;
    // 32-bit rows of 5 pixels with 3 pixels of padding, and a pitch with two stray low
    // bits that the 32-bit variants ignore.
    Canvas32 canvas(5, 8, kBackground, 3);
    const TriFixedVertex v[3] = {FixedVertex(0, 0, 0, 0, 0xFFFFFFFFu), FixedVertex(5, 0, 0, 0, 0xFFFFFFFFu),
                                 FixedVertex(0, 8, 0, 0, 0xFFFFFFFFu)};
    const TriSpanColor white;
    gTriangleDrawTable[kGouraud8888](v, canvas.data(), canvas.pitch() + 3, nullptr, &white);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool drawn = x < 5 - (5 * y) / 8.0;  // right edge from (5, 0) to (0, 8)
            EXPECT_EQ(canvas.at(x, y) != kBackground, drawn) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace Lumo
