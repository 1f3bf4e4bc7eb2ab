#include "framework/raster/TriangleClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::V;

std::vector<TriVertex> Collect(const ClipVertexList& list, int count)
{
    std::vector<TriVertex> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(*list[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(list[static_cast<std::size_t>(count)], nullptr);
    return out;
}

TEST(TriangleClipper, TriangleInsidePassesUnchangedWithoutPoolRecords)
{
    const TriVertex a = V(1, 1), b = V(8, 2), c = V(3, 9);
    const TriVertex* input[3] = {&a, &b, &c};
    ClipVertexList out{};
    gClipVertexCount = 7;
    ASSERT_EQ(ClipPolygonToRect(out, input, 0, 9, 0, 9), 3);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(gClipVertexCount, 0);
}

TEST(TriangleClipper, VerticesOnEveryBoundAreInside)
{
    // Each vertex touches bounds exactly; all four bounds are inclusive.
    const TriVertex a = V(0, 0), b = V(9, 5), c = V(4, 9);
    const TriVertex* input[3] = {&a, &b, &c};
    ClipVertexList out{};
    ASSERT_EQ(ClipPolygonToRect(out, input, 0, 9, 0, 9), 3);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_EQ(gClipVertexCount, 0);
}

TEST(TriangleClipper, TriangleOutsideGivesNothing)
{
    struct Case {
        TriVertex a, b, c;
    };
    const Case cases[] = {
        {V(-5, 1), V(-1, 2), V(-3, 8)},     // left
        {V(10, 1), V(12, 2), V(9.5f, 8)},   // right of the inclusive bound 9
        {V(1, -5), V(8, -1), V(4, -0.1f)},  // above
        {V(1, 9.01f), V(8, 12), V(4, 20)},  // below
    };
    for (const Case& k : cases) {
        const TriVertex* input[3] = {&k.a, &k.b, &k.c};
        ClipVertexList out{};
        EXPECT_EQ(ClipPolygonToRect(out, input, 0, 9, 0, 9), 0);
    }
}

TEST(TriangleClipper, IntersectionIsMeasuredFromTheOutsideVertex)
{
    const TriVertex outside = V(-10, 4, 0.0f, 1.0f, 0x00000000u);
    const TriVertex inside = V(10, 8, 1.0f, 0.0f, 0xFF80FF40u);
    gClipVertexCount = 0;
    const TriVertex* p = IntersectEdgeAtX(inside, outside, 0.0f);
    EXPECT_EQ(p, &gClipVertexPool[0]);
    EXPECT_EQ(gClipVertexCount, 1);
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(p->y, 6.0f);
    EXPECT_EQ(p->u, 0.5f);
    EXPECT_EQ(p->v, 0.5f);
    // alpha 127.5 -> 127, red 64, green 127.5 -> 127, blue 32
    EXPECT_EQ(p->color, 0x7F407F20u);

    const TriVertex* q = IntersectEdgeAtY(V(3, 2), V(7, -2), 0.0f);
    EXPECT_EQ(q, &gClipVertexPool[1]);
    EXPECT_EQ(q->x, 5.0f);
    EXPECT_EQ(q->y, 0.0f);
}

TEST(TriangleClipper, ColourChannelsTruncateTowardZeroInBothDirections)
{
    // From 255 down to 0 at t = 0.25 (measured from the outside vertex): 191.25 -> 191.
    gClipVertexCount = 0;
    const TriVertex* p = IntersectEdgeAtX(V(4, 0, 0, 0, 0x00000000u), V(-1, 0, 0, 0, 0xFFFFFFFFu), 0.25f);
    EXPECT_EQ(p->color, 0xBFBFBFBFu);
}

TEST(TriangleClipper, OneBoundTableOfEdgeCases)
{
    // Left bound at x = 0: each vertex followed by its successor (the first follows the
    // last) writes inside vertices and one crossing per edge that crosses the bound.
    struct Case {
        std::vector<float> xs;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}},                 // all inside
        {{-1, 2, 3}, {0, 2, 3, 0}},             // first outside
        {{1, -2, 3}, {1, 0, 0, 3}},             // middle outside
        {{-1, -2, 3}, {0, 3, 0}},               // two outside
        {{-1, -2, -3}, {}},                     // all outside
        {{0, -2, 0}, {0, 0, 0, 0}},             // on the bound: inside, crossings land on it too
        {{1, -1, 1, -1}, {1, 0, 0, 1, 0, 0}},   // zig-zag keeps two crossings per outside vertex
    };
    for (const Case& k : cases) {
        std::vector<TriVertex> storage;
        for (float x : k.xs) {
            storage.push_back(V(x, x * 2 + 1));
        }
        std::vector<const TriVertex*> input;
        for (const TriVertex& v : storage) {
            input.push_back(&v);
        }
        input.push_back(nullptr);
        gClipVertexCount = 0;
        ClipVertexList out{};
        const int n = ClipPolygonLeft(input.data(), out, 0.0f);
        ASSERT_EQ(n, static_cast<int>(k.expected.size()));
        const auto got = Collect(out, n);
        for (int i = 0; i < n; ++i) {
            // A crossing is interpolated, not set to the bound: it may miss it by rounding.
            EXPECT_NEAR(got[static_cast<std::size_t>(i)].x, k.expected[static_cast<std::size_t>(i)], 1e-6)
                << "vertex " << i;
        }
    }
}

