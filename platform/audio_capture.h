#pragma once
// What the headless output mixes, kept for whoever takes it (tests listen to it): stereo
// samples in blocks of a second. Growing never moves what is kept, and once the buffer holds
// `limit` samples plus a trim's worth, the oldest blocks go and are used again, so a program
// that runs headless for hours neither copies its past sound nor takes new memory for it.
//
//     AudioCapture capture(limit, trim);
//     capture.append(frames, [&](std::int16_t* out, std::size_t n) { mixer.mix(out, n); });
//     std::vector<std::int16_t> samples = capture.take();
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/audio_mixer.h"

namespace platform {

class AudioCapture {
public:
    // Samples a block holds: one second of the mixer's stereo.
    static constexpr std::size_t kBlockSamples = std::size_t{Mixer::kOutputRate} * 2;

    // Keeps at least `limit` samples (the newest) and at most `limit` + `trim` (both even).
    AudioCapture(std::size_t limit, std::size_t trim);

    // Appends `frames` stereo frames that `fill(out, n)` writes, n frames at a time (a block's
    // room each).
    void append(std::size_t frames, const std::function<void(std::int16_t* out, std::size_t frames)>& fill);
    // Every sample kept, the oldest first; the buffer is empty afterwards.
    std::vector<std::int16_t> take();
    // Empties the buffer and lets go of its memory.
    void clear();
    std::size_t size() const { return samples_; }

private:
    std::size_t limit_;
    std::size_t trim_;
    std::deque<std::vector<std::int16_t>> blocks_;
    std::vector<std::vector<std::int16_t>> spare_;
    std::size_t samples_ = 0;
};

}  // namespace platform
