// Matrix3 and Transform2D.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/display/Matrix3.h"
#include "framework/display/Transform2D.h"

using namespace Lumo;

namespace {
// Values are listed row by row, as m[i] runs through the nine elements in that order. Only the
// elements listed are compared, so a list shorter than nine would leave the rest unchecked. The
// tolerance is absolute, not relative to the size of the value.
void ExpectMatrix(const Matrix3& m, std::initializer_list<float> values, float tolerance = 1e-5f)
{
    int i = 0;
    for (float v : values) {
        EXPECT_NEAR(m[i], v, tolerance) << "element " << i;
        ++i;
    }
}
}  // namespace

TEST(Matrix3, IdentityAndOperations)
{
    Matrix3 m;
    ExpectMatrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    m.Translate(3, 4);
    ExpectMatrix(m, {1, 0, 3, 0, 1, 4, 0, 0, 1});
    m.Scale(2, 3);  // acts after the translation
    // Scale multiplies whole rows, translation column included: 3 * 2 = 6 and 4 * 3 = 12.
    ExpectMatrix(m, {2, 0, 6, 0, 3, 12, 0, 0, 1});
    // The point picks up the translation column, so x = 2 * 1 + 6 = 8 and y = 3 * 1 + 12 = 15. The
    // vector below has z = 0, which cancels that column and leaves just the scale.
    const FloatPoint p = m.TransformPoint({1, 1});
    EXPECT_FLOAT_EQ(p.x, 8);
    EXPECT_FLOAT_EQ(p.y, 15);
    const FloatVector3 v = m.TransformVector3({1, 1, 0});
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.y, 3);
    EXPECT_FLOAT_EQ(v.z, 0);
}

TEST(Matrix3, RotateRowsAndDirection)
{
    Matrix3 m;
    m.Rotate(static_cast<float>(M_PI / 2));
    // Rows (cos, sin) and (-sin, cos): the x axis turns to (0, -1).
    const FloatPoint p = m.TransformPoint({1, 0});
    // A float cannot hold pi / 2 exactly, so its cosine is tiny but not 0; hence a tolerance here.
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
}

TEST(Matrix3, MultiplyMayAliasAnOperand)
{
    Matrix3 a;
    a.Translate(1, 2);
    a.Rotate(0.3f);
    Matrix3 b;
    b.Scale(2, -1);
    b.Translate(5, 0);
    const Matrix3 expected = a.Multiply(b);
    // The product is assigned to the object that supplied an operand, first the left one, then the
    // right one, then both. Each must equal the product written to a separate matrix, so no
    // element may be overwritten while it is still needed.
    Matrix3 left = a;
    left = left.Multiply(b);
    Matrix3 right = b;
    right = a.Multiply(right);
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(left[i], expected[i]);
        EXPECT_FLOAT_EQ(right[i], expected[i]);
    }
    Matrix3 self = a;
    self = self.Multiply(self);
    const Matrix3 square = a.Multiply(a);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(self[i], square[i]);
}

