#pragma once
// Small value types for positions, sizes and transforms: two-component points, vectors and
// sizes (int for the user interface and the farm, float for drawing), an integer rectangle, a
// float bounding box, three-component float points and vectors, quaternions, and 3x3 and 4x4
// float matrices. All are plain copyable records. A default-made value is zero in every
// component (a default rectangle is the empty one at the origin, a default matrix all zeros), so
// a value made by default and read before it is set is the same in every build and every run.
//
// Matrices use the row-vector convention: a point p is transformed as p x M, the translation
// lives in row 3 (elements 12, 13, 14), and a transform added by post-multiplication acts
// after the ones already in the matrix.
#include <algorithm>
#include <cstdint>

namespace tovek::math {

template <class T>
struct Point2 {
    T x{}, y{};

    Point2() = default;
    constexpr Point2(T x_, T y_) : x(x_), y(y_) {}

    constexpr T coord_x() const { return x; }
    constexpr T coord_y() const { return y; }
    void set_x(T value) { x = value; }
    void set_y(T value) { y = value; }

    friend constexpr bool operator==(const Point2&, const Point2&) = default;
};

template <class T>
struct Vector2 {
    T x{}, y{};

    Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    // The offset from one point to another: (to.x - from.x, to.y - from.y).
    constexpr Vector2(const Point2<T>& from, const Point2<T>& to) : x(to.x - from.x), y(to.y - from.y) {}

    constexpr T coord_x() const { return x; }
    constexpr T coord_y() const { return y; }
    void set_x(T value) { x = value; }
    void set_y(T value) { y = value; }

    // int: the square root of x*x + y*y in double precision, cut to an integer.
    // float: the square root in single precision.
    T length() const;

    constexpr Vector2 operator*(T factor) const { return Vector2(x * factor, y * factor); }

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

template <>
std::int32_t Vector2<std::int32_t>::length() const;
template <>
float Vector2<float>::length() const;

template <class T>
constexpr Point2<T> operator+(const Point2<T>& point, const Vector2<T>& offset) {
    return Point2<T>(point.x + offset.x, point.y + offset.y);
}

template <class T>
struct Dimensions2 {
    T width{}, height{};

    Dimensions2() = default;
    constexpr Dimensions2(T width_, T height_) : width(width_), height(height_) {}

    void set_width(T value) { width = value; }
    void set_height(T value) { height = value; }

    friend constexpr bool operator==(const Dimensions2&, const Dimensions2&) = default;
};

using Point2I = Point2<std::int32_t>;
using Point2F = Point2<float>;
using Vector2I = Vector2<std::int32_t>;
using Vector2F = Vector2<float>;
using Dimensions2I = Dimensions2<std::int32_t>;

// Length of the float vector from a to b.
float point_distance(const Point2F& a, const Point2F& b);

// The top-left corner and the exclusive bottom-right corner.
struct Rect2 {
    Point2I top_left, bottom_right_corner;

    Rect2() = default;
    constexpr Rect2(const Point2I& corner, const Dimensions2I& size)
        : top_left(corner), bottom_right_corner(corner.x + size.width, corner.y + size.height) {}

    constexpr std::int32_t left() const { return top_left.x; }
    constexpr std::int32_t top() const { return top_left.y; }
    constexpr std::int32_t right() const { return bottom_right_corner.x; }
    constexpr std::int32_t bottom() const { return bottom_right_corner.y; }
    constexpr Point2I bottom_right() const { return bottom_right_corner; }
    constexpr std::int32_t width() const { return right() - left(); }
    constexpr std::int32_t height() const { return bottom() - top(); }
    constexpr Dimensions2I size() const { return Dimensions2I(width(), height()); }

    // Narrower or lower than one pixel.
    constexpr bool is_empty() const { return width() < 1 || height() < 1; }
    // The overlap: the larger top-left and the smaller bottom-right coordinates, the
    // bottom-right corner raised to the top-left one where it would lie before it.
    constexpr Rect2 intersection(const Rect2& other) const {
        Rect2 result;
        result.top_left = Point2I(std::max(left(), other.left()), std::max(top(), other.top()));
        result.bottom_right_corner = Point2I(std::max(result.top_left.x, std::min(right(), other.right())),
                                             std::max(result.top_left.y, std::min(bottom(), other.bottom())));
        return result;
    }

    // left <= x < right and top <= y < bottom.
    constexpr bool contains(const Point2I& p) const {
        return left() <= p.x && p.x < right() && top() <= p.y && p.y < bottom();
    }

