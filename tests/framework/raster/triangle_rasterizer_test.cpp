/*
 * Checks how RasterizeTriangleStrip turns a strip into calls of the draw table, mostly by
 * recording those calls instead of looking at pixels. A RecordingTable puts a RecordDraw instance
 * into each of the 128 slots, RunDraw hands a Draw description to the rasterizer, and the tests
 * read the resulting calls from gRecorded. The table has to be swapped before RunDraw, and the log
 * is global: building a RecordingTable empties it, while a second draw under the same table adds
 * to what is there. Only the last test uses a DrawTableScope instead and compares the pixels of a
 * canvas.
 */
#include "framework/raster/TriangleRasterizer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "framework/raster/TriangleClipper.h"
#include "framework/raster/TriangleDrawTable.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::Canvas32;

// Every call the entry makes into the variant table, with the entry index.
struct Recorded {
    int entry = 0;
    // Vertices, texture and colour are held by value, so a record stays readable after the arrays
    // and structs the rasterizer passed by pointer are gone.
    std::array<TriFixedVertex, 3> vertices{};
    void* destination = nullptr;
    int32_t pitch = 0;
    TriTextureInfo texture{};
    TriSpanColor color{};
};

std::vector<Recorded> gRecorded;

// A table slot is a plain function pointer with no room for context, so the index is a template
// argument: each slot gets its own instance, which knows the entry it stands for.
template <int kEntry>
void RecordDraw(const TriFixedVertex* v, void* destination, int32_t pitch, const TriTextureInfo* texture,
                const TriSpanColor* color)
{
    // A null texture is recorded as a zeroed TriTextureInfo, so untextured draws can be logged
    // through the same path; the colour pointer is read unconditionally and must not be null.
    gRecorded.push_back(Recorded{kEntry, {v[0], v[1], v[2]}, destination, pitch,
                                 texture != nullptr ? *texture : TriTextureInfo{}, *color});
}

// Replaces every table entry by a recorder for the test's lifetime.
class RecordingTable {
public:
    // The copy is taken in the initializer list, before the body overwrites the slots; taken later
    // it would save the recorders themselves.
    RecordingTable() : saved_(gTriangleDrawTable)
    {
        // The fold expands to 128 assignments, one for each index from 0 to 127, because kEntries
        // must be a compile-time constant to select a RecordDraw instance.
        [&]<int... kEntries>(std::integer_sequence<int, kEntries...>) {
            ((gTriangleDrawTable[kEntries] = &RecordDraw<kEntries>), ...);
        }(std::make_integer_sequence<int, 128>{});
        // Drops calls left by an earlier test or loop pass, so a table built inside a loop starts
        // each case with an empty log.
        gRecorded.clear();
    }
    // Puts the saved entries back even when an ASSERT leaves the test early, so later tests don't
    // run against the recorders.
    ~RecordingTable() { gTriangleDrawTable = saved_; }

private:
    std::array<TriangleDrawFn, 128> saved_;
};

using raster_test::V;

using raster_test::kWhite;

// The defaults describe a plain draw that reaches the table: no texture, draw mode 0, ARGB and a
// 64 x 64 clip. A test sets only the fields it is about.
struct Draw {
    std::vector<TriVertex> vertices;
    const RasterTexture* texture = nullptr;
    TriSpanColor color = kWhite;
    int drawMode = 0;
    RasterClip clip{0, 0, 64, 64};
    int format = kFormatCodeArgb8888;
    bool bilinear = false;
    bool vertexColors = false;
};

void RunDraw(const Draw& d)
{
    // Gives the rasterizer a valid destination of the default clip's size. The recorders never
    // write to it, which is why some tests may use a clip that reaches beyond 64 x 64.
    static std::vector<uint32_t> sink(64 * 64);
    RasterizeTriangleStrip(d.vertices.data(), static_cast<int32_t>(d.vertices.size()), d.texture, d.color, d.drawMode,
                           d.clip, RasterTarget{sink.data(), 64 * 4, d.format}, d.bilinear, d.vertexColors);
}

