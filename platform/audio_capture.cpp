/*
 * Appended audio fills fixed-size blocks in a queue; once the total reaches a threshold, whole
 * blocks leave the front and their storage goes to a spare list that later appends draw on first.
 * samples_ must always equal the sum of the block sizes.
 */
#include "platform/audio_capture.h"

#include <algorithm>

namespace platform {

AudioCapture::AudioCapture(std::size_t limit, std::size_t trim) : limit_(limit), trim_(trim) {}

void AudioCapture::append(std::size_t frames,
                          const std::function<void(std::int16_t* out, std::size_t frames)>& fill)
{
    while (frames > 0) {
        if (blocks_.empty() || blocks_.back().size() == kBlockSamples) {
            if (spare_.empty()) {
                blocks_.emplace_back();
                blocks_.back().reserve(kBlockSamples);
            } else {
                blocks_.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
        }
        std::vector<std::int16_t>& block = blocks_.back();
        // Halving turns room in samples into frames. Blocks grow by whole pairs, so one that isn't
        // full fits at least one frame and the loop advances.
        const std::size_t now = std::min(frames, (kBlockSamples - block.size()) / 2);
        const std::size_t start = block.size();
        block.resize(start + now * 2);
        fill(block.data() + start, now);
        samples_ += now * 2;
        frames -= now;
    }
    if (samples_ < limit_ + trim_)
        return;
    // With a limit of 3 blocks and 4.5 held, one goes, leaving 3.5; dropping another would leave
    // 2.5, so the loop stops.
    while (!blocks_.empty() && samples_ - blocks_.front().size() >= limit_) {
        samples_ -= blocks_.front().size();
        blocks_.front().clear();
        spare_.push_back(std::move(blocks_.front()));
        blocks_.pop_front();
    }
}

std::vector<std::int16_t> AudioCapture::take()
{
    std::vector<std::int16_t> out;
    out.reserve(samples_);
    for (const std::vector<std::int16_t>& block : blocks_)
        out.insert(out.end(), block.begin(), block.end());
    clear();
    return out;
}

void AudioCapture::clear()
{
    blocks_.clear();
    spare_.clear();
    samples_ = 0;
}

}  // namespace platform
