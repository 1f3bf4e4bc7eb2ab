/*
 * Keeps frame extremes and a frame rate, each over its own timer window that tick() checks and
 * restarts.
 */
#include "foundation/frame_stats.h"

namespace tovek {

FrameStats::FrameStats() = default;

void FrameStats::tick() {
    const std::int64_t frame = frame_timer_.ticks();
    if (extremes_window_.ticks() <= extremes_window_.ticks_per_second() * 2) {
        if (frame < shortest_) shortest_ = frame;
        if (frame > longest_) longest_ = frame;
    } else {
        // The frame that finds the window over seeds both extremes of the next.
        shortest_ = longest_ = frame;
        extremes_window_.restart();
    }
    ++frame_count_;
    if (fps_window_.ticks() <= fps_window_.ticks_per_second() / 2) return;
    // For example, 31 frames in 516 ms give about 60.08.
    fps_ = static_cast<double>(frame_count_) * 1000.0 / static_cast<double>(fps_window_.running_ms());
    frame_count_ = 0;
    fps_window_.restart();
}

float FrameStats::longest_frame_seconds() const {
    return static_cast<float>(longest_) / static_cast<float>(frame_timer_.ticks_per_second());
}

}  // namespace tovek
