/*
 * Computes vector lengths, grows boxes, and builds and combines float matrices. The 4x4 matrices
 * are stored row by row and points are row vectors multiplied from the left, so the translation
 * sits in m[12] to m[14]. translate(), scale() and rotate() multiply on the right, so a new step
 * acts after those already in the matrix.
 */
#include "foundation/math_types.h"

#include <cmath>

namespace tovek::math {

template <>
std::int32_t Vector2<std::int32_t>::length() const {
    // Doubles keep the squares from overflowing: 46341 squared no longer fits a signed 32-bit
    // integer. The cast drops the fraction, so (1, 1) has length 1.
    const double xd = x;
    const double yd = y;
    return static_cast<std::int32_t>(std::sqrt(xd * xd + yd * yd));
}

template <>
float Vector2<float>::length() const {
    return std::sqrt(x * x + y * y);
}

float point_distance(const Point2F& a, const Point2F& b) { return Vector2F(a, b).length(); }

void Box2F::extend(float x0, float y0, float x1, float y1) {
    if (min.x > x0) min.x = x0;
    if (max.x < x1) max.x = x1;
    if (min.y > y0) min.y = y0;
    if (max.y < y1) max.y = y1;
}

template <>
float Vector3<float>::length() const {
    return std::sqrt(squared_length());
}

void Matrix3F::set_identity() { set(1, 0, 0, 0, 1, 0, 0, 0, 1); }

void Matrix3F::set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                   float m8) {
    m[0] = m0;
    m[1] = m1;
    m[2] = m2;
    m[3] = m3;
    m[4] = m4;
    m[5] = m5;
    m[6] = m6;
    m[7] = m7;
    m[8] = m8;
}

// The angle is in radians. For the z axis and a quarter turn, row 0 becomes (0, 1, 0) up to
// rounding, so the x axis turns onto the y axis.
void Matrix3F::set_rotation(const Vector3F& axis, float angle) {
    const float len = axis.length();
    // A zero axis has no direction, and the divisions below would be by zero.
    if (len == 0.0f) {
        set_identity();
        return;
    }
    const float x = axis.x / len;
    const float y = axis.y / len;
    const float z = axis.z / len;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    set(c + t * x * x, t * x * y + s * z, t * x * z - s * y,
        t * x * y - s * z, c + t * y * y, t * y * z + s * x,
        t * x * z + s * y, t * y * z - s * x, c + t * z * z);
}

Matrix4F Matrix4F::make_identity() {
    Matrix4F result;
    result.load_identity();
    return result;
}

void Matrix4F::load_identity() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4F::set(const float (&values)[16]) {
    for (int i = 0; i < 16; ++i) m[i] = values[i];
}

// When the last column is 0, 0, 0, 1, only row 3 changes and t is simply added to m[12] to m[14].
void Matrix4F::translate(const Vector3F& t) {
    for (int r = 0; r < 4; ++r) {
        const float w = m[4 * r + 3];
        m[4 * r + 0] += w * t.x;
        m[4 * r + 1] += w * t.y;
        m[4 * r + 2] += w * t.z;
    }
}

void Matrix4F::scale(const Vector4F& s) {
    const float factors[4] = {s.x, s.y, s.z, s.w};
    // The translation row is scaled too: an m[12] of 10 with s.x of 2 becomes 20.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m[4 * r + c] *= factors[c];
    }
}

void Matrix4F::rotate(const Matrix3F& rotation) {
    Matrix4F r4 = make_identity();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) r4.set_element(row, column, rotation.element(row, column));
    }
    *this = multiply_matrix4f(*this, r4);
}

bool Matrix4F::is_identity() const {
    // The comparison is exact, so a matrix that is off by rounding does not count as the identity.
    for (int i = 0; i < 16; ++i) {
        if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    }
    return true;
}

Matrix4F multiply_matrix4f(const Matrix4F& a, const Matrix4F& b) {
    // Built in a separate result, so the target may also be an operand, as in rotate().
    Matrix4F result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[4 * r + c] = a.element(r, 0) * b.element(0, c) + a.element(r, 1) * b.element(1, c) +
                                  a.element(r, 2) * b.element(2, c) + a.element(r, 3) * b.element(3, c);
        }
    }
    return result;
}

Point3F transform_point3f(const Point3F& p, const Matrix4F& m) {
    // The fourth column is not read and nothing is divided by w, so a perspective part of the
    // matrix has no effect.
    return Point3F(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                   p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                   p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

void transform_point3f_in_place(Point3F& p, const Matrix4F& m) { p = transform_point3f(p, m); }

}  // namespace tovek::math
