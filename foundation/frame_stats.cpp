#include "foundation/frame_stats.h"

namespace tovek {

FrameStats::FrameStats()
    : half_second_(TickTimer::frequency() / 2), two_seconds_(TickTimer::frequency() * 2) {}

void FrameStats::tick() {
    const std::int64_t frame = frame_timer_.ticks();
    if (extremes_window_.ticks() <= two_seconds_) {
        if (frame < shortest_) shortest_ = frame;
        if (frame > longest_) longest_ = frame;
    } else {
        shortest_ = longest_ = frame;
        extremes_window_.restart();
    }
    ++frame_count_;
    if (fps_window_.ticks() <= half_second_) return;
    fps_ = static_cast<double>(frame_count_) * 1000.0 / static_cast<double>(fps_window_.running_ms());
    frame_count_ = 0;
    fps_window_.restart();
}

float FrameStats::longest_frame_seconds() const {
    return static_cast<float>(longest_) / static_cast<float>(TickTimer::frequency());
}

}  // namespace tovek
