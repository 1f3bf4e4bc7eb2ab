/*
 * Builds and combines 2-D transforms as row-major 3x3 matrices. Translate, Rotate and Scale each
 * fill in an identity matrix and multiply it on the left of the current one through Multiply.
 */
#include "framework/display/Matrix3.h"

#include <cmath>

namespace Lumo {

void Matrix3::LoadIdentity()
{
    m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

Matrix3 Matrix3::Multiply(const Matrix3& other) const
{
    // Sums go into a separate matrix, so an operand that is also the assignment target is still
    // read intact.
    Matrix3 result(false);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += m[static_cast<std::size_t>(i * 3 + k)] * other.m[static_cast<std::size_t>(k * 3 + j)];
            result.m[static_cast<std::size_t>(i * 3 + j)] = sum;
        }
    }
    return result;
}

FloatPoint Matrix3::TransformPoint(const FloatPoint& p) const
{
    // The point's third coordinate is taken as 1, which is why m[2] and m[5] are added whole.
    return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

FloatVector3 Matrix3::TransformVector3(const FloatVector3& v) const
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

void Matrix3::Translate(float tx, float ty)
{
    Matrix3 t;
    t.m[2] = tx;
    t.m[5] = ty;
    *this = t.Multiply(*this);
}

void Matrix3::Rotate(float angle)
{
    const double a = angle;
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    Matrix3 r;
    // With these signs a quarter turn takes (1, 0) to (0, -1).
    r.m[0] = c;
    r.m[1] = s;
    r.m[3] = -s;
    r.m[4] = c;
    *this = r.Multiply(*this);
}

void Matrix3::Scale(float sx, float sy)
{
    Matrix3 s;
    s.m[0] = sx;
    s.m[4] = sy;
    *this = s.Multiply(*this);
}

}  // namespace Lumo
