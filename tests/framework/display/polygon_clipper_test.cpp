/*
 * Checks the polygon clipper, and the vertex list it fills, on small inputs whose results can be
 * worked out by hand. The clipper tests build up from reading one coordinate and blending two
 * vertices, through the step for a single edge, to polygons cut by one plane and then by four in
 * turn. Many expectations compare floats exactly, which works because these crossings come out
 * without rounding. The last two tests cover the list alone: its growth, clearing, copying and
 * appending.
 */
#include "framework/display/PolygonClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Lumo::ScreenVertex;
using Lumo::VertexArray;

// z, rhw and specular keep what ScreenVertex starts with, so a test that depends on them has to
// assign them afterwards.
ScreenVertex V(float x, float y, float u = 0, float v = 0, uint32_t diffuse = 0xFFFFFFFFu)
{
    ScreenVertex s;
    s.x = x;
    s.y = y;
    s.u = u;
    s.v = v;
    s.diffuse = diffuse;
    return s;
}

VertexArray ListOf(const std::vector<ScreenVertex>& vertices)
{
    VertexArray list;
    for (const ScreenVertex& v : vertices) list.push_back(v);
    return list;
}

std::vector<std::pair<float, float>> Positions(const VertexArray& list)
{
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list[i].x, list[i].y);
    return out;
}

TEST(PolygonClipper, ClipCoordinateBySelector)
{
    ScreenVertex s;
    s.x = 1;
    s.y = 2;
    s.z = 3;
    s.u = 4;
    s.v = 5;
    const float expected[] = {1, 2, 3, 4, 5};
    for (int axis = 0; axis < 5; ++axis) EXPECT_EQ(Lumo::GetClipCoordinate(s, axis), expected[axis]);
    EXPECT_EQ(Lumo::GetClipCoordinate(s, 5), 0.0f);
    EXPECT_EQ(Lumo::GetClipCoordinate(s, -1), 0.0f);
}

// Position, texture coordinates and diffuse are blended, while z, rhw and specular come from the
// first vertex. Argument order therefore matters even at 0.5: swapping p and q would give a z of
// 9.
TEST(PolygonClipper, InterpolationOfEveryAttribute)
{
    ScreenVertex p = V(0, 10, 0.25f, 1.0f, 0xFF000000u);
    p.z = 0.5f;
    p.rhw = 2.0f;
    p.specular = 0x11223344u;
    ScreenVertex q = V(8, 20, 0.75f, 0.0f, 0xFFFFFFFFu);
    q.z = 9.0f;
    q.rhw = 7.0f;
    q.specular = 0x55667788u;
    const ScreenVertex r = Lumo::InterpolateVertex(p, q, 0.5f);
    EXPECT_EQ(r.x, 4.0f);
    EXPECT_EQ(r.y, 15.0f);
    EXPECT_EQ(r.u, 0.5f);
    EXPECT_EQ(r.v, 0.5f);
    EXPECT_EQ(r.z, 0.5f);       // from p
    EXPECT_EQ(r.rhw, 2.0f);     // from p
    EXPECT_EQ(r.specular, 0x11223344u);
    EXPECT_EQ(r.diffuse, 0xFF7F7F7Fu);  // black and white at 0.5: 127, alpha stays 255

    // Channels going down truncate toward zero as well: 200 - 0.3 * 199 = 140.3.
    EXPECT_EQ(Lumo::InterpolateVertex(V(0, 0, 0, 0, 0x00C80000u), V(1, 0, 0, 0, 0x00010000u), 0.3f).diffuse,
              0x008C0000u);
    // Equal colours are taken as they are.
    EXPECT_EQ(Lumo::InterpolateVertex(V(0, 0, 0, 0, 0x80402010u), V(1, 0, 0, 0, 0x80402010u), 0.7f).diffuse,
              0x80402010u);
}

