// The renderer's drawing operations: the exact vertex streams on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "framework/raster/TriVertex.h"
#include "tests/framework/display/renderer_test_support.h"

// Named, so that its using-directive stays here when test files are built together.
namespace renderer_drawing_test {

using namespace Lumo;
using displaytest::RendererRig;
using platform::DeviceVertex;

namespace {

// Opens the frame before a test draws, so that a test can compare whole traces. A test derives its
// state from here and must not call Start or BeginFrameDraw again to get a usable renderer.
struct DrawRig : RendererRig {
    DrawRig()
    {
        EXPECT_EQ(Start(), kDisplayOk);
        EXPECT_TRUE(renderer->BeginFrameDraw());
        // BeginFrameDraw has just sent the frame-start states. Left in the record, they would
        // break the exact trace and the fixed call index in the FillRect test, and would satisfy
        // the later searches for a filter or clamp state before the tested blit had sent anything.
        record->calls.clear();
    }
    // Returns a copy, so a test may clear the record afterwards and go on using the draws it took
    // before.
    std::vector<testsupport::DeviceCall> Draws() const { return record->Named("draw"); }
};

// x, y, u, v of a vertex.
std::vector<float> Pos(const DeviceVertex& v) { return {v.x, v.y, v.u, v.v}; }

// Compares a draw with rows of x, y, u, v. A row needs all four values, since the inner loop reads
// four without looking at the row's length.
void ExpectVertices(const testsupport::DeviceCall& draw, const std::vector<std::vector<float>>& expected)
{
    // Guards the indexing below. An ASSERT leaves just this helper, so after a wrong vertex count
    // the calling test still runs on.
    ASSERT_EQ(draw.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::vector<float> got = Pos(draw.vertices[i]);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(got[k], expected[i][k]) << "vertex " << i << " component " << k;
        // Positions go to the device already in screen space, which is why depth stays 0 and rhw
        // stays 1 for whatever shape was drawn.
        EXPECT_EQ(draw.vertices[i].z, 0.0f);
        EXPECT_EQ(draw.vertices[i].rhw, 1.0f);
        EXPECT_EQ(draw.vertices[i].specular, 0u);
    }
}

// Primitive kinds as they appear in the first argument of a recorded draw. The second argument is
// the primitive count, not the vertex count: two triangles for a four-vertex strip, one line for
// two points.
constexpr std::uint32_t kStrip = static_cast<std::uint32_t>(platform::Primitive::TriangleStrip);
constexpr std::uint32_t kFan = static_cast<std::uint32_t>(platform::Primitive::TriangleFan);
constexpr std::uint32_t kList = static_cast<std::uint32_t>(platform::Primitive::TriangleList);
constexpr std::uint32_t kLine = static_cast<std::uint32_t>(platform::Primitive::LineStrip);

}  // namespace

TEST(RendererDrawing, FillRectCoversExactlyItsPixels)
{
    DrawRig r;
    // Edges are moved by half a pixel so that they run between pixel centres: left is 10 - 0.5 =
    // 9.5 and right is 10 + 5 - 0.5 = 14.5, which covers columns 10 to 14.
    ASSERT_TRUE(r.renderer->FillRect(Rect(10, 20, 5, 5), Color(1, 2, 3, 4), kDrawModeAdditive));
    EXPECT_EQ(r.record->Trace(), (std::vector<std::string>{"render_state 19 5", "render_state 20 2", "set_texture 0",
                                                           "vertex_format 452", "draw 5 2 32"}));
    const auto draws = r.Draws();
    ExpectVertices(draws[0], {{9.5f, 19.5f, 0, 0}, {14.5f, 19.5f, 0, 0}, {9.5f, 24.5f, 0, 0}, {14.5f, 24.5f, 0, 0}});
    // The colour is packed with alpha in the top byte, so red 1, green 2, blue 3, alpha 4 becomes
    // 0x04010203.
    for (const DeviceVertex& v : draws[0].vertices)
        EXPECT_EQ(v.diffuse, 0x04010203u);
    // Index 2 is the set_texture call in the trace above. A fill has to unset the texture, or one
    // left from an earlier blit would still apply.
    EXPECT_EQ(r.record->calls[2].texture, 0);
}

TEST(RendererDrawing, LineAndPolygons)
{
    DrawRig r;
    // Lines and polygons keep their coordinates as given, without the half-pixel shift of rects
    // and blits: 1.25 arrives as 1.25.
    ASSERT_TRUE(r.renderer->DrawLine(1.25, 2, 30, 40.5, Color(255, 0, 0), 0));
    const Point triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    // Two points enclose no area, so the call is refused. It also sends no draw, which the count
    // of three below confirms.
    EXPECT_FALSE(r.renderer->FillConvexPolygon(triangle, 2, nullptr, Color(), 0, 0, 0));
    ASSERT_TRUE(r.renderer->FillConvexPolygon(triangle, 3, nullptr, Color(), 0, 5, 7));
    // The clip is in screen coordinates and applies after the offset (5, 7). The moved slanted
    // edge is x + y = 22 and passes exactly through the clip's corner (10, 12), so four corners
    // remain instead of five.
    const Rect clip(0, 0, 10, 12);
    ASSERT_TRUE(r.renderer->FillConvexPolygon(triangle, 3, &clip, Color(), 0, 5, 7));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args, (std::vector<std::uint32_t>{kLine, 1, 32}));
    ExpectVertices(draws[0], {{1.25f, 2, 0, 0}, {30, 40.5f, 0, 0}});
    EXPECT_EQ(draws[1].args, (std::vector<std::uint32_t>{kFan, 1, 32}));
    ExpectVertices(draws[1], {{5, 7, 0, 0}, {15, 7, 0, 0}, {5, 17, 0, 0}});
    // Clipped to x < 10 and y < 12: the square left of and above the cut, two fan triangles.
    EXPECT_EQ(draws[2].args, (std::vector<std::uint32_t>{kFan, 2, 32}));
    // The order matters as well as the points: a fan shares its first vertex between its
    // triangles, here (5, 7), (10, 7) and (10, 7), (10, 12), both with (5, 12).
    ExpectVertices(draws[2], {{5, 12, 0, 0}, {5, 7, 0, 0}, {10, 7, 0, 0}, {10, 12, 0, 0}});
    // A position that is not a number is refused before anything reaches the device, so the number
    // of draws stays at three.
    EXPECT_FALSE(r.renderer->DrawLine(std::nan(""), 0, 1, 1, Color(), 0));
    EXPECT_EQ(r.Draws().size(), 3u);
}

