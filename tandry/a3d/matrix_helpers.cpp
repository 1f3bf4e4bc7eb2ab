/*
 * Matrix helpers, chiefly a 4x4 inverse worked out in double and rounded to float at the end.
 * inverse_matrix() calls decompose() once, which overwrites its working copy with triangular
 * factors and notes the row swaps, then has solve() find one column of the inverse at a time from
 * both results.
 */
#include "tandry/a3d/matrix_helpers.h"

#include <cmath>
#include <utility>

namespace tovek::g {

namespace {

constexpr int size = 4;
// Replaces a pivot of exactly 0, so that a singular matrix does not cause a division by zero.
constexpr double tiny_pivot = 1.0e-20;

using Square = double[size][size];

// Crout's decomposition in place; order receives the row swaps.
void decompose(Square a, int (&order)[size]) {
    // Weighs pivot candidates relative to their own row: a leading 1 in a row whose largest
    // element is 1000 counts as 0.001. A row of zeros gets 1 to avoid dividing by 0.
    double row_scale[size];
    for (int i = 0; i < size; ++i) {
        double largest = 0.0;
        for (int j = 0; j < size; ++j) largest = std::max(largest, std::fabs(a[i][j]));
        row_scale[i] = largest == 0.0 ? 1.0 : 1.0 / largest;
    }
    // Going column by column, each sum uses only finished factors. In the end the diagonal and
    // above hold the upper factor; below lies the lower one, whose diagonal of ones is not stored.
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double largest = 0.0;
        int pivot_row = j;
        for (int i = j; i < size; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double weight = row_scale[i] * std::fabs(sum);
            if (weight >= largest) {
                largest = weight;
                pivot_row = i;
            }
        }
        if (pivot_row != j) {
            // Whole rows move, so the multipliers already stored to the left stay with their row.
            for (int k = 0; k < size; ++k) std::swap(a[pivot_row][k], a[j][k]);
            row_scale[pivot_row] = row_scale[j];
        }
        order[j] = pivot_row;
        if (a[j][j] == 0.0) a[j][j] = tiny_pivot;
        if (j != size - 1) {
            const double reciprocal = 1.0 / a[j][j];
            for (int i = j + 1; i < size; ++i) a[i][j] *= reciprocal;
        }
    }
}

// Solves a x = b for one right-hand side with the decomposition.
void solve(const Square a, const int (&order)[size], double (&b)[size]) {
    // The index of the first nonzero value; the terms before it are zero and can be skipped, which
    // suits unit columns.
    int first = -1;
    for (int i = 0; i < size; ++i) {
        // Replays the swaps in the order decompose() made them, while substituting forwards.
        const int row = order[i];
        double sum = b[row];
        b[row] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    // Runs upwards because each unknown depends on those below it.
    for (int i = size - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < size; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

}  // namespace

math::Matrix4F inverse_matrix(const math::Matrix4F& m) {
    Square a;
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) a[r][c] = m.element(r, c);
    }
    int order[size] = {};
    decompose(a, order);
    math::Matrix4F inverse;
    for (int column = 0; column < size; ++column) {
        // solve() overwrites this with the result, so every column starts from a fresh one.
        double unit[size] = {};
        unit[column] = 1.0;
        solve(a, order, unit);
        for (int r = 0; r < size; ++r) inverse.set_element(r, column, static_cast<float>(unit[r]));
    }
    return inverse;
}

bool matrix_finite(const math::Matrix4F& m) {
    for (float value : m.m) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

// Only exact zeros count, of either sign; a matrix with such a row has no inverse.
bool has_zero_row(const math::Matrix4F& m) {
    for (int r = 0; r < 4; ++r) {
        if (m.element(r, 0) == 0.0f && m.element(r, 1) == 0.0f && m.element(r, 2) == 0.0f && m.element(r, 3) == 0.0f)
            return true;
    }
    return false;
}

// Expects a quaternion of unit length, as nothing here normalises it. A quarter turn about z (z
// and w 0.7071) gives -1 as the second argument of set() and 1 as the fourth.
math::Matrix3F rotation_of(const math::QuaternionF& q) {
    const float x = -q.x;
    const float y = -q.y;
    const float z = -q.z;
    const float w = q.w;
    math::Matrix3F r;
    r.set(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
          2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
          2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y));
    return r;
}

void scale_matrix(math::Matrix4F& m, float x, float y, float z) { m.scale(math::Vector4F(x, y, z, 1.0f)); }

}  // namespace tovek::g
