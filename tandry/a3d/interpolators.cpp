/*
 * Supplies the blends that value_at() of the linear interpolator applies between two neighbouring
 * keys.
 */
#include "tandry/a3d/interpolators.h"

namespace tovek::g {

// Integer keys come here too: 1 and 2 at 0.5 give 1.5, which value_at() cuts to 1.
float blend(float a, float b, float u) { return a + (b - a) * u; }

math::Vector3F blend(const math::Vector3F& a, const math::Vector3F& b, float u) {
    return math::Vector3F(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u);
}

math::QuaternionF blend(const math::QuaternionF& a, const math::QuaternionF& b, float u) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    math::QuaternionF second = b;
    // A quaternion and its negative are the same rotation; flipping b selects the shorter arc.
    if (d < 0.0f) {
        second = math::QuaternionF(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    float first_weight = 1.0f - u;
    float second_weight = u;
    // Nearly equal rotations blend linearly: the sine below would be close to 0.
    if (1.0f - d > 0.01f) {
        // At right angles (d = 0) and u = 0.5 both weights are 0.7071.
        const float omega = std::acos(d);
        const float sine = std::sin(omega);
        first_weight = std::sin((1.0f - u) * omega) / sine;
        second_weight = std::sin(u * omega) / sine;
    }
    return math::QuaternionF(first_weight * a.x + second_weight * second.x, first_weight * a.y + second_weight * second.y,
                             first_weight * a.z + second_weight * second.z, first_weight * a.w + second_weight * second.w);
}

}  // namespace tovek::g