TEST(RendererDrawing, PlainBlitDrawsOneQuadPerPiece)
{
    DrawRig r;
    // Wider than one piece. 256 columns go into the first piece, and the other 44 need a piece of
    // 64, the next power of two; the 200 rows sit in pieces 256 high.
    DDImage* image = r.Filled(300, 200, 0xFF336699);
    ASSERT_TRUE(r.renderer->BlitPlain(image, 0, 0, Rect(0, 0, 300, 200), Color(), 0, false));
    const TexturePieces* p = image->GetTextureData();
    ASSERT_EQ(p->pieces.size(), 2u);
    EXPECT_EQ(p->pieces[0].width, 256);
    EXPECT_EQ(p->pieces[0].height, 256);
    EXPECT_EQ(p->pieces[1].width, 64);
    auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Texture positions count in piece units. The first piece is used to its full width, so u ends
    // at 1, but just 200 of its 256 rows hold image, so v ends at 200 / 256.
    ExpectVertices(draws[0], {{-0.5f, -0.5f, 0, 0},
                              {255.5f, -0.5f, 1, 0},
                              {-0.5f, 199.5f, 0, 200 / 256.0f},
                              {255.5f, 199.5f, 1, 200 / 256.0f}});
    // Starts at the very x where the first quad ends, 255.5, so the seam has neither a gap nor a
    // doubled column. 300 - 256 = 44 columns give u = 44 / 64.
    ExpectVertices(draws[1], {{255.5f, -0.5f, 0, 0},
                              {299.5f, -0.5f, 44 / 64.0f, 0},
                              {255.5f, 199.5f, 0, 200 / 256.0f},
                              {299.5f, 199.5f, 44 / 64.0f, 200 / 256.0f}});
    // Each quad is drawn with its own piece.
    std::vector<int> textures;
    // Calls with texture 0 bind nothing and are skipped, which leaves the pieces in drawing order.
    for (const auto& call : r.record->Named("set_texture"))
        if (call.texture != 0)
            textures.push_back(call.texture);
    EXPECT_EQ(textures, (std::vector<int>{testsupport::TextureId(p->pieces[0].texture.get()),
                                          testsupport::TextureId(p->pieces[1].texture.get())}));

    // A source rect from x 250: six pixels from the first piece, the rest from the second.
    r.record->calls.clear();
    ASSERT_TRUE(r.renderer->BlitPlain(image, 10, 20, Rect(250, 0, 50, 100), Color(), 0, false));
    draws = r.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The first piece gives columns 250 to 255, so the quad ends at 10 + 6 - 0.5 = 15.5. The
    // second continues there with its 44 columns and ends at 59.5.
    ExpectVertices(draws[0], {{9.5f, 19.5f, 250 / 256.0f, 0},
                              {15.5f, 19.5f, 1, 0},
                              {9.5f, 119.5f, 250 / 256.0f, 100 / 256.0f},
                              {15.5f, 119.5f, 1, 100 / 256.0f}});
    ExpectVertices(draws[1], {{15.5f, 19.5f, 0, 0},
                              {59.5f, 19.5f, 44 / 64.0f, 0},
                              {15.5f, 119.5f, 0, 100 / 256.0f},
                              {59.5f, 119.5f, 44 / 64.0f, 100 / 256.0f}});
}

