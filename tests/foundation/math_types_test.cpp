// Math types: the two-component values and their vector operations, rectangles, boxes,
// three-component vectors, and the matrix operations in the row-vector convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "foundation/helpers.h"
#include "foundation/math_types.h"

namespace {

using namespace tovek::math;

TEST(Vector2, FromTwoPointsAndLengthsOfBothInstances) {
    // The vector runs from the first point to the second: (4 - 1, 6 - 2) is (3, 4).
    EXPECT_EQ(Vector2I(Point2I(1, 2), Point2I(4, 6)), Vector2I(3, 4));
    struct IntCase {
        Vector2I v;
        std::int32_t length;
    };
    // The integer length drops its fraction: (1, 1) has 1.41 and gives 1, (2, 2) has 2.83 and
    // gives 2. For (46341, 46341) one square is 2147488281, already above the 32-bit signed
    // maximum, so the squares must be summed in a wider type to reach 65536.
    for (const IntCase& c : {IntCase{{3, 4}, 5}, IntCase{{1, 1}, 1}, IntCase{{0, 0}, 0}, IntCase{{-6, 8}, 10},
                             IntCase{{2, 2}, 2}, IntCase{{46341, 46341}, 65536}}) {
        EXPECT_EQ(c.v.length(), c.length) << c.v.x << ", " << c.v.y;
    }
    EXPECT_FLOAT_EQ(Vector2F(Point2F(0, 0), Point2F(3, 4)).length(), 5.0f);
    EXPECT_FLOAT_EQ(point_distance(Point2F(1, 1), Point2F(2, 2)), std::sqrt(2.0f));
    EXPECT_EQ(Vector2F(1.5f, -2) * 2.0f, Vector2F(3, -4));
    EXPECT_EQ(Point2F(1, 2) + Vector2F(0.5f, -1), Point2F(1.5f, 1));
    EXPECT_EQ(tovek::square(-7), 49);
}

TEST(Rect2, IsMadeFromACornerAndASizeAndExcludesItsRightAndBottomEdges) {
    const Rect2 r(Point2I(10, 20), Dimensions2I(30, 40));
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    EXPECT_EQ(r.right(), 40);
    EXPECT_EQ(r.bottom(), 60);
    EXPECT_EQ(r.bottom_right(), Point2I(40, 60));
    EXPECT_EQ(r.size(), Dimensions2I(30, 40));
    struct Case {
        Point2I p;
        bool inside;
    };
    // The right edge is 10 + 30 = 40 and the bottom edge 20 + 40 = 60. Column 39 and row 59 are
    // the last ones inside, so rectangles that share an edge have no point in common.
    for (const Case& c : {Case{{10, 20}, true}, Case{{39, 59}, true}, Case{{40, 30}, false}, Case{{20, 60}, false},
                          Case{{9, 30}, false}, Case{{20, 19}, false}}) {
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << ", " << c.p.y;
    }
}

// Made by default in memory that held other bytes, as a local variable is on a used stack: the
// value is zero whatever the memory held before.
template <class T>
T made_by_default_over_garbage() {
    // A plain byte array has no alignment of its own to suit T, so it is asked for here; placement
    // new requires it.
    alignas(T) unsigned char storage[sizeof(T)];
    std::memset(storage, 0xA5, sizeof storage);
    // There are no parentheses after T on purpose. With T() the language could zero the members
    // itself and hide a type that does not initialise them.
    T* made = new (storage) T;
    return *made;
}

TEST(MathTypes, AValueMadeByDefaultIsZeroAndADefaultRectangleIsEmptyAtTheOrigin) {
    EXPECT_EQ(made_by_default_over_garbage<Point2I>(), Point2I(0, 0));
    EXPECT_EQ(made_by_default_over_garbage<Point2F>(), Point2F(0, 0));
    EXPECT_EQ(made_by_default_over_garbage<Vector2I>(), Vector2I(0, 0));
    EXPECT_EQ(made_by_default_over_garbage<Vector2F>(), Vector2F(0, 0));
    EXPECT_EQ(made_by_default_over_garbage<Dimensions2I>(), Dimensions2I(0, 0));
    EXPECT_EQ(made_by_default_over_garbage<Point3F>(), Point3F(0, 0, 0));
    EXPECT_EQ(made_by_default_over_garbage<Vector3F>(), Vector3F(0, 0, 0));
    EXPECT_EQ(made_by_default_over_garbage<QuaternionF>(), QuaternionF(0, 0, 0, 0));

    const Rect2 rect = made_by_default_over_garbage<Rect2>();
    EXPECT_EQ(rect, Rect2(Point2I(0, 0), Dimensions2I(0, 0)));
    EXPECT_TRUE(rect.is_empty());
    // The plain maximum of the left edges and minimum of the right ones would be 5 and 0, a width
    // of -5. The intersection must give zero size instead.
    EXPECT_EQ(rect.intersection(Rect2(Point2I(5, 5), Dimensions2I(10, 10))).size(), Dimensions2I(0, 0));

    const Box2F box = made_by_default_over_garbage<Box2F>();
    EXPECT_EQ(box.min, Point2F(0, 0));
    EXPECT_EQ(box.max, Point2F(0, 0));
    const Vector4F factors = made_by_default_over_garbage<Vector4F>();
    // One sum is enough: bytes left from the fill would give each member the same negative value,
    // so they could not cancel out.
    EXPECT_EQ(factors.x + factors.y + factors.z + factors.w, 0.0f);
    const Matrix3F m3 = made_by_default_over_garbage<Matrix3F>();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m3[i], 0.0f) << i;
    const Matrix4F m4 = made_by_default_over_garbage<Matrix4F>();
    // A default matrix is all zeros, not the identity, so code that builds up transforms has to
    // start from make_identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m4[i], 0.0f) << i;
}

