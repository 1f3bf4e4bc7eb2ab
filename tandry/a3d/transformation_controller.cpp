/*
 * Turns position, rotation and scale keys into a node matrix and reads and writes the two record
 * kinds. An update samples the keys at the local time in matrix_at(), lets finish_matrix() add a
 * last step, and then stores the result for matrix(). The base and its inverse are kept as a pair
 * by set_base(), since matrix_at() starts from the inverse. Both readers share the helpers for
 * keys and for defaults with base, and the second helper also renews the inverse and the range, so
 * it comes last.
 */
#include "tandry/a3d/transformation_controller.h"

#include <algorithm>
#include <cmath>

#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "tandry/a3d/matrix_helpers.h"

namespace tovek::g {

template <class VectorKeys, class RotationKeys>
BasicTransformationController<VectorKeys, RotationKeys>::BasicTransformationController()
    : matrix_(math::Matrix4F::make_identity()),
      base_(math::Matrix4F::make_identity()),
      inverse_base_(math::Matrix4F::make_identity()) {}

// A disabled controller keeps the matrix of its last update.
template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::update(float time) {
    if (!is_enabled()) return;
    math::Matrix4F m = matrix_at(local_time(time));
    finish_matrix(m);
    matrix_ = m;
}

// Each step is applied after the ones before it, so their order matters: a scale placed after the
// translation would scale the position too.
template <class VectorKeys, class RotationKeys>
math::Matrix4F BasicTransformationController<VectorKeys, RotationKeys>::matrix_at(float u) const {
    const math::Vector3F p = position_keys_ ? position_keys_->value_at(u) : default_position_;
    math::QuaternionF q = default_rotation_;
    if (rotation_keys_) {
        q = rotation_keys_->value_at(u);
        // Sampled rotations are brought to length 1, so (0, 0, 0, 2) becomes (0, 0, 0, 1). The
        // default rotation skips this and is used as given.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Without keys the rotation is all zeros, whose block is the identity as it stands.
        if (length != 0.0f) q = math::QuaternionF(q.x / length, q.y / length, q.z / length, q.w / length);
    }
    const math::Vector3F s = scale_keys_ ? scale_keys_->value_at(u) : default_scale_;
    math::Matrix4F m = inverse_base_;
    scale_matrix(m, s.x, s.y, s.z);
    m.rotate(rotation_of(q));
    m.translate(p);
    return m;
}

template <class VectorKeys, class RotationKeys>
std::string BasicTransformationController<VectorKeys, RotationKeys>::damage() const {
    // Absent keys count as finite, since the defaults stand in for them.
    const bool keys_finite = (!position_keys_ || position_keys_->times_finite()) &&
                             (!rotation_keys_ || rotation_keys_->times_finite()) &&
                             (!scale_keys_ || scale_keys_->times_finite());
    if (!keys_finite) return "a key time is not a finite number";
    if (!matrix_finite(base_)) return "a base matrix is not finite";
    // A matrix with a row of zeros has no inverse, and matrix_at() starts from the inverse of the
    // base.
    if (has_zero_row(base_)) return "a base matrix has a row of zeros";
    return std::string();
}

// Changes the base and its inverse together; code that set base_ alone would leave matrix_at()
// working with the old inverse.
template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::set_base(const math::Matrix4F& base) {
    base_ = base;
    inverse_base_ = inverse_matrix(base);
}

template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::set_defaults(const math::Vector3F& position,
                                                                           const math::QuaternionF& rotation,
                                                                           const math::Vector3F& scale) {
    default_position_ = position;
    default_rotation_ = rotation;
    default_scale_ = scale;
}

// Position keys from 2 to 5 and rotation keys from 1 to 4 give the range 1 to 5. With no keys at
// all the starting values remain, so the range starts at 100000 and ends at 0.
template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::take_span_of_keys() {
    span_start_ = no_span_start;
    span_end_ = 0.0f;
    const auto extend = [this](float min_time, float max_time) {
        span_start_ = std::min(span_start_, min_time);
        span_end_ = std::max(span_end_, max_time);
    };
    if (position_keys_) extend(position_keys_->min_time(), position_keys_->max_time());
    if (rotation_keys_) extend(rotation_keys_->min_time(), rotation_keys_->max_time());
    if (scale_keys_) extend(scale_keys_->min_time(), scale_keys_->max_time());
    set_range_start(span_start_);
    set_range_end(span_end_);
}

// The order must match read_keys() followed by read_defaults_and_base(). Reading is split in two
// because one record form has further keys between those parts.
template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::write_keys_and_defaults(io::OStream& out) const {
    out << position_keys_ << rotation_keys_ << scale_keys_ << default_position_ << default_rotation_ << default_scale_
        << base_;
}

template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::read_keys(io::IStream& in) {
    in >> position_keys_ >> rotation_keys_ >> scale_keys_;
}

template <class VectorKeys, class RotationKeys>
void BasicTransformationController<VectorKeys, RotationKeys>::read_defaults_and_base(io::IStream& in) {
    // Read into a local so that the base goes through set_base(), which renews the inverse.
    math::Matrix4F base = base_;
    in >> default_position_ >> default_rotation_ >> default_scale_ >> base;
    set_base(base);
    take_span_of_keys();
}

template class BasicTransformationController<LinearVectorKeys, LinearRotationKeys>;
template class BasicTransformationController<DiscreteVectorKeys, DiscreteRotationKeys>;

// The current tag is written whatever tag was read, so a record that came with discrete keys is
// written back without them.
void TransformationController::write(io::OStream& out) const {
    Controller::write(out);
    out << record_tag;
    write_keys_and_defaults(out);
}

void TransformationController::read(io::IStream& in) {
    Controller::read(in);
    std::int32_t tag = 0;
    in >> tag;
    // Any other value, such as 7, is no tag but the first four bytes of the position keys. The
    // stream steps back over them so that read_keys() sees them, which needs a seekable stream.
    if (tag != record_tag && tag != tag_with_discrete_keys && tag != tag_untagged) {
        in.seekg(-4, std::ios_base::cur);
        tag = tag_untagged;
    }
    read_keys(in);
    // These three records stand between the keys and the defaults, so they must be read to reach
    // what follows, even though they are dropped at the end of the block.
    if (tag == tag_with_discrete_keys) {
        Ptr<DiscreteVectorKeys> unused_positions;
        Ptr<DiscreteRotationKeys> unused_rotations;
        Ptr<DiscreteVectorKeys> unused_scales;
        in >> unused_positions >> unused_rotations >> unused_scales;
    }
    read_defaults_and_base(in);
}

void DiscreteTransformationController::write(io::OStream& out) const {
    Controller::write(out);
    out << std::int32_t(0);
    write_keys_and_defaults(out);
}

// The four bytes after the base record are consumed whatever they hold; unlike the linear kind,
// nothing steps back.
void DiscreteTransformationController::read(io::IStream& in) {
    Controller::read(in);
    std::int32_t unused = 0;
    in >> unused;
    read_keys(in);
    read_defaults_and_base(in);
}

// Multiplying by the base on the right undoes its inverse at the start of matrix_at(): with
// neutral position, rotation and scale the two cancel to the identity. For this kind matrix()
// therefore differs from matrix_at() unless the base has no effect.
void DiscreteTransformationController::finish_matrix(math::Matrix4F& m) const {
    m = math::multiply_matrix4f(m, base());
}

}  // namespace tovek::g