// An edge step leaves out the previous vertex even when it is inside, since the step that ended
// there has already added it. In the row from 0 to -1 the start lies on a minimum plane and counts
// as inside, so the edge leaves and its crossing at 0 repeats that vertex.
TEST(PolygonClipper, EdgeStepTable)
{
    struct Case {
        bool minimum;
        float previous, current;
        std::vector<float> appended;  // x of what is appended
    };
    const Case cases[] = {
        {true, 2, 3, {3}},          // inside, inside
        {true, 2, -2, {0}},         // leaving: the crossing only
        {true, -2, 2, {0, 2}},      // entering: the crossing, then the vertex
        {true, -2, -3, {}},         // outside, outside
        {true, 2, 0, {0}},          // on a minimum plane counts as inside
        {true, 0, -1, {0}},
        {false, -2, -3, {-3}},
        {false, -2, 2, {0}},
        {false, 2, -2, {0, -2}},
        {false, -2, 0, {0}},        // on a maximum plane counts as outside: only the crossing
        {false, 0, 5, {}},
    };
    for (const Case& k : cases) {
        VertexArray out;
        const ScreenVertex a = V(k.previous, 1), b = V(k.current, 1);
        if (k.minimum) {
            Lumo::ClipEdgeMin(Lumo::kClipAxisX, 0.0f, a, b, out);
        } else {
            Lumo::ClipEdgeMax(Lumo::kClipAxisX, 0.0f, a, b, out);
        }
        // Stops the test on a wrong count, so the loop below cannot index past the end of
        // k.appended.
        ASSERT_EQ(out.count(), static_cast<int>(k.appended.size())) << k.previous << " -> " << k.current;
        for (int i = 0; i < out.count(); ++i) EXPECT_EQ(out[i].x, k.appended[static_cast<std::size_t>(i)]);
    }
}

TEST(PolygonClipper, SquareCutAtItsMiddleKeepsTheInsideHalf)
{
    const VertexArray square = ListOf({V(-10, -10, 0, 0, 0xFF000000u), V(10, -10, 1, 0, 0xFFFFFFFFu),
                                      V(10, 10, 1, 1, 0xFFFFFFFFu), V(-10, 10, 0, 1, 0xFF000000u)});
    VertexArray out;
    // The closing edge from the last vertex to the first comes first. Here it lies wholly outside
    // and adds nothing, so the output starts with the next edge's crossing at (0, -10), halfway
    // along, where u is 0.5.
    Lumo::ClipPolygonMin(Lumo::kClipAxisX, 0.0f, square, out);
    const std::vector<std::pair<float, float>> expected{{0, -10}, {10, -10}, {10, 10}, {0, 10}};
    EXPECT_EQ(Positions(out), expected);
    EXPECT_EQ(out[0].u, 0.5f);
    EXPECT_EQ(out[0].diffuse, 0xFF7F7F7Fu);
    EXPECT_EQ(out[3].u, 0.5f);
    EXPECT_EQ(out[3].v, 1.0f);
    EXPECT_EQ(out[3].diffuse, 0xFF7F7F7Fu);

    VertexArray left;
    Lumo::ClipPolygonMax(Lumo::kClipAxisX, 0.0f, square, left);
    const std::vector<std::pair<float, float>> expectedLeft{{-10, -10}, {0, -10}, {0, 10}, {-10, 10}};
    EXPECT_EQ(Positions(left), expectedLeft);
}

TEST(PolygonClipper, TriangleOutsideAPlaneAndShortInputsGiveNothing)
{
    VertexArray out;
    Lumo::ClipPolygonMin(Lumo::kClipAxisY, 5.0f, ListOf({V(0, 0), V(4, 1), V(2, 4.9f)}), out);
    EXPECT_EQ(out.count(), 0);
    // A u of exactly 1 lies on the maximum plane and so counts as outside, like 1.5 and 2.
    Lumo::ClipPolygonMax(Lumo::kClipAxisU, 1.0f, ListOf({V(0, 0, 1, 0), V(4, 1, 2, 0), V(2, 4, 1.5f, 0)}), out);
    EXPECT_EQ(out.count(), 0);
    // A single vertex gives nothing, although x = 0 is well inside the plane at -100.
    Lumo::ClipPolygonMin(Lumo::kClipAxisX, -100.0f, ListOf({V(0, 0)}), out);
    EXPECT_EQ(out.count(), 0);
    Lumo::ClipPolygonMin(Lumo::kClipAxisX, -100.0f, VertexArray(), out);
    EXPECT_EQ(out.count(), 0);
}

TEST(PolygonClipper, TwoVerticesAreStillAClosedLoop)
{
    VertexArray out;
    // Both edges cross x = 0 at the same point, so the output holds it twice and is longer than
    // the input.
    Lumo::ClipPolygonMin(Lumo::kClipAxisX, 0.0f, ListOf({V(-4, 0), V(4, 8)}), out);
    // Edge (4, 8) -> (-4, 0) leaves, edge (-4, 0) -> (4, 8) enters.
    const std::vector<std::pair<float, float>> expected{{0, 4}, {0, 4}, {4, 8}};
    EXPECT_EQ(Positions(out), expected);
}

