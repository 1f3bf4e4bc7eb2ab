#pragma once
// Moves a float position along a PositionsPath at a speed in pixels per second, segment by
// segment, forwards or backwards, once or round and round.
//
//     PositionsPathFollower follower(path);
//     follower.set_speed(120);
//     follower.start(false);
//     follower.update(0.01f);          // every update step
//     draw_at(follower.position());
#include "foundation/math_types.h"
#include "tandry/spots/positions_path.h"

namespace tovek::tandry {

class PositionsPathFollower {
public:
    // The path is not owned and is read again on every segment.
    explicit PositionsPathFollower(const PositionsPath& path);
    ~PositionsPathFollower();
    PositionsPathFollower(const PositionsPathFollower&) = delete;
    PositionsPathFollower& operator=(const PositionsPathFollower&) = delete;

    // Places the follower on the first point (the last one in reverse). An empty path is
    // reported and thrown.
    void start(bool reverse);
    void finish();
    // Nothing while finished or at a speed of 0 or less. A path that ends finishes the follower
    // on its last point; a looping follower runs on from the other end, unless every segment
    // has length 0, which finishes it.
    void update(float seconds);

    void set_speed(float speed) { speed_ = speed; }
    float speed() const { return speed_; }
    void set_looping(bool looping) { looping_ = looping; }

    math::Point2F position() const { return position_; }
    bool is_finished() const { return finished_; }
    // Distance covered over the length of the path (the closing segment of a loop not
    // included, so above 1 once a loop has gone round); 0 for a path of length 0, 1 once
    // finished.
    float progress() const;

private:
    [[nodiscard]] bool next_index(int& next) const;
    bool set_up_segment();
    float place();

    const PositionsPath& path_;
    float speed_ = 1.0f;
    float segment_time_ = 0.0f;
    int index_ = 0;
    math::Point2F segment_start_{0.0f, 0.0f};
    math::Point2F position_{0.0f, 0.0f};
    math::Vector2F segment_vector_{0.0f, 0.0f};
    float segment_length_ = 0.0f;
    bool segment_ready_ = false;
    bool finished_ = true;
    bool reverse_ = false;
    float travelled_ = 0.0f;
    float total_length_ = 0.0f;
    bool looping_ = false;
};

}  // namespace tovek::tandry
