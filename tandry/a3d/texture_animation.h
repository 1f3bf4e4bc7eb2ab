#pragma once
// Which texture frame a material shows at a time: a sequence of frames of equal duration, or
// a switcher driven by keys. Both clamp the frame to the frames they have.
//
// TextureSequence record: int32 version 0 (not looked at), frame duration, start (floats),
// frame count (int32). TextureSwitcher record: uint8 version 0 (not looked at), end (float),
// names (io list of strings, kept but not drawn), the keys (a discrete record of int keys),
// frame count (int32).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "tandry/a3d/interpolators.h"
#include "tandry/a3d/stream_names.h"

namespace tovek::tandry::a3d {

class TextureAnimation : public io::Object {
public:
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
    virtual std::int32_t frame_at(float time) const = 0;
    virtual float start_time() const = 0;
    virtual float end_time() const = 0;
    // What makes the data unusable, or empty.
    virtual std::string damage() const { return std::string(); }
};

class TextureSequence final : public TextureAnimation {
public:
    static constexpr const char* stream_name = stream_names::texture_sequence;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
    // (time - start) / duration truncated, held inside the frames; frame 0 with one frame or none.
    std::int32_t frame_at(float time) const override;
    float start_time() const override { return start_; }
    // frame_count x duration + start.
    float end_time() const override;

    void set_fps(float fps) { frame_duration_ = 1.0f / fps; }
    float fps() const { return 1.0f / frame_duration_; }
    void set_start_time(float time) { start_ = time; }
    void set_frame_count(std::int32_t count) { frame_count_ = count; }
    std::int32_t frame_count() const { return frame_count_; }
    void set_frame_duration(float duration) { frame_duration_ = duration; }
    float frame_duration() const { return frame_duration_; }

private:
    std::int32_t frame_count_ = 0;
    float frame_duration_ = 0.033f;
    float start_ = 0.0f;
};

class TextureSwitcher final : public TextureAnimation {
public:
    static constexpr const char* stream_name = stream_names::texture_switcher;

    void write(io::OStream& out) const override;
    void read(io::IStream& in) override;
    // The frame of the last key at or before the time (the first key's before it), held inside
    // the frames; frame 0 without keys.
    std::int32_t frame_at(float time) const override;
    float start_time() const override { return 0.0f; }
    float end_time() const override { return end_; }
    std::string damage() const override;

    void add_key(float time, std::int32_t frame) { keys_.add_key(time, frame); }
    // No frames and no keys.
    void clear();
    void set_frame_count(std::int32_t count) { frame_count_ = count; }
    std::int32_t frame_count() const { return frame_count_; }
    void set_end(float end) { end_ = end; }
    const std::vector<std::string>& names() const { return names_; }
    void set_names(std::vector<std::string> names) { names_ = std::move(names); }
    const g::DiscreteIntKeys& keys() const { return keys_; }

private:
    std::vector<std::string> names_;
    std::int32_t frame_count_ = 0;
    g::DiscreteIntKeys keys_;
    float end_ = 1.0e12f;
};

}  // namespace tovek::tandry::a3d
