/*
 * Checks the table of drawing functions by its contents, by the index DispatchTriangleDraw() forms
 * and by the pixels of a whole strip draw. An index adds 16 for textured, 8 for blend, 4 for
 * vertex colours, 2 for tint and 1 for bilinear to a format group of 0, 32, 64 or 96. The table is
 * a global shared by the cases, so the first one must meet it untouched and the others open a
 * DrawTableScope before using it.
 */
#include "framework/raster/TriangleDrawTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/raster/TriangleRasterizer.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::DrawTableScope;

// The table as the process starts (a suite of its own process, so no other case has filled it
// before): empty, a draw changes no pixel, and only InitTriangleDrawTable() fills it.
TEST(TriangleDrawTableAtStart, IsEmptyUntilFilled)
{
    for (TriangleDrawFn entry : gTriangleDrawTable)
        ASSERT_EQ(entry, nullptr);
    const TriVertex strip[4] = {{0, 0, 0, 0, 0xFFFFFFFFu}, {8, 0, 1, 0, 0xFFFFFFFFu}, {0, 8, 0, 1, 0xFFFFFFFFu},
                                {8, 8, 1, 1, 0xFFFFFFFFu}};
    // Each call paints a fresh canvas and returns a copy of its pixels, so two results can differ
    // only through the state of the table.
    auto draw = [&strip] {
        raster_test::Canvas32 canvas(8, 8, 0x12345678u);
        RasterizeTriangleStrip(strip, 4, nullptr, TriSpanColor{}, 0, RasterClip{0, 0, 8, 8},
                               RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeArgb8888}, false, true);
        return canvas.pixels;
    };
    for (uint32_t pixel : draw())
        ASSERT_EQ(pixel, 0x12345678u);

    InitTriangleDrawTable();
    for (TriangleDrawFn entry : gTriangleDrawTable)
        ASSERT_NE(entry, nullptr);
    const auto drawn = draw();
    // The clip rectangle ends at column and row 7, which the fill rule leaves out, so 0 to 6 are
    // painted each way: 7 x 7 = 49.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0xFFFFFFFFu), 49)
        << "the square drawn white, bar its last row and column";
    gTriangleDrawTable.fill(nullptr);
}

TEST(TriangleDrawTable, EveryEntryIsFilledWithSeventyTwoDistinctVariants)
{
    DrawTableScope scope;
    std::set<TriangleDrawFn> distinct;
    for (TriangleDrawFn entry : gTriangleDrawTable) {
        ASSERT_NE(entry, nullptr);
        distinct.insert(entry);
    }
    // 62 textured variants, 2 plain fills and 8 vertex-coloured ones (with and without tint in
    // four formats) make 72.
    EXPECT_EQ(distinct.size(), 72u);

    // Held as a copy, so that it can show a second filling changes no entry.
    const auto before = gTriangleDrawTable;
    InitTriangleDrawTable();
    EXPECT_EQ(gTriangleDrawTable, before);
}

TEST(TriangleDrawTable, SharedAndSeparateEntries)
{
    DrawTableScope scope;
    const auto& t = gTriangleDrawTable;
    // Textured without Tint, VertexColor or Blend: one variant for both 32-bit groups.
    EXPECT_EQ(t[16], t[48]);
    EXPECT_EQ(t[17], t[49]);
    EXPECT_NE(t[16], t[17]);
    // Plain fills: one for 32-bit and one for 16-bit pixels.
    EXPECT_EQ(t[0], t[32]);
    EXPECT_EQ(t[64], t[96]);
    EXPECT_NE(t[0], t[64]);
    // Vertex colours depend on the format.
    EXPECT_NE(t[4], t[36]);
    EXPECT_NE(t[68], t[100]);
    for (int group : {0, 32, 64, 96}) {
        for (int options : {1, 2, 3, 8, 9, 10, 11}) {
            EXPECT_EQ(t[group + options], t[group]) << group + options;  // ignored by a plain fill
        }
        for (int options : {5, 12, 13}) {
            EXPECT_EQ(t[group + options], t[group + 4]) << group + options;  // Bilinear and Blend ignored
        }
        // The tinted counterpart of the loop above: 7 is 6 + 1, 14 is 6 + 8 and 15 is 6 + 8 + 1.
        for (int options : {7, 14, 15}) {
            EXPECT_EQ(t[group + options], t[group + 6]) << group + options;
        }
        EXPECT_NE(t[group + 4], t[group + 6]);
        EXPECT_NE(t[group], t[group + 4]);
    }
    // Every other textured entry has its own variant.
    std::set<TriangleDrawFn> textured;
    for (int group : {0, 32, 64, 96}) {
        for (int options = 16; options < 32; ++options) {
            // Entries 48 and 49 repeat 16 and 17. Without them 4 x 16 - 2 = 62 entries go in, so a
            // size of 62 proves that no two are equal.
            if (group == 32 && options < 18) {
                continue;
            }
            textured.insert(t[group + options]);
        }
    }
    EXPECT_EQ(textured.size(), 62u);
}

