#pragma once
// What a living bug does on the field: it picks a planted ridge at random, plans a way-map path
// to a free cell beside it, walks there at its speed and eats the plant at its attack rate, with
// a looping attack sound, until the plant dies; with nothing planted it wanders to random free
// cells (never the 8 leftmost columns). While it walks and stands it blocks a square of the way
// map of its obst_radius around the cell it walks to (or where it stands), so other walkers
// plan around it. It also holds the bug's position and facing.
//
//     BugMover mover(bug, math::Point2F(25, 0));   // blocks its square at once
//     mover.update(0.01f);
//
// Random draws are tovek::game_random().next(), in the order the steps take them. A step that is
// not a positive finite length (a speed of 0 or less, a bad time step) moves nothing, and a cell
// the bug already stands on is taken off the path however short the step: positions never
// become NaN.
//
// A bug made without a farm stands on no field: it blocks and frees nothing.
//
// Record: int32 version 0; the position (two float32); the way-map occupant id (int32).
#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/math_types.h"
#include "game/world/way_cell.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class Bug;
class Ridge;
class WayMap;

class BugMover {
public:
    static constexpr std::int32_t record_version = 0;
    // Wandering never picks a cell left of this column.
    static constexpr std::int32_t wander_first_column = 8;
    static constexpr int wander_tries = 20;

    // A new bug's mover at the position, facing up; it blocks its square at once.
    BugMover(Bug& bug, const math::Point2F& position);
    // A loaded bug's: at (0, 0), blocking nothing until its record names its occupant.
    explicit BugMover(Bug& bug);
    // Frees its square and stops the attack sound.
    ~BugMover();
    BugMover(const BugMover&) = delete;
    BugMover& operator=(const BugMover&) = delete;

    void update(float dt);
    // Blocks the square anew around its centre (the next cell of the path, else the position
    // rounded).
    void occupy();
    // Frees the square (the id stays; releasing again does nothing).
    void release();

    const math::Point2F& position() const { return position_; }
    const WayPath& path() const { return path_; }
    // Lays the path to walk, ending at the goal's pixel point (the next update walks it).
    void set_path(WayPath path, const math::Point2I& goal) {
        path_ = std::move(path);
        goal_ = goal;
    }
    const math::Point2I& goal() const { return goal_; }
    int direction() const { return direction_; }
    bool eating() const { return eating_; }
    std::int32_t occupant() const { return occupant_; }
    std::shared_ptr<Ridge> target() const { return target_.lock(); }
    int attack_sound() const { return attack_sound_; }

private:
    friend void write_bug_mover(io::OStream& out, const BugMover& mover);
    friend void read_bug_mover(io::IStream& in, BugMover& mover);

    WayMap& way_map() const;
    WayCell own_cell() const;
    void eat(float dt);
    void walk(float dt);
    void choose_target();
    bool try_cell(const WayCell& start, const WayCell& cell);
    void wander();
    void stop_attack_sound();

    Bug& bug_;
    math::Point2F position_{0.0f, 0.0f};
    math::Point2I goal_{0, 0};
    WayPath path_;
    std::int32_t occupant_ = -1;
    bool eating_ = false;
    int direction_ = 2;
    std::weak_ptr<Ridge> target_;
    int attack_sound_ = 0;
};

void write_bug_mover(io::OStream& out, const BugMover& mover);
// Refuses a version newer than 0 and a position that is not finite (the stream fails and the
// mover stays as it was).
void read_bug_mover(io::IStream& in, BugMover& mover);

}  // namespace tovek::harvora
