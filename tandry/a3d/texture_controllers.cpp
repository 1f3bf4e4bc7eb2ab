/*
 * Drives a material's texture from animation time. Each update turns the global time into a local
 * one and hands the target material either a frame number or a texture matrix. The matrix
 * controller samples five channels, falling back on a fixed value where a channel has no keys, and
 * passes them to texture_matrix(). Reading a record ends by resetting the controller's range from
 * the animation or the keys just read, so that step must follow the base record.
 */
#include "tandry/a3d/texture_controllers.h"

#include <algorithm>
#include <cmath>

#include "foundation/shared_objects.h"
#include "tandry/a3d/material.h"

namespace tovek::tandry::a3d {

void TextureAnimationController::update(float time) {
    if (!is_enabled() || !animation_) return;
    const float local = local_time(time);
    if (auto* material = dynamic_cast<Material*>(target())) material->set_frame(animation_->frame_at(local));
}

void TextureAnimationController::write(io::OStream& out) const {
    Controller::write(out);
    io::write_shared_ptr(out, animation_);
}

void TextureAnimationController::read(io::IStream& in) {
    Controller::read(in);
    io::read_shared_ptr(in, animation_);
    // The parameter is a by-value copy of the pointer, so passing the member itself is fine. The
    // call is made for the range, which is set here after the base record has been read.
    set_animation(animation_);
}

std::string TextureAnimationController::damage() const { return animation_ ? animation_->damage() : std::string(); }

// A null animation leaves the range as it was.
void TextureAnimationController::set_animation(std::shared_ptr<TextureAnimation> animation) {
    animation_ = std::move(animation);
    if (!animation_) return;
    set_range_start(animation_->start_time());
    set_range_end(animation_->end_time());
}

// Row 2 holds the translation, because the third coordinate is 1. With u_scale 2 and the rest
// neutral, u = 1 becomes 0.5 about the centre, then 1, then 1.5, while u = 0.5 stays put.
math::Matrix4F texture_matrix(float u_offset, float v_offset, float u_scale, float v_scale, float rotation) {
    math::Matrix4F m = math::Matrix4F::make_identity();
    m.set_element(2, 0, -u_offset - 0.5f);
    m.set_element(2, 1, -v_offset - 0.5f);
    if (rotation != 0.0f) {
        const float cosine = std::cos(-rotation);
        const float sine = std::sin(-rotation);
        math::Matrix4F turn = math::Matrix4F::make_identity();
        turn.set_element(0, 0, cosine);
        turn.set_element(0, 1, sine);
        turn.set_element(1, 0, -sine);
        turn.set_element(1, 1, cosine);
        m = math::multiply_matrix4f(m, turn);
    }
    if (u_scale != 1.0f || v_scale != 1.0f) m.scale(math::Vector4F(u_scale, v_scale, 1.0f, 1.0f));
    // The centre is moved back only after the turn and the scale; added earlier, it would be
    // turned and scaled as well.
    m.set_element(2, 0, m.element(2, 0) + 0.5f);
    m.set_element(2, 1, m.element(2, 1) + 0.5f);
    return m;
}

template <class ChannelKeys>
BasicTextureTransformationController<ChannelKeys>::BasicTextureTransformationController()
    : matrix_(math::Matrix4F::make_identity()) {}

// The matrix is kept even when the target is not a Material, so matrix() still follows the time. A
// disabled controller keeps its last one.
template <class ChannelKeys>
void BasicTextureTransformationController<ChannelKeys>::update(float time) {
    if (!is_enabled()) return;
    matrix_ = matrix_at(local_time(time));
    if (auto* material = dynamic_cast<Material*>(target())) material->set_texture_transform(matrix_);
}

template <class ChannelKeys>
math::Matrix4F BasicTextureTransformationController<ChannelKeys>::matrix_at(float u) const {
    float channel[channel_count];
    for (int i = 0; i < channel_count; ++i) channel[i] = keys_[i].is_empty() ? values_[i] : keys_[i].value_at(u);
    return texture_matrix(channel[u_offset], channel[v_offset], channel[u_scale], channel[v_scale], channel[rotation]);
}

// A channel with keys rules out identity even if its keys hold only neutral values. The values are
// compared exactly.
template <class ChannelKeys>
bool BasicTextureTransformationController<ChannelKeys>::is_identity() const {
    const float identity[channel_count] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    for (int i = 0; i < channel_count; ++i) {
        if (!keys_[i].is_empty() || values_[i] != identity[i]) return false;
    }
    return true;
}

template <class ChannelKeys>
void BasicTextureTransformationController<ChannelKeys>::write(io::OStream& out) const {
    Controller::write(out);
    for (const ChannelKeys& channel : keys_) channel.write(out);
    for (float value : values_) out << value;
}

// Must take the fields in the order write() puts them: all five key records first, then the five
// values.
template <class ChannelKeys>
void BasicTextureTransformationController<ChannelKeys>::read(io::IStream& in) {
    Controller::read(in);
    for (ChannelKeys& channel : keys_) channel.read(in);
    for (float& value : values_) in >> value;
    take_span_of_keys();
}

template <class ChannelKeys>
std::string BasicTextureTransformationController<ChannelKeys>::damage() const {
    for (const ChannelKeys& channel : keys_) {
        if (!channel.times_finite()) return "a key time is not a finite number";
    }
    return std::string();
}

// The end never falls below 0 and the start never rises above 100000, whatever the key times are.
template <class ChannelKeys>
void BasicTextureTransformationController<ChannelKeys>::take_span_of_keys() {
    span_start_ = no_span_start;
    span_end_ = 0.0f;
    for (const ChannelKeys& channel : keys_) {
        span_start_ = std::min(span_start_, channel.min_time());
        span_end_ = std::max(span_end_, channel.max_time());
    }
    set_range_start(span_start_);
    set_range_end(span_end_);
}

// The template bodies are in this file, so another key type needs its own instantiation here to
// link.
template class BasicTextureTransformationController<g::LinearFloatKeys>;
template class BasicTextureTransformationController<g::DiscreteFloatKeys>;

}  // namespace tovek::tandry::a3d
