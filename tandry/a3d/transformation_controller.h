#pragma once
// Transformation controllers: position, rotation and scale keys (shared, each may be absent,
// defaults stand in) make the 4x4 matrix of a mesh node at the local time:
//
//     matrix = inverse(base) x scale(s) x rotation(q) x translation(p)
//
// in the row-vector convention (a point p maps to p x M). The discrete kind steps from key to
// key and multiplies by base at the end. A controller never read has position 0, rotation
// (0, 0, 0, 1), scale 1 and identity matrices. A copy shares the keys and keeps the base with
// its inverse.
//
// After reading, the range is the span of the keys present: from the smallest min_time to the
// largest max_time, starting from 100000 and 0.
#include <cstdint>
#include <string>

#include "foundation/math_types.h"
#include "foundation/ptr.h"
#include "tandry/a3d/controller.h"
#include "tandry/a3d/interpolators.h"

namespace tovek::g {

template <class VectorKeys, class RotationKeys>
class BasicTransformationController : public Controller {
public:
    static constexpr float no_span_start = 100000.0f;

    BasicTransformationController();

    void update(float time) override;
    std::string damage() const override;

    // The matrix at the local time u, before any final base (steps shared by both kinds).
    math::Matrix4F matrix_at(float u) const;
    // The output: the matrix at the last update.
    const math::Matrix4F& matrix() const { return matrix_; }
    const math::Matrix4F& base() const { return base_; }
    const math::Matrix4F& inverse_base() const { return inverse_base_; }
    // The base and its inverse.
    void set_base(const math::Matrix4F& base);

    const Ptr<VectorKeys>& position_keys() const { return position_keys_; }
    const Ptr<RotationKeys>& rotation_keys() const { return rotation_keys_; }
    const Ptr<VectorKeys>& scale_keys() const { return scale_keys_; }
    void set_position_keys(Ptr<VectorKeys> keys) { position_keys_ = std::move(keys); }
    void set_rotation_keys(Ptr<RotationKeys> keys) { rotation_keys_ = std::move(keys); }
    void set_scale_keys(Ptr<VectorKeys> keys) { scale_keys_ = std::move(keys); }
    math::Vector3F default_position() const { return default_position_; }
    math::QuaternionF default_rotation() const { return default_rotation_; }
    math::Vector3F default_scale() const { return default_scale_; }
    void set_defaults(const math::Vector3F& position, const math::QuaternionF& rotation, const math::Vector3F& scale);
    float span_start() const { return span_start_; }
    float span_end() const { return span_end_; }

    // The span of the keys present becomes the range.
    void take_span_of_keys();

protected:
    // The three key records, the defaults and the base, shared by both records.
    void write_keys_and_defaults(io::OStream& out) const;
    void read_keys(io::IStream& in);
    // Then the inverse of the base and the span of the keys.
    void read_defaults_and_base(io::IStream& in);
    // The last step of update(): the discrete kind multiplies by base.
    virtual void finish_matrix(math::Matrix4F&) const {}

private:
    Ptr<VectorKeys> position_keys_;
    Ptr<RotationKeys> rotation_keys_;
    Ptr<VectorKeys> scale_keys_;
    math::Vector3F default_position_{0.0f, 0.0f, 0.0f};
    math::QuaternionF default_rotation_{0.0f, 0.0f, 0.0f, 1.0f};
    math::Vector3F default_scale_{1.0f, 1.0f, 1.0f};
    float span_start_ = 0.0f;
    float span_end_ = 1.0f;
    math::Matrix4F matrix_;
    math::Matrix4F base_;
    math::Matrix4F inverse_base_;
};

// Record: the base record, int32 tag -254, the position, rotation and scale keys as Ptr
// records, the defaults (3, 4 and 3 floats) and the base (16 floats). Tag -255 carries three
// more Ptr records (discrete keys), which are read and let go; a record without a tag of
// -256 to -254 has none and is read from its first byte after the base record.
class TransformationController : public BasicTransformationController<LinearVectorKeys, LinearRotationKeys> {
public:
    static constexpr std::int32_t record_tag = -254;
    static constexpr std::int32_t tag_with_discrete_keys = -255;
    static constexpr std::int32_t tag_untagged = -256;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
};

// Record: the base record, int32 0 (not looked at), the discrete key records, defaults, base.
class DiscreteTransformationController
    : public BasicTransformationController<DiscreteVectorKeys, DiscreteRotationKeys> {
public:
    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;

protected:
    void finish_matrix(math::Matrix4F& m) const override;
};

extern template class BasicTransformationController<LinearVectorKeys, LinearRotationKeys>;
extern template class BasicTransformationController<DiscreteVectorKeys, DiscreteRotationKeys>;

}  // namespace tovek::g