// The whole-pixel x of each recorded triangle's three records, to tell them apart.
std::vector<std::array<int, 3>> RecordedXs()
{
    std::vector<std::array<int, 3>> out;
    // The shift drops the 16 fraction bits and rounds down, so the tests that compare these values
    // give their vertices distinct, non-negative whole x positions.
    for (const Recorded& r : gRecorded) {
        out.push_back({r.vertices[0].x >> 16, r.vertices[1].x >> 16, r.vertices[2].x >> 16});
    }
    return out;
}

TEST(TriangleRasterizer, StripAlternatesTheOrderOfOddTriangles)
{
    RecordingTable table;
    // A, B, C, D, E told apart by their x.
    RunDraw(Draw{{V(1, 1), V(2, 20), V(3, 2), V(4, 21), V(5, 3)}});
    // Triangle i takes vertices i, i + 1 and i + 2, and an odd i swaps the last two: triangle 1 is
    // 2, 4, 3 instead of 2, 3, 4. This keeps the winding the same along the strip.
    const std::vector<std::array<int, 3>> expected{{1, 2, 3}, {2, 4, 3}, {3, 4, 5}};
    EXPECT_EQ(RecordedXs(), expected);

    // Without this the three records above would still be in the log. Two vertices are too few for
    // a triangle, so nothing may be added.
    gRecorded.clear();
    RunDraw(Draw{{V(1, 1), V(2, 20)}});
    EXPECT_TRUE(gRecorded.empty());
}

TEST(TriangleRasterizer, OnlyTheNormalDrawModeDraws)
{
    RecordingTable table;
    const uint32_t texel = 0xFFFFFFFFu;
    const RasterTexture texture{&texel, 1, 1, false, false};
    for (int mode : {1, 2, -1}) {
        Draw d{{V(1, 1), V(30, 2), V(3, 30)}};
        d.texture = &texture;
        d.drawMode = mode;
        RunDraw(d);
    }
    EXPECT_TRUE(gRecorded.empty());
}

TEST(TriangleRasterizer, ClipRectangleBoundsAreTheLastPixels)
{
    RecordingTable table;
    // The triangle covers the whole clip, so the extremes of the recorded vertices are the clip
    // bounds themselves.
    Draw d{{V(-50, -50), V(400, -50), V(-50, 400)}};
    d.clip = RasterClip{0, 0, 100, 50};
    RunDraw(d);
    ASSERT_FALSE(gRecorded.empty());
    int32_t maxX = INT32_MIN, maxY = INT32_MIN, minX = INT32_MAX, minY = INT32_MAX;
    for (const Recorded& r : gRecorded) {
        for (const TriFixedVertex& v : r.vertices) {
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
        }
    }
    // The crossings are interpolated, so they may miss a bound by a rounding step.
    EXPECT_NEAR(minX, 0, 4);
    EXPECT_NEAR(minY, 0, 4);
    // The clip ends at 100 and 50, but the clipper's bounds are inclusive, so the polygon stops at
    // the last pixels, 99 and 49. The tolerance of 4 is in units of 1/65536 pixel.
    EXPECT_NEAR(maxX, 99 << 16, 4);
    EXPECT_NEAR(maxY, 49 << 16, 4);
}

