/*
 * Moves a point along a path by giving time and speed to a tandry path follower, which answers
 * position(), speed() and landed(). Each constructor builds and starts a follower, so follower_ is
 * set before a query reads it. step() drives the flight, and a copy replays it from the speed and
 * flown_.
 */
#include "game/zeda/drop_flight.h"

#include <cmath>

#include "tandry/spots/positions_path_follower.h"

namespace tovek::harvora {

DropFlight::DropFlight() { land(math::Point2I(0, 0)); }

DropFlight::DropFlight(const math::Point2I& start, const math::Point2I& end) {
    path_.push_back(start);
    path_.push_back(end);
    follower_ = std::make_unique<tandry::PositionsPathFollower>(path_);
    follower_->set_speed(start_speed);
    follower_->start(false);
}

DropFlight::DropFlight(const DropFlight& other) { follow(other); }

DropFlight& DropFlight::operator=(const DropFlight& other) {
    if (this != &other) follow(other);
    return *this;
}

void DropFlight::follow(const DropFlight& other) {
    path_ = other.path_;
    flown_ = other.flown_;
    follower_ = std::make_unique<tandry::PositionsPathFollower>(path_);
    follower_->set_speed(other.speed());
    follower_->start(false);
    // The follower puts its point at the time on the segment times its speed: flying the whole
    // time at once at the present speed lands where the step by step flight stands.
    if (flown_ > 0.0f) follower_->update(flown_);
    // A flight ended by land() has flown_ at 0, so no update above brings it to its end; the
    // landed state is carried over here.
    if (other.landed()) follower_->finish();
}

DropFlight::~DropFlight() = default;

bool DropFlight::step(float dt) {
    if (landed()) return true;
    if (!std::isfinite(dt) || dt < 0.0f) return false;
    // Two steps of 0.1 s raise the speed to 520, and 0.2 s at 520 is 104 pixels, which is 500 x
    // 0.2 + 100 x 0.04.
    follower_->set_speed(follower_->speed() + dt * acceleration);
    follower_->update(dt);
    flown_ += dt;
    return follower_->is_finished();
}

void DropFlight::land(const math::Point2I& point) {
    path_.clear();
    path_.push_back(point);
    follower_ = std::make_unique<tandry::PositionsPathFollower>(path_);
    follower_->start(false);
    follower_->finish();
    flown_ = 0.0f;
}

math::Point2F DropFlight::position() const { return follower_->position(); }

float DropFlight::speed() const { return follower_->speed(); }

bool DropFlight::landed() const { return follower_->is_finished(); }

}  // namespace tovek::harvora
