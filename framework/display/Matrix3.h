#pragma once
// 3x3 single-precision matrix for 2-D affine transforms. Points are column vectors
// (x, y, 1); m[0..2] is the first row.
#include <array>

namespace Lumo {

struct FloatPoint {
    float x = 0;
    float y = 0;
};

struct FloatVector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

class Matrix3 {
public:
    // The identity.
    Matrix3() { LoadIdentity(); }
    // The identity when `identity` is true; otherwise all nine values are 0 (callers set
    // them before use).
    explicit Matrix3(bool identity) : m{}
    {
        if (identity)
            LoadIdentity();
    }

    void LoadIdentity();

    // this * other; either operand may be the object the result is assigned to.
    Matrix3 Multiply(const Matrix3& other) const;

    FloatPoint TransformPoint(const FloatPoint& p) const;
    FloatVector3 TransformVector3(const FloatVector3& v) const;

    // Each of these multiplies the new transform on the left, so it acts after the
    // transforms applied before it.
    void Translate(float tx, float ty);
    // Rows (cos, sin, 0) and (-sin, cos, 0); angle in radians.
    void Rotate(float angle);
    void Scale(float sx, float sy);

    float& operator[](int i) { return m[static_cast<std::size_t>(i)]; }
    float operator[](int i) const { return m[static_cast<std::size_t>(i)]; }

    std::array<float, 9> m;
};

}  // namespace Lumo