TEST(TriangleRasterizer, FixedPointConversionTruncatesTowardZero)
{
    RecordingTable table;
    std::vector<uint32_t> texels(64 * 8, 0xFF000000u);
    const RasterTexture texture{texels.data(), 64, 8, false, false};
    Draw d{{V(10.75f, 3.5f, 0.5f, 0.25f, 0x80FF4020u), V(-0.3f, 20, 0, 1, 0), V(20, 20, 1.0f, 0.5f, 0xFFFFFFFFu)}};
    d.texture = &texture;
    // Starts below zero so that the vertex at x = -0.3 lies inside and is converted as given; a
    // clip from 0 would replace it by crossings and give more than one triangle.
    d.clip = RasterClip{-5, -5, 60, 60};
    d.vertexColors = true;
    RunDraw(d);
    ASSERT_EQ(gRecorded.size(), 1u);
    const Recorded& r = gRecorded[0];
    EXPECT_EQ(r.vertices[0].x, 0xAC000);  // 10.75
    EXPECT_EQ(r.vertices[0].y, 0x38000);
    // -0.3 x 65536 is -19660.8; cutting the fraction gives -19660, or -0x4CCC, where rounding down
    // would give -19661.
    EXPECT_EQ(r.vertices[1].x, -0x4CCC);  // -0.3, not -0x4CCD
    EXPECT_EQ(r.vertices[0].u, 0x200000);  // 0.5 of 64 texels
    EXPECT_EQ(r.vertices[0].v, 0x20000);   // 0.25 of 8 texels
    // u = 1.0 maps to 64, one past the last column: texture coordinates are scaled by the full
    // width, not by width - 1.
    EXPECT_EQ(r.vertices[2].u, 64 << 16);
    EXPECT_EQ(r.vertices[0].alpha, 128 << 16);
    EXPECT_EQ(r.vertices[0].red, 255 << 16);
    EXPECT_EQ(r.vertices[0].green, 64 << 16);
    EXPECT_EQ(r.vertices[0].blue, 32 << 16);
    EXPECT_EQ(r.vertices[1].alpha, 0);
    EXPECT_EQ(r.texture.bits, texels.data());
    EXPECT_EQ(r.texture.width, 64);
    EXPECT_EQ(r.texture.size, 64 * 8);
    EXPECT_EQ(r.pitch, 64 * 4);
}

TEST(TriangleRasterizer, OptionsAndFormatChooseTheEntry)
{
    const uint32_t texel = 0xFFFFFFFFu;
    const RasterTexture opaque{&texel, 1, 1, false, false};
    const RasterTexture translucent{&texel, 1, 1, false, true};
    const RasterTexture transparent{&texel, 1, 1, true, false};
    struct Case {
        const RasterTexture* texture;
        TriSpanColor color;
        bool bilinear;
        bool vertexColors;
        int format;
        int entry;
    };
    // The entry is a sum of bits: Bilinear 1, Tint 2, VertexColor 4, Blend 8, Textured 16, plus 32
    // per format in the order ARGB, RGB888, 565, 555. Bilinear on an opaque 565 texture is 64 + 16
    // + 8 + 1 = 89. Either texture flag adds Blend, and one channel below 255 is enough for Tint.
    const Case cases[] = {
        {nullptr, kWhite, false, false, kFormatCodeArgb8888, 0},
        {nullptr, kWhite, true, false, kFormatCodeArgb8888, 1},  // Bilinear passes without a texture
        {&opaque, kWhite, false, false, kFormatCodeArgb8888, 16},
        {&opaque, kWhite, true, false, kFormatCodeArgb8888, 25},  // Bilinear brings Blend
        {&translucent, kWhite, false, false, kFormatCodeArgb8888, 24},
        {&transparent, kWhite, false, false, kFormatCodeArgb8888, 24},
        {&opaque, {128, 255, 255, 255}, false, false, kFormatCodeArgb8888, 18},
        {&opaque, {255, 254, 255, 255}, false, false, kFormatCodeArgb8888, 18},
        {nullptr, kWhite, false, true, kFormatCodeArgb8888, 4},
        {&opaque, {1, 2, 3, 4}, true, true, kFormatCodeRgb888, 32 + 31},
        {&opaque, kWhite, true, false, kFormatCodeRgb565, 89},
        {nullptr, {0, 0, 0, 0}, false, true, kFormatCodeRgb555, 102},
        {nullptr, {0, 0, 0, 0}, true, true, kFormatCodeRgb555, 103},
    };
    for (const Case& k : cases) {
        // Built anew for each case, so the size check below counts this case's calls alone.
        RecordingTable table;
        Draw d{{V(1, 1), V(30, 2), V(3, 30)}};
        d.texture = k.texture;
        d.color = k.color;
        d.bilinear = k.bilinear;
        d.vertexColors = k.vertexColors;
        d.format = k.format;
        RunDraw(d);
        ASSERT_EQ(gRecorded.size(), 1u);
        EXPECT_EQ(gRecorded[0].entry, k.entry);
        EXPECT_EQ(gRecorded[0].color.alpha, k.color.alpha);
        EXPECT_EQ(gRecorded[0].color.blue, k.color.blue);
    }
}