TEST(RendererDrawing, SourceRectIsCutToTheImage)
{
    DrawRig r;
    DDImage* image = r.Filled(8, 8, 0xFFFFFFFF);
    // Pixels outside the image are not read: the part inside is drawn at its own place.
    ASSERT_TRUE(r.renderer->BlitPlain(image, 10, 10, Rect(-2, 4, 20, 10), Color(), 0, false));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The rect spans x -2 to 18 and y 4 to 14, and is cut to x 0 to 8 and y 4 to 8. Losing two
    // columns on the left moves the destination from 10 to 12, less the half pixel 11.5. Nothing
    // is lost at the top, so y still starts at 9.5.
    ExpectVertices(draws[0], {{11.5f, 9.5f, 0, 4 / 8.0f},
                              {19.5f, 9.5f, 1, 4 / 8.0f},
                              {11.5f, 13.5f, 0, 1},
                              {19.5f, 13.5f, 1, 1}});
    // Column 8 is one past the last. An empty cut counts as success, not as a failed blit.
    EXPECT_TRUE(r.renderer->BlitPlain(image, 0, 0, Rect(8, 0, 4, 4), Color(), 0, false));
    EXPECT_EQ(r.Draws().size(), 1u) << "a rect beside the image draws nothing";
}

TEST(RendererDrawing, FlippedBlitMirrorsThroughTheMatrix)
{
    DrawRig r;
    DDImage* image = r.Filled(10, 4, 0xFFFFFFFF);
    ASSERT_TRUE(r.renderer->BlitFlipped(image, 100, 0, Rect(0, 0, 10, 4), Color(), 0, false));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Two triangles from four vertices as in BlitPlain, but matrix blits go down the left side
    // first, while BlitPlain goes along the top. Expected lists of the two cannot be swapped.
    EXPECT_EQ(draws[0].args, (std::vector<std::uint32_t>{kStrip, 2, 32}));
    // Corners top-left, bottom-left, top-right, bottom-right of the source; source x 0 lands
    // on 110 and x 10 on 100, each less the half pixel.
    ExpectVertices(draws[0], {{109.5f, -0.5f, 0, 0},
                              {109.5f, 3.5f, 0, 4 / 4.0f},
                              {99.5f, -0.5f, 10 / 16.0f, 0},
                              {99.5f, 3.5f, 10 / 16.0f, 1}});
    // Matrix blits clamp texture positions.
    const auto trace = r.record->Trace();
    // The frame start sends this same state too, so finding it means something just because
    // DrawRig emptied the record first.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "stage_state 0 13 3"), trace.end());
}

TEST(RendererDrawing, ScaledAndCentredMatrixBlits)
{
    DrawRig r;
    DDImage* image = r.Filled(8, 8, 0xFFFFFFFF);
    // The 8 x 8 source is stretched to 16 x 32, doubled across and four times as high: x runs from
    // 9.5 to 9.5 + 16 = 25.5, y from 9.5 to 9.5 + 32 = 41.5.
    ASSERT_TRUE(r.renderer->BlitScaled(image, Rect(10, 10, 16, 32), Rect(0, 0, 8, 8), Rect(0, 0, 64, 48), Color(), 0,
                                       false, false));
    // A default Matrix3 leaves positions as they are, so the result below shows the centring
    // alone: half of 8 is 4, and 20 - 4 = 16 to 20 + 4 = 24.
    Matrix3 identity;
    ASSERT_TRUE(
        r.renderer->BlitThroughMatrix(image, Rect(0, 0, 64, 48), Color(), 0, Rect(0, 0, 8, 8), identity, false, 20, 20, true));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 2u);
    ExpectVertices(draws[0], {{9.5f, 9.5f, 0, 0}, {9.5f, 41.5f, 0, 1}, {25.5f, 9.5f, 1, 0}, {25.5f, 41.5f, 1, 1}});
    // Centred: the rect's centre on (x, y), no half-pixel shift.
    ExpectVertices(draws[1], {{16, 16, 0, 0}, {16, 24, 0, 1}, {24, 16, 1, 0}, {24, 24, 1, 1}});
}

