#pragma once
// The matrix work of the mesh animations, in the row-vector convention of Matrix4F (a point p
// maps to p x M).
#include "foundation/math_types.h"

namespace tovek::g {

// The inverse by LU decomposition with partial pivoting, each row scaled by the reciprocal of
// its largest absolute element when the pivots are chosen; a pivot of exactly 0 becomes
// 1.0e-20. A row of zeros (no inverse) is not divided by: such a matrix gives very large
// elements, never a division by zero.
math::Matrix4F inverse_matrix(const math::Matrix4F& m);

// Whether every element is a finite number.
bool matrix_finite(const math::Matrix4F& m);
// Whether some row holds only zeros.
bool has_zero_row(const math::Matrix4F& m);

// The rotation block of the quaternion's conjugate in the upper-left 3x3: the rotation that
// the animations' quaternions stand for in the row-vector convention.
math::Matrix3F rotation_of(const math::QuaternionF& q);

// M x diag(x, y, z, 1).
void scale_matrix(math::Matrix4F& m, float x, float y, float z);

}  // namespace tovek::g