TEST(TriangleRasterizer, UnknownFormatCodeDrawsNothing)
{
    // Includes a value one above 0x888 and the bare bit depths 24 and 32: a code must match
    // exactly, with no fallback to a default format.
    for (int format : {0, 0x1234, 0x888 + 1, 24, 32}) {
        RecordingTable table;
        Draw d{{V(1, 1), V(30, 2), V(3, 30)}};
        d.format = format;
        RunDraw(d);
        EXPECT_TRUE(gRecorded.empty()) << format;
    }
}

TEST(TriangleRasterizer, ClippedPolygonIsDrawnAsAFanAroundItsFirstVertex)
{
    RecordingTable table;
    // One vertex left of the clip: four vertices, two triangles.
    RunDraw(Draw{{V(-10, 20), V(30, 5), V(30, 40)}});
    ASSERT_EQ(gRecorded.size(), 2u);
    // A polygon of vertices 0 to 3 is drawn as (0, 1, 2) and (0, 2, 3), so both calls start with
    // the same vertex and the third of one is the second of the next.
    const Recorded& a = gRecorded[0];
    const Recorded& b = gRecorded[1];
    EXPECT_EQ(a.vertices[0].x, b.vertices[0].x);
    EXPECT_EQ(a.vertices[0].y, b.vertices[0].y);
    EXPECT_EQ(a.vertices[2].x, b.vertices[1].x);
    EXPECT_EQ(a.vertices[2].y, b.vertices[1].y);
}

TEST(TriangleRasterizer, SixVertexPolygonGivesFourTrianglesSharingTheFirstRecord)
{
    // A triangle with all three corners outside the clip rectangle.
    const std::vector<TriVertex> tri{V(-6, 20, 0, 0, 0xFF102030u), V(40, -8, 0, 0, 0x80FFFFFFu),
                                     V(50, 60, 0, 0, 0x40000000u)};
    {
        const TriVertex* input[3] = {&tri[0], &tri[1], &tri[2]};
        ClipVertexList out{};
        // Confirms first that this input really clips to six vertices, since the count of four
        // triangles below (6 - 2) depends on it. The inclusive bound 39 matches the clip size 40
        // used for the draw.
        ASSERT_EQ(ClipPolygonToRect(out, input, 0, 39, 0, 39), 6);
    }
    RecordingTable table;
    Draw d{tri};
    d.clip = RasterClip{0, 0, 40, 40};
    d.color = TriSpanColor{128, 200, 100, 50};
    d.vertexColors = true;
    RunDraw(d);
    ASSERT_EQ(gRecorded.size(), 4u);
    for (const Recorded& r : gRecorded) {
        // The colour is not white and vertex colours are on, so both bits are set; the low alpha
        // values alone don't bring Blend into the entry.
        EXPECT_EQ(r.entry, VertexColor | Tint);
        EXPECT_EQ(r.vertices[0].x, gRecorded[0].vertices[0].x);
        EXPECT_EQ(r.vertices[0].alpha, gRecorded[0].vertices[0].alpha);
        EXPECT_EQ(r.vertices[0].red, gRecorded[0].vertices[0].red);
    }
    // Neighbouring fan triangles must share an edge exactly, or gaps and overlaps would appear
    // between them.
    for (std::size_t i = 1; i < gRecorded.size(); ++i) {
        EXPECT_EQ(gRecorded[i].vertices[1].x, gRecorded[i - 1].vertices[2].x);
        EXPECT_EQ(gRecorded[i].vertices[1].y, gRecorded[i - 1].vertices[2].y);
    }
}