TEST(RendererDrawing, ClippedFloatAndMirroredScaledBlits)
{
    DrawRig r;
    DDImage* image = r.Filled(8, 4, 0xFFFFFFFF);
    // Inside the clip: one filtered strip at the float position less the half pixel.
    ASSERT_TRUE(r.renderer->BlitClippedFloat(image, 2.25f, 3.5f, Rect(0, 0, 8, 4), Rect(0, 0, 64, 48), Color(), 0));
    // Across the clip's right edge: a fan cut at x = 6.
    ASSERT_TRUE(r.renderer->BlitClippedFloat(image, 2.25f, 3.5f, Rect(0, 0, 8, 4), Rect(0, 0, 6, 48), Color(), 0));
    // Mirrored and doubled: source x 0 lands on the destination's right edge.
    ASSERT_TRUE(r.renderer->BlitScaled(image, Rect(10, 10, 16, 8), Rect(0, 0, 8, 4), Rect(0, 0, 64, 48), Color(), 0,
                                       true, true));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args[0], kStrip);
    // Fractions survive: 2.25 - 0.5 = 1.75 and 1.75 + 8 = 9.75 across, 3.5 - 0.5 = 3 and 3 + 4 = 7
    // down.
    ExpectVertices(draws[0], {{1.75f, 3, 0, 0}, {1.75f, 7, 0, 1}, {9.75f, 3, 1, 0}, {9.75f, 7, 1, 1}});
    // The same quad reaches x 9.75, past the clip's edge at 6. Cutting can change the number of
    // corners, so the result goes out as a fan instead of a strip.
    EXPECT_EQ(draws[1].args[0], kFan);
    float right = 0;
    for (const DeviceVertex& v : draws[1].vertices)
        right = std::max(right, v.x);
    // Equality checks both directions: a larger x would draw outside the clip, a smaller one would
    // lose visible columns.
    EXPECT_FLOAT_EQ(right, 6.0f);
    // Mirroring swaps the x positions and leaves u alone: u 0 sits at 10 + 16 - 0.5 = 25.5 and u 1
    // at 9.5.
    ExpectVertices(draws[2], {{25.5f, 9.5f, 0, 0}, {25.5f, 17.5f, 0, 1}, {9.5f, 9.5f, 1, 0}, {9.5f, 17.5f, 1, 1}});
    // Clipped float blits filter; a fast scaled one does not.
    const auto trace = r.record->Trace();
    // Filter states are sent when the filter changes. The frame starts with point filtering, so
    // the first linear entry comes from the float blits and the first point entry from the scaled
    // one after them.
    const auto linear = std::find(trace.begin(), trace.end(), "stage_state 0 17 2");
    const auto point = std::find(trace.begin(), trace.end(), "stage_state 0 17 1");
    // Both must be found before their order is compared, because a missing entry yields end(),
    // which would pass as the later one.
    EXPECT_NE(linear, trace.end());
    EXPECT_NE(point, trace.end());
    EXPECT_LT(linear - trace.begin(), point - trace.begin());
}

TEST(RendererDrawing, TurnedBlitIsAStripInsideTheClipAndAClippedFanAcrossIt)
{
    DrawRig r;
    DDImage* image = r.Filled(8, 8, 0xFFFFFFFF);
    // At 20 the turned image stays well inside the clip. At 60 its 8 columns straddle the edge at
    // x 64, so the second call takes the cutting path.
    ASSERT_TRUE(r.renderer->BlitTurned(image, 20, 20, Rect(0, 0, 64, 48), Color(), 0, 0.3, 4, 4, Rect(0, 0, 8, 8)));
    ASSERT_TRUE(r.renderer->BlitTurned(image, 60, 20, Rect(0, 0, 64, 48), Color(), 0, 0.3, 4, 4, Rect(0, 0, 8, 8)));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], kStrip);
    EXPECT_EQ(draws[1].args[0], kFan);
    // Checks the bound instead of exact corners, since the turned corners have no round values.
    for (const DeviceVertex& v : draws[1].vertices)
        EXPECT_LE(v.x, 64.0f);
    // The turn is filtered.
    const auto trace = r.record->Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "stage_state 0 17 2"), trace.end());
}

