#pragma once
// The flight of a dropped thing from where it was dropped to where it lands, along a straight
// two-point path: it starts at 500 pixels per second and speeds up by 100 pixels per second
// every second, so after T seconds it is 500 T + 100 T^2 pixels from the start. Both drop
// controllers fly this way.
//
// A copy flies on its own path with its own follower, at the same point and speed.
#include <memory>

#include "foundation/math_types.h"
#include "tandry/spots/positions_path.h"

namespace tovek::tandry {
class PositionsPathFollower;
}

namespace tovek::harvora {

class DropFlight {
public:
    static constexpr float start_speed = 500.0f;
    static constexpr float acceleration = 100.0f;

    // No path: at (0, 0), landed.
    DropFlight();
    DropFlight(const math::Point2I& start, const math::Point2I& end);
    DropFlight(const DropFlight& other);
    DropFlight& operator=(const DropFlight& other);
    ~DropFlight();

    // Speeds up, then advances by the step (a step that is not a finite number of 0 or more
    // seconds moves nothing). Whether the end is reached: the point is then exactly the end.
    bool step(float dt);
    // Ends the flight at once at the point, on a path of that point alone.
    void land(const math::Point2I& point);

    math::Point2F position() const;
    float speed() const;
    bool landed() const;
    const tandry::PositionsPath& path() const { return path_; }

private:
    // Takes the other's path and stands where it stands, with a follower of its own.
    void follow(const DropFlight& other);

    tandry::PositionsPath path_;
    std::unique_ptr<tandry::PositionsPathFollower> follower_;
    // The time flown, summed step by step as the follower sums it, so a copy can stand where
    // this flight stands.
    float flown_ = 0.0f;
};

}  // namespace tovek::harvora