TEST(TriangleRasterizer, UnusableCoordinatesRejectOnlyTheirTriangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        TriVertex bad;
        bool textured;
    };
    // Covers NaN, infinity and values too large in either axis. The texture coordinates are tried
    // only with a texture set.
    const Case cases[] = {
        {V(nan, 5), false},  {V(5, nan), false},     {V(inf, 5), false},       {V(5, -inf), false},
        {V(1e7f, 5), false}, {V(5, -5e6f), false},   {V(5, 5, nan, 0), true},  {V(5, 5, 0, inf), true},
        {V(5, 5, 3e5f, 0), true},  // u of 300000 texel widths does not fit 16.16
    };
    std::vector<uint32_t> texels(16 * 16, 0xFFFFFFFFu);
    const RasterTexture texture{texels.data(), 16, 16, false, false};
    for (const Case& k : cases) {
        RecordingTable table;
        // Strip: (good, good, bad) is refused, (good, bad, far) too, then two good ones.
        Draw d{{V(1, 1), V(30, 2), k.bad, V(40, 40), V(2, 50), V(50, 60)}};
        d.texture = k.textured ? &texture : nullptr;
        RunDraw(d);
        // The bad vertex is third, so triangles 0, 1 and 2 contain it and only triangle 3 remains.
        // Its order is 40, 50, 2 because the swap follows the position in the strip, not the
        // number of triangles drawn.
        const std::vector<std::array<int, 3>> expected{{40, 50, 2}};
        EXPECT_EQ(RecordedXs(), expected);
    }
    // Large but sane coordinates still draw what lies inside.
    RecordingTable table;
    // Magnitudes of 4000000 don't fit 16.16 either, yet they are accepted because clipping brings
    // the vertices into range before the conversion.
    RunDraw(Draw{{V(-4000000, 10), V(30, -4000000), V(30, 30)}});
    EXPECT_FALSE(gRecorded.empty());
}

TEST(TriangleRasterizer, EmptyOrMissingTextureReadsNothing)
{
    struct Case {
        const uint32_t* bits;
        int width;
        int height;
    };
    const uint32_t texel = 0xFFFFFFFFu;
    // Each case has no readable texel: no bits, a zero side, or a negative width, where the plain
    // product -3 x 5 = -15 must not end up as the size.
    const Case cases[] = {{nullptr, 4, 4}, {&texel, 0, 4}, {&texel, 4, 0}, {&texel, -3, 5}};
    for (const Case& k : cases) {
        RecordingTable table;
        const RasterTexture texture{k.bits, k.width, k.height, false, false};
        Draw d{{V(1, 1), V(30, 2), V(3, 30)}};
        d.texture = &texture;
        RunDraw(d);
        ASSERT_EQ(gRecorded.size(), 1u);
        // The draw is not dropped: it goes to the textured entry with size 0, which leaves no
        // texel index in range.
        EXPECT_EQ(gRecorded[0].entry, Textured);
        EXPECT_EQ(gRecorded[0].texture.size, 0);
    }
}

TEST(TriangleRasterizer, DrawsThroughTheFilledTable)
{
    raster_test::DrawTableScope scope;
    Canvas32 canvas(8, 8, 0x11223344u);
    const uint32_t texel = 0xFF405060u;
    const RasterTexture texture{&texel, 1, 1, false, false};
    // As a strip, the four corners make triangles 0, 1, 2 and 1, 3, 2, which share the diagonal
    // and fill the rectangle together.
    const TriVertex quad[4] = {V(1.5f, 1.5f, 0, 0), V(4.5f, 1.5f, 1, 0), V(1.5f, 3.5f, 0, 1), V(4.5f, 3.5f, 1, 1)};
    RasterizeTriangleStrip(quad, 4, &texture, kWhite, 0, RasterClip{0, 0, 8, 8},
                           RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeArgb8888}, false, false);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A pixel is covered when its whole-number position lies inside the shape: x from 1.5
            // to 4.5 gives 2, 3 and 4, and y from 1.5 to 3.5 gives 2 and 3. The other pixels must
            // keep the canvas's starting value.
            const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 3;
            EXPECT_EQ(canvas.at(x, y), inside ? 0xFF405060u : 0x11223344u) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace Lumo