TEST(RendererDrawing, MatrixWithoutFinitePositionsDrawsNothing)
{
    DrawRig r;
    DDImage* image = r.Filled(8, 8, 0xFFFFFFFF);
    Matrix3 broken;
    // Both kinds of non-finite value are tried because they behave differently: comparisons with
    // NaN are false, while infinity still compares as larger than any finite number.
    broken[0] = std::numeric_limits<float>::quiet_NaN();
    // The single quad cannot be drawn, so the call reports false. DrawTrianglesTex differs: it
    // drops the bad triangles and reports true.
    EXPECT_FALSE(
        r.renderer->BlitThroughMatrix(image, Rect(0, 0, 64, 48), Color(), 0, Rect(0, 0, 8, 8), broken, false, 0, 0, false));
    broken[0] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(
        r.renderer->BlitThroughMatrix(image, Rect(0, 0, 64, 48), Color(), 0, Rect(0, 0, 8, 8), broken, false, 0, 0, false));
    EXPECT_TRUE(r.Draws().empty());
}

TEST(RendererDrawing, TrianglesOnOneTextureAreBatchedByHundreds)
{
    DrawRig r;
    DDImage* image = r.Filled(32, 32, 0xFFFFFFFF);
    // A vector cannot hold the plain arrays of three that DrawTrianglesTex takes, hence
    // std::array. 250 triangles make two full batches and a remainder: 100, 100 and 50.
    std::vector<std::array<TriVertex, 3>> storage(250);
    for (auto& t : storage)
        t = {TriVertex{0, 0, 0, 0, 0}, TriVertex{10, 0, 1, 0, 0xFF00FF00}, TriVertex{0, 10, 0, 1, 0}};
    const auto* triangles = reinterpret_cast<const TriVertex(*)[3]>(storage.data());
    // The texture position is scaled and then offset: u 1 becomes 1 * 2 + 0.5 = 2.5, while v, with
    // scale 1 and offset 0, is unchanged. Screen positions move by (5, 6).
    ASSERT_TRUE(r.renderer->DrawTrianglesTex(triangles, 250, Color(255, 0, 0), 0, image, 5, 6, false, 0.5f, 0, 2, 1));
    const auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args, (std::vector<std::uint32_t>{kList, 100, 32}));
    EXPECT_EQ(draws[1].args[1], 100u);
    EXPECT_EQ(draws[2].args[1], 50u);
    // Offset positions, the vertex colour or the call's, texture positions in piece units
    // (one 32-pixel piece: the whole image is 0 to 1).
    testsupport::DeviceCall first = draws[0];
    // The batch holds 300 vertices. Cutting a copy down to three lets one triangle be compared,
    // and leaves draws[0] whole for the colour checks.
    first.vertices.resize(3);
    ExpectVertices(first, {{5, 6, 0.5f, 0}, {15, 6, 2.5f, 0}, {5, 16, 0.5f, 1}});
    // A vertex colour of 0 stands for the call's colour, here opaque red; any other value, like
    // the green of the second vertex, is used as it is.
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFFFF0000u);
    EXPECT_EQ(draws[0].vertices[1].diffuse, 0xFF00FF00u);
    const auto trace = r.record->Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "stage_state 0 13 1"), trace.end()) << "one texture wraps";
}