// A global, because a table entry is a plain function and has no captured state to count in.
int gCalls = 0;
void CountCall(const TriFixedVertex*, void*, int32_t, const TriTextureInfo*, const TriSpanColor*) { ++gCalls; }

TEST(TriangleDrawTable, DispatchFormsTheIndexFromOptionsAndFormat)
{
    struct Case {
        bool textured, blend, vertexColor, tint, bilinear;
        int format;
        int entry;  // -1: nothing is drawn
    };
    // The first row, for example, is 16 + 8 + 1 = 25 in the 5-6-5 group at 64, which gives 89.
    const Case cases[] = {
        {true, true, false, false, true, kFormatCodeRgb565, 89},
        {false, false, true, true, false, kFormatCodeRgb555, 102},
        {false, false, true, true, true, kFormatCodeRgb555, 103},
        {true, false, false, false, false, kFormatCodeArgb8888, 16},
        {true, false, false, false, false, kFormatCodeRgb888, 48},
        {true, true, true, true, true, kFormatCodeRgb888, 63},
        {false, false, false, false, false, kFormatCodeArgb8888, 0},
        {true, true, true, true, true, 0, -1},
        {true, true, true, true, true, 0x8889, -1},
    };
    const TriFixedVertex vertices[3] = {};
    const TriSpanColor color;
    const TriTextureInfo texture;
    for (const Case& k : cases) {
        DrawTableScope scope;
        // Only the expected slot gets the counter. A wrong index would meet an empty entry and
        // leave the count at 0, so a count of 1 proves the index itself.
        gTriangleDrawTable.fill(nullptr);
        if (k.entry >= 0) {
            gTriangleDrawTable[static_cast<std::size_t>(k.entry)] = &CountCall;
        }
        gCalls = 0;
        DispatchTriangleDraw(k.textured, k.blend, k.vertexColor, k.tint, vertices, nullptr, 0, &texture, &color,
                             k.format, k.bilinear);
        EXPECT_EQ(gCalls, k.entry >= 0 ? 1 : 0) << k.entry;
        // With every entry filled, an unknown code still draws nothing.
        gTriangleDrawTable.fill(&CountCall);
        gCalls = 0;
        DispatchTriangleDraw(k.textured, k.blend, k.vertexColor, k.tint, vertices, nullptr, 0, &texture, &color,
                             k.format, k.bilinear);
        EXPECT_EQ(gCalls, k.entry >= 0 ? 1 : 0) << k.entry;
    }
}

TEST(TriangleDrawTable, NothingIsDrawnBeforeTheTableIsFilled)
{
    DrawTableScope scope;
    gTriangleDrawTable.fill(nullptr);
    raster_test::Canvas32 canvas(8, 8, 0x12345678u);
    const TriVertex strip[4] = {{0, 0, 0, 0, 0xFFFFFFFFu}, {8, 0, 1, 0, 0xFFFFFFFFu}, {0, 8, 0, 1, 0xFFFFFFFFu},
                                {8, 8, 1, 1, 0xFFFFFFFFu}};
    // Takes both untextured paths, the plain fill and the vertex-coloured one, over the same
    // canvas; a write by either would show in the check below.
    for (bool vertexColors : {false, true}) {
        RasterizeTriangleStrip(strip, 4, nullptr, TriSpanColor{}, 0, RasterClip{0, 0, 8, 8},
                               RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeArgb8888}, false,
                               vertexColors);
    }
    for (uint32_t pixel : canvas.pixels) {
        ASSERT_EQ(pixel, 0x12345678u);
    }
}

}  // namespace
}  // namespace Lumo