TEST(Transform2D, SimpleTranslationAndRotation)
{
    Transform2D t;
    ExpectMatrix(t.GetMatrix(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    t.Translate(3, 4);
    EXPECT_FALSE(t.fullMatrix);
    ExpectMatrix(t.GetMatrix(), {1, 0, 3, 0, 1, 4, 0, 0, 1});

    Transform2D r;
    r.Translate(10, 0);
    r.RotateDeg(90);
    EXPECT_FALSE(r.fullMatrix);
    EXPECT_TRUE(r.hasRotation);
    // With the rows (cos, sin) and (-sin, cos) at 90 degrees, the earlier translation (10, 0)
    // turns to (0, -10).
    const FloatPoint origin = r.GetMatrix().TransformPoint({0, 0});
    EXPECT_NEAR(origin.x, 0, 1e-4);
    EXPECT_NEAR(origin.y, -10, 1e-4);
    // Once a rotation is present, a translation is collected in postTransX and postTransY and
    // leaves transX alone. It is added after the rotation: (0, -10) + (5, 5) = (5, -5).
    r.Translate(5, 5);
    EXPECT_FLOAT_EQ(r.postTransX, 5);
    EXPECT_FLOAT_EQ(r.transX, 10);
    const FloatPoint moved = r.GetMatrix().TransformPoint({0, 0});
    EXPECT_NEAR(moved.x, 5, 1e-4);
    EXPECT_NEAR(moved.y, -5, 1e-4);
}

TEST(Transform2D, RotationWhileScaledBecomesFullMatrix)
{
    Transform2D t;
    t.Scale(2, 2);
    t.Translate(1, 1);
    // A rotation on top of a scale no longer fits the simple fields, so the transform switches to
    // a full matrix, which must match the same three steps done on a Matrix3.
    t.RotateRad(0.1f);
    EXPECT_TRUE(t.fullMatrix);
    Matrix3 expected;
    expected.Scale(2, 2);
    expected.Translate(1, 1);
    expected.Rotate(0.1f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(t.GetMatrix()[i], expected[i]);
}

TEST(Transform2D, ScaleStaysSimpleOnlyWhenAllowed)
{
    struct Step {
        float sx, sy;
    };
    struct Case {
        const char* name;
        float preTranslate;
        std::vector<Step> scales;
        bool full;
        float scaleX;
    };
    // The last column is read only for rows that stay simple; in the full rows it is a filler.
    // Scales multiply up, as in 0.5 * -2 = -1, and that row stays simple although its second
    // factor is negative. A single mirror stays simple, but a second one forces the full matrix.
    const Case cases[] = {
        {"mirror", 0, {{-1, 1}}, false, -1},
        {"mirror twice", 0, {{-1, 1}, {-1, 1}}, true, -1},
        {"negative half", 0, {{-0.5f, 1}}, true, 1},
        {"vertical flip", 0, {{1, -1}}, true, 1},
        {"zero", 0, {{0, 1}}, false, 0},
        {"half then minus two", 0, {{0.5f, 1}, {-2, 1}}, false, -1},
        {"after translation", 1, {{2, 2}}, true, 1},
    };
    for (const auto& c : cases) {
        Transform2D t;
        if (c.preTranslate != 0)
            t.Translate(c.preTranslate, 0);
        for (const auto& s : c.scales)
            t.Scale(s.sx, s.sy);
        EXPECT_EQ(t.fullMatrix, c.full) << c.name;
        if (!c.full) {
            EXPECT_FLOAT_EQ(t.scaleX, c.scaleX) << c.name;
        }
    }
}

TEST(Transform2D, ScaleKeepsPostTranslation)
{
    Transform2D t;
    t.Scale(2, 3);
    t.Translate(4, 5);
    // The second scale changes scaleX to 2 * 2 = 4 but leaves the translation stored after the
    // first scale at 4, so the third element is 4 and not 8.
    t.Scale(2, 1);
    EXPECT_FALSE(t.fullMatrix);
    ExpectMatrix(t.GetMatrix(), {4, 0, 4, 0, 3, 5, 0, 0, 1});
    t.Reset();
    EXPECT_FALSE(t.hasScale);
    ExpectMatrix(t.GetMatrix(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST(Transform2D, FullMatrixTakesOperationsDirectly)
{
    Transform2D t;
    t.Translate(1, 0);
    t.MakeFullMatrix();
    EXPECT_FALSE(t.dirty);
    // In full form each operation goes straight into the matrix, so nothing is left to recompute
    // and dirty stays false. The x translation runs 1, then 1 + 2 = 3, then 3 * -3 = -9.
    t.Translate(2, 0);
    t.Scale(-3, 1);
    EXPECT_FALSE(t.dirty);
    ExpectMatrix(t.GetMatrix(), {-3, 0, -9, 0, 1, 0, 0, 0, 1});
}
