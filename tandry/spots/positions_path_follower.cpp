/*
 * Walks a position along the points of a path by time. A start call picks the end to begin from
 * and measures the path; each update then adds its seconds to the time spent on the current
 * segment, places the position, and carries unused time into the following segments. Until start
 * is called the follower counts as finished and updates do nothing.
 */
#include "tandry/spots/positions_path_follower.h"

#include <cmath>

namespace tovek::tandry {

namespace {

math::Point2F to_float(const math::Point2I& p) { return math::Point2F(static_cast<float>(p.x), static_cast<float>(p.y)); }

}  // namespace

// Only a reference is kept, so the path must outlive the follower.
PositionsPathFollower::PositionsPathFollower(const PositionsPath& path) : path_(path) {}

PositionsPathFollower::~PositionsPathFollower() = default;

void PositionsPathFollower::start(bool reverse) {
    reverse_ = reverse;
    // In reverse an empty path gives -1, which the next statement turns into the size, so
    // position() throws for either direction before finished_ is cleared.
    index_ = reverse ? static_cast<int>(path_.size()) - 1 : 0;
    // An empty path has no point to start from: position() reports it.
    position_ = to_float(path_.position(static_cast<std::size_t>(index_ < 0 ? path_.size() : index_)));
    total_length_ = 0.0f;
    for (std::size_t i = 1; i < path_.size(); ++i)
        total_length_ += math::point_distance(to_float(path_.position(i - 1)), to_float(path_.position(i)));
    travelled_ = 0.0f;
    segment_vector_ = math::Vector2F(0.0f, 0.0f);
    segment_time_ = 0.0f;
    segment_ready_ = false;
    finished_ = false;
}

void PositionsPathFollower::finish() {
    travelled_ = total_length_;
    finished_ = true;
}

float PositionsPathFollower::progress() const {
    if (total_length_ <= 0.0f)
        return finished_ ? 1.0f : 0.0f;
    return travelled_ / total_length_;
}

bool PositionsPathFollower::next_index(int& next) const {
    const int size = static_cast<int>(path_.size());
    if (size == 0)
        return false;
    if (!reverse_) {
        if (index_ + 1 < size)
            next = index_ + 1;
        else if (looping_)
            next = 0;
        else
            return false;
    } else {
        if (index_ - 1 >= 0)
            next = index_ - 1;
        else if (looping_)
            next = size - 1;
        else
            return false;
    }
    return true;
}

bool PositionsPathFollower::set_up_segment() {
    // Also refreshes segment_start_ before looking for a next point. On false there is no segment
    // to walk, and update() finishes the follower.
    if (index_ < 0 || static_cast<std::size_t>(index_) >= path_.size())
        return false;  // the path shrank under the follower
    segment_start_ = to_float(path_.position(static_cast<std::size_t>(index_)));
    int next = 0;
    if (!next_index(next))
        return false;
    const math::Point2F end = to_float(path_.position(static_cast<std::size_t>(next)));
    segment_vector_ = math::Vector2F(segment_start_, end);
    segment_length_ = segment_vector_.length();
    return true;
}

// Returns the seconds left over after the segment's end, 0 while still on it. At speed 100 on a
// segment of length 5, 0.08 s covers 8 pixels: the position stops at the end and 3 / 100 = 0.03 s
// is returned. A segment of length 0 returns its whole time, which also avoids dividing by zero.
float PositionsPathFollower::place() {
    const float distance = segment_time_ * speed_;
    if (segment_length_ == 0.0f) {
        position_ = segment_start_;
        return distance / speed_;
    }
    float fraction = distance / segment_length_;
    float leftover = 0.0f;
    if (fraction > 1.0f) {
        leftover = (distance - segment_length_) / speed_;
        fraction = 1.0f;
    }
    position_ = math::Point2F(segment_start_.x + segment_vector_.x * fraction,
                              segment_start_.y + segment_vector_.y * fraction);
    return leftover;
}

void PositionsPathFollower::update(float seconds) {
    // Written as a negated comparison so that a NaN speed is refused too.
    if (finished_ || !(speed_ > 0.0f))
        return;
    if (!segment_ready_) {
        if (!set_up_segment()) {
            finish();
            return;
        }
        segment_ready_ = true;
    }
    segment_time_ += seconds;
    // A loop whose segments all have length 0 would go round forever within this update.
    int zero_length_run = 0;
    for (;;) {
        const float leftover = place();
        if (leftover == 0.0f)
            break;
        zero_length_run = segment_length_ == 0.0f ? zero_length_run + 1 : 0;
        // Counts zero-length segments in a row. More of them than the path has points means a full
        // round without movement: a looping path of one point finishes at the second.
        if (zero_length_run > static_cast<int>(path_.size())) {
            finish();
            return;
        }
        const int size = static_cast<int>(path_.size());
        if (reverse_) {
            index_ = index_ - 1 < 0 && looping_ ? size - 1 : index_ - 1;
        } else {
            index_ = index_ + 1 >= size && looping_ ? 0 : index_ + 1;
        }
        // At the end of a path that does not loop, place() has already put the position on the
        // last point, so finishing here needs no further move.
        if (!set_up_segment()) {
            finish();
            return;
        }
        segment_time_ = leftover;
    }
    travelled_ += seconds * speed_;
}

}  // namespace tovek::tandry