TEST(TriangleClipper, OneVertexLeftOfTheBoundGivesFourVertices)
{
    const TriVertex a = V(-4, 5), b = V(6, 1), c = V(6, 9);
    const TriVertex* input[3] = {&a, &b, &c};
    ClipVertexList out{};
    ASSERT_EQ(ClipPolygonToRect(out, input, 0, 20, 0, 20), 4);
    const auto got = Collect(out, 4);
    EXPECT_NEAR(got[0].x, 0.0f, 1e-6);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    EXPECT_NEAR(got[3].x, 0.0f, 1e-6);
    EXPECT_EQ(gClipVertexCount, 2);
}

TEST(TriangleClipper, SharedEdgeIsCutAtTheSamePointFromBothSides)
{
    const TriVertex p = V(-7.3f, 1.7f, 0.1f, 0.9f, 0x12345678u);
    const TriVertex q = V(11.9f, 13.1f, 0.7f, 0.2f, 0xFEDCBA98u);
    const TriVertex r = V(5, -3), s = V(2, 17);
    // Two triangles listing the shared edge in opposite orders.
    const TriVertex* first[3] = {&p, &q, &r};
    const TriVertex* second[3] = {&q, &p, &s};
    ClipVertexList out{};
    const int n1 = ClipPolygonToRect(out, first, 0, 10, 0, 10);
    std::vector<TriVertex> cut1 = Collect(out, n1);
    const int n2 = ClipPolygonToRect(out, second, 0, 10, 0, 10);
    std::vector<TriVertex> cut2 = Collect(out, n2);
    int shared = 0;
    for (const TriVertex& a : cut1) {
        for (const TriVertex& b : cut2) {
            if (a.x == b.x && a.y == b.y) {
                EXPECT_EQ(a.u, b.u);
                EXPECT_EQ(a.v, b.v);
                EXPECT_EQ(a.color, b.color);
                ++shared;
            }
        }
    }
    EXPECT_EQ(shared, 2);  // the edge enters at the left bound and leaves at the bottom one
}

TEST(TriangleClipper, CoveringTriangleBecomesTheClipRectangle)
{
    const TriVertex a = V(-100, -100), b = V(300, -100), c = V(-100, 300);
    const TriVertex* input[3] = {&a, &b, &c};
    ClipVertexList out{};
    const int n = ClipPolygonToRect(out, input, 2, 12, 3, 8);
    ASSERT_GE(n, 4);
    ASSERT_LE(gClipVertexCount, 45);
    // Crossings are interpolated from far-away vertices: within rounding of the bounds.
    constexpr float kSlack = 1e-4f;
    bool corners[4] = {};
    for (const TriVertex& v : Collect(out, n)) {
        EXPECT_GE(v.x, 2.0f - kSlack);
        EXPECT_LE(v.x, 12.0f + kSlack);
        EXPECT_GE(v.y, 3.0f - kSlack);
        EXPECT_LE(v.y, 8.0f + kSlack);
        const bool right = std::fabs(v.x - 12.0f) < kSlack;
        const bool bottom = std::fabs(v.y - 8.0f) < kSlack;
        const bool onCorner = (right || std::fabs(v.x - 2.0f) < kSlack) && (bottom || std::fabs(v.y - 3.0f) < kSlack);
        corners[(right ? 1 : 0) + (bottom ? 2 : 0)] |= onCorner;
    }
    EXPECT_TRUE(corners[0] && corners[1] && corners[2] && corners[3]);
}

}  // namespace
}  // namespace Lumo
