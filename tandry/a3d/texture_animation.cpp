/*
 * Works out the texture frame for a time and streams the data it depends on. TextureSequence
 * computes the frame from start and duration, while TextureSwitcher looks it up in its keys.
 */
#include "tandry/a3d/texture_animation.h"

#include <cmath>

#include "foundation/stream_operators.h"

namespace tovek::tandry::a3d {

namespace {

// The frame held inside [0, count - 1]; a number that is none gives 0.
std::int32_t frame_inside(float frame, std::int32_t count) {
    // Written as a negation so that NaN, which fails any comparison, also ends here and does not
    // reach the cast.
    if (!(frame >= 0.0f)) return 0;
    // Compared as float, so a huge or infinite quotient is caught before the cast to int32.
    if (frame >= static_cast<float>(count)) return count - 1;
    return static_cast<std::int32_t>(frame);
}

}  // namespace

void TextureSequence::write(io::OStream& out) const {
    out << std::int32_t(0) << frame_duration_ << start_ << frame_count_;
}

void TextureSequence::read(io::IStream& in) {
    std::int32_t version = 0;
    in >> version >> frame_duration_ >> start_ >> frame_count_;
}

std::int32_t TextureSequence::frame_at(float time) const {
    // With start 1, duration 0.5 and 4 frames, time 2.2 gives 2.4 and so frame 2; time 3 gives 4,
    // held at frame 3.
    if (frame_count_ <= 1) return 0;
    // Truncated toward zero: anything from -1 to 1 is frame 0.
    return frame_inside(std::trunc((time - start_) / frame_duration_), frame_count_);
}

float TextureSequence::end_time() const { return static_cast<float>(frame_count_) * frame_duration_ + start_; }

void TextureSwitcher::write(io::OStream& out) const {
    out << std::uint8_t(0) << end_ << names_;
    keys_.write(out);
    out << frame_count_;
}

void TextureSwitcher::read(io::IStream& in) {
    std::uint8_t version = 0;
    in >> version >> end_ >> names_;
    keys_.read(in);
    in >> frame_count_;
}

std::int32_t TextureSwitcher::frame_at(float time) const {
    if (keys_.is_empty()) return 0;
    const std::int32_t frame = keys_.value_at(time);
    if (frame >= frame_count_) return frame_count_ - 1;
    if (frame < 0) return 0;
    return frame;
}

std::string TextureSwitcher::damage() const {
    return keys_.times_finite() ? std::string() : "a key time is not a finite number";
}

// The end time and the names keep their values.
void TextureSwitcher::clear() {
    frame_count_ = 0;
    keys_.clear();
}

}  // namespace tovek::tandry::a3d