TEST(Box2F, ExtendsOneEdgeAtATime) {
    Box2F box;
    box.set(0, 0, 0, 0);
    box.extend(Point2F(-1, 5));
    EXPECT_EQ(box.min, Point2F(-1, 0));
    EXPECT_EQ(box.max, Point2F(0, 5));
    // The first two numbers are held against min alone and the last two against max alone. So 2
    // does not move min.x from -1 and does not reach max.x, which becomes 1; -3 lowers min.y and 4
    // leaves max.y at 5.
    box.extend(2, -3, 1, 4);
    EXPECT_EQ(box.min, Point2F(-1, -3));
    EXPECT_EQ(box.max, Point2F(1, 5));
}

TEST(Vector3F, LengthsAndConversionFromAPoint) {
    const Vector3F v(2, 3, 6);
    EXPECT_FLOAT_EQ(v.squared_length(), 49.0f);
    EXPECT_FLOAT_EQ(v.length(), 7.0f);
    EXPECT_EQ(point3f_to_vector3f(Point3F(1, 2, 3)), Vector3F(1, 2, 3));
    // Three arguments leave w at 1, while a default Vector4F has w at 0.
    EXPECT_EQ(Vector4F(1, 2, 3).w, 1.0f);
}

TEST(ClampInt, TheLowerBoundWinsWhenTheBoundsAreCrossed) {
    struct Case {
        std::int32_t value, low, high, expected;
    };
    // The low bound is compared first, and a value raised to it is not then cut to the high bound:
    // 3 in 5..1 gives 5. A value that is not below the low bound still meets the high one, so 9 in
    // 5..1 gives 1.
    for (const Case& c : {Case{5, 0, 10, 5}, Case{-1, 0, 10, 0}, Case{11, 0, 10, 10}, Case{3, 5, 1, 5}, Case{9, 5, 1, 1},
                          Case{4, 5, 1, 5}}) {
        std::int32_t value = c.value;
        tovek::math::clamp_int(value, c.low, c.high);
        EXPECT_EQ(value, c.expected) << c.value << " in " << c.low << ".." << c.high;
    }
}