TEST(RendererDrawing, TrianglesOfASplitImageAreCutAtPieceBorders)
{
    DrawRig r;
    DDImage* image = r.Filled(100, 70, 0xFFFFFFFF);
    image->Set3DFlags(8 | 2);  // 64 x 64 pieces: two columns, two rows
    // In image pixels the first triangle spans u 0.1 * 100 = 10 to 30, inside the first 64
    // columns. The second spans 50 to 80 and crosses the border at 64. Both use rows 7 to 21, so
    // the lower pieces stay unused.
    const TriVertex triangles[2][3] = {
        {{0, 0, 0.1f, 0.1f, 0}, {10, 0, 0.3f, 0.1f, 0}, {0, 10, 0.1f, 0.3f, 0}},
        {{0, 0, 0.5f, 0.1f, 0}, {10, 0, 0.8f, 0.1f, 0}, {0, 10, 0.5f, 0.3f, 0}},
    };
    ASSERT_TRUE(r.renderer->DrawTrianglesTex(&triangles[0], 1, Color(), 0, image, 0, 0, false, 0, 0, 1, 1));
    const TexturePieces* p = image->GetTextureData();
    ASSERT_EQ(p->pieces.size(), 4u);
    auto draws = r.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Image positions from 0 to 1 become piece units by the factor image size over piece size: u
    // 0.1 * 100 / 64 = 0.15625 is pixel 10 of a 64-pixel piece.
    const float maxU = 100 / 64.0f;
    const float maxV = 70 / 64.0f;
    ExpectVertices(draws[0], {{0, 0, 0.1f * maxU, 0.1f * maxV}, {10, 0, 0.3f * maxU, 0.1f * maxV},
                              {0, 10, 0.1f * maxU, 0.3f * maxV}});
    r.record->calls.clear();
    ASSERT_TRUE(r.renderer->DrawTrianglesTex(&triangles[1], 1, Color(), 0, image, 0, 0, false, 0, 0, 1, 1));
    draws = r.Draws();
    ASSERT_EQ(draws.size(), 2u) << "one polygon per piece it crosses";
    const auto textures = r.record->Named("set_texture");
    // Pieces are stored row by row, so the right-hand neighbour of piece 0 is piece 1.
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].texture, testsupport::TextureId(p->pieces[0].texture.get()));
    EXPECT_EQ(textures[1].texture, testsupport::TextureId(p->pieces[1].texture.get()));
    for (const auto& draw : draws) {
        // A triangle cut at a border may leave a four-cornered part. It goes out as whole
        // triangles, so the vertex count remains a multiple of three.
        EXPECT_EQ(draw.vertices.size() % 3, 0u);
        for (const DeviceVertex& v : draw.vertices) {
            // Each part is measured in its own piece. A u outside 0 to 1 would read past that
            // piece instead of from its neighbour.
            EXPECT_GE(v.u, 0.0f);
            EXPECT_LE(v.u, 1.0f);
        }
    }
    // The cut runs where the image's u crosses the first piece's width: screen x of the
    // border is the same in both pieces.
    float borderLeft = 0, borderRight = 100;
    // The border is u = 0.64 of the image, at x = 10 * (0.64 - 0.5) / 0.3, about 4.67. The start
    // values 0 and 100 differ on purpose: if no vertex lay on the border, the final comparison
    // would fail.
    for (const DeviceVertex& v : draws[0].vertices)
        if (v.u == 1.0f)
            borderLeft = v.x;
    for (const DeviceVertex& v : draws[1].vertices)
        if (v.u == 0.0f)
            borderRight = std::min(borderRight, v.x);
    EXPECT_FLOAT_EQ(borderLeft, borderRight);
}

TEST(RendererDrawing, TrianglesWithoutFiniteCoordinatesAreLeftOut)
{
    DrawRig r;
    DDImage* split = r.Filled(100, 70, 0xFFFFFFFF);
    split->Set3DFlags(8 | 2);
    DDImage* single = r.Filled(32, 32, 0xFFFFFFFF);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One triangle with a bad texture position, one with a bad screen position, and one good one.
    // The good one spans pixels 10 to 20 across, inside the first piece, so it gives a single draw
    // on the split image too.
    const TriVertex triangles[3][3] = {
        {{0, 0, nan, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0}},
        {{0, 0, 0, 0, 0}, {inf, 0, 1, 0, 0}, {0, 10, 0, 1, 0}},
        {{0, 0, 0.1f, 0.1f, 0}, {10, 0, 0.2f, 0.1f, 0}, {0, 10, 0.1f, 0.2f, 0}},
    };
    // Both images are needed, because split images are cut at their pieces while single ones are
    // batched, and bad triangles must be dropped either way.
    for (DDImage* image : {split, single}) {
        r.record->calls.clear();
        ASSERT_TRUE(r.renderer->DrawTrianglesTex(triangles, 3, Color(), 0, image, 0, 0, false, 0, 0, 1, 1));
        const auto draws = r.Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].vertices.size(), 3u);
    }
    r.record->calls.clear();
    EXPECT_TRUE(r.renderer->DrawTrianglesTex(triangles, 1, Color(), 0, single, 0, 0, false, 0, 0, inf, 1));
    EXPECT_TRUE(r.Draws().empty());
}

}  // namespace renderer_drawing_test