    friend constexpr bool operator==(const Rect2&, const Rect2&) = default;
};

struct Box2F {
    Point2F min, max;

    void set(float x0, float y0, float x1, float y1) {
        min = Point2F(x0, y0);
        max = Point2F(x1, y1);
    }
    // Grows the box to take in the rectangle (x0, y0)-(x1, y1), one edge at a time.
    void extend(float x0, float y0, float x1, float y1);
    void extend(const Point2F& p) { extend(p.x, p.y, p.x, p.y); }

    void set_min_x(float value) { min.x = value; }
    void set_min_y(float value) { min.y = value; }
    void set_max_x(float value) { max.x = value; }
    void set_max_y(float value) { max.y = value; }
};

template <class T>
struct Point3 {
    T x{}, y{}, z{};

    Point3() = default;
    constexpr Point3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr T coord_x() const { return x; }
    constexpr T coord_y() const { return y; }
    constexpr T coord_z() const { return z; }

    friend constexpr bool operator==(const Point3&, const Point3&) = default;
};

template <class T>
struct Vector3 {
    T x{}, y{}, z{};

    Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    void set(T x_, T y_, T z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    constexpr T coord_x() const { return x; }
    constexpr T coord_y() const { return y; }
    constexpr T coord_z() const { return z; }

    constexpr T squared_length() const { return x * x + y * y + z * z; }
    T length() const;

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

template <>
float Vector3<float>::length() const;

using Point3F = Point3<float>;
using Vector3F = Vector3<float>;
using Point3I = Point3<std::int32_t>;
using Vector3I = Vector3<std::int32_t>;

constexpr Vector3F point3f_to_vector3f(const Point3F& p) { return Vector3F(p.x, p.y, p.z); }

// A rotation of the keyframe animations: x, y, z and w, w last (the real part). Plain
// components; the users normalise where they need a unit quaternion.
template <class T>
struct Quaternion {
    T x{}, y{}, z{}, w{};

    Quaternion() = default;
    constexpr Quaternion(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

using QuaternionF = Quaternion<float>;

// Per-axis factors; made from three of them with w = 1.
struct Vector4F {
    float x{}, y{}, z{}, w{};

    Vector4F() = default;
    constexpr Vector4F(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(1.0f) {}
    constexpr Vector4F(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Nine floats row by row; element (r, c) at index 3r + c.
struct Matrix3F {
    float m[9]{};

    Matrix3F() = default;
    // The rotation by angle (radians) about the axis; see set_rotation.
    Matrix3F(const Vector3F& axis, float angle) { set_rotation(axis, angle); }

    void set_identity();
    void set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
    // The rotation for row vectors (p x R) about the axis. An axis of length exactly 0 gives the
    // identity whatever the angle.
    void set_rotation(const Vector3F& axis, float angle);

    float operator[](int index) const { return m[index]; }
    float& operator[](int index) { return m[index]; }
    float element(int row, int column) const { return m[3 * row + column]; }
};

// Sixteen floats row by row; element (r, c) at index 4r + c.
struct Matrix4F {
    float m[16]{};

    Matrix4F() = default;

    static Matrix4F make_identity();
    void load_identity();
    void set(const float (&values)[16]);
    void set_element(int row, int column, float value) { m[4 * row + column] = value; }
    float element(int row, int column) const { return m[4 * row + column]; }
    float operator[](int index) const { return m[index]; }
    float& operator[](int index) { return m[index]; }

    // M becomes M x T(t): the translation acts after what the matrix already does.
    void translate(const Vector3F& t);
    // M becomes M x diag(s.x, s.y, s.z, s.w): column j is multiplied by component j.
    void scale(const Vector4F& s);
    // M becomes M x R4, R4 holding R in its upper-left 3x3 block and 1 at (3, 3).
    void rotate(const Matrix3F& r);

    // Exact comparison with the identity, without tolerance.
    bool is_identity() const;
};

// The product a x b.
Matrix4F multiply_matrix4f(const Matrix4F& a, const Matrix4F& b);
// The affine transform of the point (no division): x' = x*m0 + y*m4 + z*m8 + m12 and so on.
Point3F transform_point3f(const Point3F& p, const Matrix4F& m);
void transform_point3f_in_place(Point3F& p, const Matrix4F& m);

// value < low gives low, otherwise value > high gives high (so with low > high the first test
// wins for values below low).
inline void clamp_int(std::int32_t& value, std::int32_t low, std::int32_t high) {
    if (value < low) {
        value = low;
    } else if (value > high) {
        value = high;
    }
}

}  // namespace tovek::math