TEST(Matrix3F, RotationAboutTheZeroAxisIsTheIdentityAndAQuarterTurnMovesXToY) {
    // An axis of length zero cannot be normalised, so the angle is ignored. Indices 0, 4 and 8 are
    // the diagonal.
    const Matrix3F none(Vector3F(0, 0, 0), 1.234f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(none[i], i % 4 == 0 ? 1.0f : 0.0f) << i;

    // The axis has length 2 to show that it is normalised; used as it is, it would put 2 in
    // element (0, 1) and 4 in element (2, 2).
    const Matrix3F quarter(Vector3F(0, 0, 2), std::numbers::pi_v<float> / 2);
    // Row vectors: (1, 0, 0) x R is row 0.
    EXPECT_NEAR(quarter.element(0, 0), 0.0f, 1e-6f);
    // Row 0 is where x goes, (0, 1, 0), and row 1 is where y goes, (-1, 0, 0). A column-vector
    // matrix would have these two signs swapped.
    EXPECT_NEAR(quarter.element(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(quarter.element(1, 0), -1.0f, 1e-6f);
    EXPECT_NEAR(quarter.element(2, 2), 1.0f, 1e-6f);
}

TEST(Matrix4F, TransformsAddedLaterActAfterTheEarlierOnes) {
    const Point3F origin(0, 0, 0);
    Matrix4F m = Matrix4F::make_identity();
    EXPECT_TRUE(m.is_identity());
    m.translate(Vector3F(1, 2, 3));
    EXPECT_EQ(transform_point3f(origin, m), Point3F(1, 2, 3));
    // The scale also acts on the translation already in the matrix: (1, 2, 3) becomes (2, 4, 6).
    // In the opposite order below, the scale leaves the origin where it is and the move stays (1,
    // 2, 3).
    m.scale(Vector4F(2, 2, 2, 1));
    EXPECT_EQ(transform_point3f(origin, m), Point3F(2, 4, 6));

    Matrix4F scaled_first = Matrix4F::make_identity();
    scaled_first.scale(Vector4F(2, 2, 2, 1));
    scaled_first.translate(Vector3F(1, 2, 3));
    Point3F p = origin;
    transform_point3f_in_place(p, scaled_first);
    EXPECT_EQ(p, Point3F(1, 2, 3));

    Matrix4F turned = Matrix4F::make_identity();
    turned.translate(Vector3F(1, 0, 0));
    // The origin has moved to (1, 0, 0) by now, and the quarter turn carries it on to (0, 1, 0).
    turned.rotate(Matrix3F(Vector3F(0, 0, 1), std::numbers::pi_v<float> / 2));
    const Point3F moved = transform_point3f(origin, turned);
    EXPECT_NEAR(moved.x, 0.0f, 1e-6f);  // tolerance: sin and cos of a float angle
    EXPECT_NEAR(moved.y, 1.0f, 1e-6f);
}

TEST(Matrix4F, ProductAndExactIdentityTest) {
    Matrix4F a;
    Matrix4F b;
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i);
    }
    const Matrix4F product = multiply_matrix4f(a, b);
    // Row 0 of a (1 2 3 4) times column 0 of b (16 12 8 4).
    EXPECT_EQ(product.element(0, 0), 16 + 24 + 24 + 16);
    // Row 3 of a is 13 14 15 16 and column 3 of b is 13 9 5 1. The sums are small whole numbers,
    // exact in float, so no tolerance is needed.
    EXPECT_EQ(product.element(3, 3), 13 * 13 + 14 * 9 + 15 * 5 + 16 * 1);

    for (int i = 0; i < 16; ++i) {
        Matrix4F m = Matrix4F::make_identity();
        // On the diagonal the step must survive rounding: floats just above 1 lie about 1.2e-7
        // apart, so 1e-7 rounds up to the next one, while less than half that gap would vanish.
        m[i] += 1e-7f;
        EXPECT_FALSE(m.is_identity()) << i;
    }
    Matrix4F copy;
    copy = a;
    copy.set_element(2, 1, 99);
    // Elements are stored row by row, so (2, 1) is index 2 * 4 + 1 = 9. The source keeps its 10,
    // so the assignment copied the values.
    EXPECT_EQ(copy[9], 99.0f);
    EXPECT_EQ(a[9], 10.0f);
}

}  // namespace
