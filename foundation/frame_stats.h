#pragma once
// Frame statistics of the in-house application: frames per second over windows of more than
// half a second, and the shortest and longest frame within a two-second window. All timers
// read performance_counter(), at the frequency its clock has when they are read.
#include <cstdint>

#include "foundation/helpers.h"

namespace tovek {

class FrameStats {
public:
    FrameStats();

    // Counts one frame whose length is the frame timer's ticks; the owner restarts the frame
    // timer after every tick.
    void tick();

    TickTimer& frame_timer() { return frame_timer_; }
    double fps() const { return fps_; }
    std::int64_t shortest_ticks() const { return shortest_; }
    std::int64_t longest_ticks() const { return longest_; }
    float longest_frame_seconds() const;

private:
    TickTimer frame_timer_;
    double fps_ = 0.0;
    std::uint64_t frame_count_ = 0;
    std::int64_t shortest_ = 10'000'000'000'000;
    std::int64_t longest_ = 0;
    TickTimer fps_window_;
    TickTimer extremes_window_;
};

}  // namespace tovek