TEST(PolygonClipper, FourPassesClipToARectangle)
{
    // The renderer's use: minimum x and y, maximum x and y, swapping two lists.
    const VertexArray triangle = ListOf({V(-50, -50, 0, 0), V(150, -50, 1, 0), V(-50, 150, 0, 1)});
    // The slanted side runs along x + y = 100, far beyond the corner (12, 8), so the whole
    // rectangle lies inside the triangle and four vertices remain.
    VertexArray a = triangle, b;
    struct Pass {
        bool minimum;
        int axis;
        float value;
    };
    const Pass passes[] = {{true, Lumo::kClipAxisX, 2}, {true, Lumo::kClipAxisY, 3},
                           {false, Lumo::kClipAxisX, 12}, {false, Lumo::kClipAxisY, 8}};
    for (const Pass& p : passes) {
        // After a swap b holds the input of the pass before, so it is emptied before it takes new
        // output.
        b.clear();
        (p.minimum ? Lumo::ClipPolygonMin : Lumo::ClipPolygonMax)(p.axis, p.value, a, b);
        std::swap(a, b);
    }
    ASSERT_EQ(a.count(), 4);
    for (int i = 0; i < a.count(); ++i) {
        EXPECT_TRUE(a[i].x == 2.0f || a[i].x == 12.0f) << a[i].x;
        EXPECT_TRUE(a[i].y == 3.0f || a[i].y == 8.0f) << a[i].y;
        // u runs linearly from 0 at x = -50 to 1 at x = 150, so x = 12 must give 62 / 200 = 0.31.
        // Repeated blending may round it, hence the tolerant comparison.
        EXPECT_FLOAT_EQ(a[i].u, (a[i].x + 50) / 200);
        EXPECT_FLOAT_EQ(a[i].v, (a[i].y + 50) / 200);
    }
}

TEST(PolygonClipper, CoordinatesThatAreNotNumbersGiveNoColourGarbage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ScreenVertex r = Lumo::InterpolateVertex(V(0, 0, 0, 0, 0xFF000000u), V(1, 0, 0, 0, 0xFFFFFFFFu), nan);
    // Converting NaN to an integer is undefined in C++, so the blend has to settle on a fixed
    // value, here 0 in all four channels.
    EXPECT_EQ(r.diffuse, 0u);
    VertexArray out;
    Lumo::ClipPolygonMin(Lumo::kClipAxisX, 0.0f, ListOf({V(nan, 0), V(1, 1, 0, 0, 0), V(2, 0)}), out);
    EXPECT_LE(out.count(), 4);
}

TEST(VertexArrayTest, GrowsByDoublingAndKeepsItsVertices)
{
    VertexArray list;
    EXPECT_EQ(list.capacity(), 100);
    const ScreenVertex* inlineStorage = list.data();
    for (int i = 0; i < 100; ++i) list.push_back(V(static_cast<float>(i), 0));
    EXPECT_EQ(list.capacity(), 100);
    EXPECT_EQ(list.data(), inlineStorage);
    list.push_back(V(100, 0));
    EXPECT_EQ(list.capacity(), 200);
    // Brings the count to 201: the last of these no longer fits into 200 and doubles the capacity
    // again.
    for (int i = 101; i < 201; ++i) list.push_back(V(static_cast<float>(i), 0));
    EXPECT_EQ(list.capacity(), 400);
    ASSERT_EQ(list.count(), 201);
    for (int i = 0; i < 201; ++i) ASSERT_EQ(list[i].x, static_cast<float>(i));

    VertexArray copy(list);
    EXPECT_EQ(copy.count(), 201);
    EXPECT_EQ(copy[200].x, 200.0f);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 400);
    copy = list;
    EXPECT_EQ(copy.count(), 0);
    list.reserve(10);
    EXPECT_EQ(list.capacity(), 400);
}

TEST(VertexArrayTest, AppendingOneOfItsOwnVerticesWhileGrowingKeepsThatVertex)
{
    // Each growth of a list already on the heap lets the old storage go: a vertex taken
    // from the list itself must be copied before that.
    for (const int held : {100, 200}) {
        VertexArray list;
        for (int i = 0; i < held; ++i) list.push_back(V(static_cast<float>(i), static_cast<float>(-i)));
        // The list must be exactly full, or the next append would not grow it and the case would
        // prove nothing. 100 fills the inline storage, 200 the first doubled block.
        ASSERT_EQ(list.count(), list.capacity());
        list.push_back(list[7]);
        ASSERT_EQ(list.count(), held + 1);
        EXPECT_EQ(list[held].x, 7.0f);
        EXPECT_EQ(list[held].y, -7.0f);
        for (int i = 0; i < held; ++i) ASSERT_EQ(list[i].x, static_cast<float>(i));
    }
}

}  // namespace
