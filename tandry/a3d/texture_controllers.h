#pragma once
// Controllers of a material's texture: the frame shown (from a texture animation) and the
// texture matrix (offset, scale and rotation of the texture coordinates about the texture's
// centre). Their target is the material of the list that holds them; a target of another
// class is left alone.
//
// TextureAnimationController record: the base controller record, then the animation as a
// shared-pointer record (one animation shared by several controllers is stored once). After
// reading, the range is the animation's [start_time, end_time).
//
// Texture transformation records: the base controller record, the five channel records (u
// offset, v offset, u scale, v scale, rotation in radians; linear or discrete float keys),
// then the five values used by channels without keys. After reading, the range is the span of
// the five channels, starting from 100000 and 0.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "tandry/a3d/controller.h"
#include "tandry/a3d/interpolators.h"
#include "tandry/a3d/stream_names.h"
#include "tandry/a3d/texture_animation.h"

namespace tovek::tandry::a3d {

class TextureAnimationController final : public g::Controller {
public:
    static constexpr const char* stream_name = stream_names::texture_animation_controller;

    // Shows the animation's frame at the local time; nothing without an animation.
    void update(float time) override;
    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
    std::string damage() const override;

    const std::shared_ptr<TextureAnimation>& animation() const { return animation_; }
    // The range becomes the animation's.
    void set_animation(std::shared_ptr<TextureAnimation> animation);

private:
    std::shared_ptr<TextureAnimation> animation_;
};

// The matrix that maps texture coordinates (u, v, 1, 1) to the ones drawn: offset, then turned
// by -rotation and scaled about the centre (0.5, 0.5).
math::Matrix4F texture_matrix(float u_offset, float v_offset, float u_scale, float v_scale, float rotation);

template <class ChannelKeys>
class BasicTextureTransformationController : public g::Controller {
public:
    static constexpr float no_span_start = 100000.0f;
    enum Channel { u_offset, v_offset, u_scale, v_scale, rotation, channel_count };

    BasicTextureTransformationController();

    // Sets the texture matrix of the local time on the material.
    void update(float time) override;
    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
    std::string damage() const override;

    // All channels without keys and the values 0, 0, 1, 1, 0.
    bool is_identity() const;
    math::Matrix4F matrix_at(float u) const;
    const math::Matrix4F& matrix() const { return matrix_; }

    ChannelKeys& keys(Channel channel) { return keys_[channel]; }
    const ChannelKeys& keys(Channel channel) const { return keys_[channel]; }
    float value(Channel channel) const { return values_[channel]; }
    void set_value(Channel channel, float value) { values_[channel] = value; }
    float span_start() const { return span_start_; }
    float span_end() const { return span_end_; }
    // The span of the channels (those without keys too) becomes the range.
    void take_span_of_keys();

private:
    ChannelKeys keys_[channel_count];
    float values_[channel_count] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    float span_start_ = 0.0f;
    float span_end_ = 1.0f;
    math::Matrix4F matrix_;
};

class TextureTransformationController final : public BasicTextureTransformationController<g::LinearFloatKeys> {
public:
    static constexpr const char* stream_name = stream_names::texture_transformation_controller;
};

class DiscreteTextureTransformationController final
    : public BasicTextureTransformationController<g::DiscreteFloatKeys> {
public:
    static constexpr const char* stream_name = stream_names::discrete_texture_transformation_controller;
};

extern template class BasicTextureTransformationController<g::LinearFloatKeys>;
extern template class BasicTextureTransformationController<g::DiscreteFloatKeys>;

}  // namespace tovek::tandry::a3d
