/*
 * Moves one bug over the farm and feeds it. An update first makes sure there is a plant to go for,
 * then does one of three things: it damages the target's plant while eating_ is set, walks if a
 * path is laid, or looks for a random cell to wander to. Planning and walking free the bug's own
 * square on the shared way map before they start and block it again afterwards, so the bug does
 * not stand in its own way.
 */
#include "game/zeda/bug_mover.h"

#include <cmath>
#include <vector>

#include "foundation/game_random.h"
#include "foundation/object_stream.h"
#include "game/world/direction.h"
#include "game/world/record_checks.h"
#include "game/zeda/bug.h"
#include "game/zeda/path_search.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"

namespace tovek::harvora {

namespace {

const char* const mover_record = "Bug mover";

// Gives null alike for a ridge that is gone, for one with nothing planted and for a planting that
// is not a Vegetation, so callers need a single test.
std::shared_ptr<Vegetation> plant_of(const std::shared_ptr<Ridge>& ridge) {
    return ridge ? std::dynamic_pointer_cast<Vegetation>(ridge->vegetation()) : nullptr;
}

}  // namespace

BugMover::BugMover(Bug& bug, const math::Point2F& position) : bug_(bug), position_(position) { occupy(); }

BugMover::BugMover(Bug& bug) : bug_(bug) {}

// bug_ must still be able to answer zeda() here, because release asks it for the farm.
BugMover::~BugMover() {
    release();
    stop_attack_sound();
}

// Needs a bug with a farm. Only occupy and release test for one first, so update must not run for
// a bug without a farm.
WayMap& BugMover::way_map() const { return bug_.zeda()->way_map(); }

// Cuts the position to whole pixels where occupy rounds it: x 25.9 looks up pixel 25 here.
WayCell BugMover::own_cell() const {
    return way_map().node_at(static_cast<std::int32_t>(position_.x), static_cast<std::int32_t>(position_.y));
}

void BugMover::occupy() {
    if (!bug_.zeda())
        return;
    WayMap& map = way_map();
    // The old square goes first, so repeated calls move one square instead of piling up several.
    map.remove_occupant(occupant_);
    const math::Point2I centre = path_.empty() ? rounded_point(position_) : map.cell_to_point(path_.front());
    occupant_ = map.add_occupant(centre, bug_.obst_radius());
}

void BugMover::release() {
    if (bug_.zeda())
        way_map().remove_occupant(occupant_);
}

void BugMover::stop_attack_sound() {
    if (attack_sound_ == tandry::invalid_sound_handle)
        return;
    tandry::stop_sound(attack_sound_);
    attack_sound_ = tandry::invalid_sound_handle;
}

void BugMover::update(float dt) {
    // This also runs in the middle of a wander, so a bug without a plant tries for one on each
    // update and need not finish its walk first.
    if (!plant_of(target_.lock())) {
        eating_ = false;
        choose_target();
    }
    if (eating_) {
        eat(dt);
        return;
    }
    stop_attack_sound();
    if (path_.empty()) {
        wander();
        return;
    }
    walk(dt);
}

void BugMover::eat(float dt) {
    if (attack_sound_ == tandry::invalid_sound_handle)
        attack_sound_ = tandry::play_sound("data/sounds/bug_attack", true);
    const std::shared_ptr<Vegetation> plant = plant_of(target_.lock());
    if (!plant) {
        eating_ = false;
        return;
    }
    // The attack is a rate over time: 20 with a dt of 0.05 takes 1 from the plant.
    plant->take_damage(static_cast<float>(bug_.attack()) * dt);
    // The sound plays on until the next update, which finds eating_ false and stops it.
    if (plant->is_dead()) {
        target_.reset();
        eating_ = false;
    }
}

void BugMover::walk(float dt) {
    const float step = static_cast<float>(bug_.speed()) * dt;
    // Written as a negation so that NaN, which fails every comparison, is caught too; infinity
    // passes that test and needs the second. Speed 50 with dt 0.01 gives a step of 0.5.
    if (!(step > 0.0f) || !std::isfinite(step))
        return;
    WayMap& map = way_map();
    release();
    const WalkEnd end = walk_along(position_, path_, goal_, step, map, direction_);
    if (end == WalkEnd::blocked)
        target_.reset();
    occupy();
    if (end != WalkEnd::arrived)
        return;
    // Without a live target the arrival just ends a wander. Should the ridge have lost its plant
    // during the walk, the next update clears eating_ again.
    if (const std::shared_ptr<Ridge> ridge = target_.lock()) {
        eating_ = true;
        const int facing = Direction(map.node_at(goal_), map.node_at(ridge->position()));
        if (facing != direction_none)
            direction_ = facing;
    }
}

// The caller must have released the bug's square. Success blocks it again around the start of the
// new path; after a failure it stays free, and the caller tries another cell or calls occupy
// itself.
bool BugMover::try_cell(const WayCell& start, const WayCell& cell) {
    WayMap& map = way_map();
    if (!map.is_passable(cell))
        return false;
    goal_ = map.cell_to_point(cell);
    if (!find_path(path_, map, start, cell))
        return false;
    occupy();
    return true;
}

void BugMover::choose_target() {
    std::vector<std::shared_ptr<Ridge>> candidates;
    for (const std::shared_ptr<Ridge>& ridge : bug_.zeda()->ridges()) {
        if (ridge->vegetation())
            candidates.push_back(ridge);
    }
    // Leaves before the random draw and the release, so a bug with nothing to eat keeps its walk
    // and its square.
    if (candidates.empty())
        return;
    const std::shared_ptr<Ridge> ridge = candidates[static_cast<std::size_t>(game_random().next()) % candidates.size()];
    target_ = ridge;
    const WayCell start = own_cell();
    release();
    WayMap& map = way_map();
    const WayCell centre = map.node_at(ridge->position());
    const std::int32_t x = ridge->position().x;
    const std::int32_t y = ridge->position().y;
    const std::int32_t half_width = ridge->dimensions().width / 2;
    const std::int32_t half_height = ridge->dimensions().height / 2;
    // Each side: the cells inside the ridge's span on that side of its centre, then the first
    // one beyond its edge.
    for (WayCell cell = centre;;) {
        ++cell.row;
        if (try_cell(start, cell))
            return;
        // With y 100 and half_height 20, a cell whose point is at 121 still lets the search go on,
        // while one at 122 is the last tried on this side. The other three loops mirror this.
        if (!(y + half_height >= map.cell_to_point(cell).y - 1))
            break;
    }
    for (WayCell cell = centre;;) {
        --cell.row;
        if (try_cell(start, cell))
            return;
        if (!(y - half_height <= map.cell_to_point(cell).y + 1))
            break;
    }
    for (WayCell cell = centre;;) {
        ++cell.column;
        if (try_cell(start, cell))
            return;
        if (!(x + half_width >= map.cell_to_point(cell).x - 1))
            break;
    }
    for (WayCell cell = centre;;) {
        --cell.column;
        if (try_cell(start, cell))
            return;
        if (!(x - half_width <= map.cell_to_point(cell).x + 1))
            break;
    }
    // No side gave a path. Without a target the next update draws a ridge afresh, and occupy makes
    // up for the release above.
    target_.reset();
    occupy();
}

void BugMover::wander() {
    release();
    WayMap& map = way_map();
    const WayCell start = own_cell();
    // Counts the columns open to wandering: 10 columns leave 2, while 8 or fewer leave none and
    // skip the draws altogether.
    const std::int32_t span = map.columns() - wander_first_column;
    for (int attempt = 0; attempt < wander_tries && span > 0 && map.rows() > 0; ++attempt) {
        const WayCell cell = random_cell(map, wander_first_column);
        if (map.is_passable(cell) && find_path(path_, map, start, cell)) {
            goal_ = map.cell_to_point(cell);
            break;
        }
    }
    occupy();
}

void write_bug_mover(io::OStream& out, const BugMover& mover) {
    out << BugMover::record_version << mover.position_.x << mover.position_.y << mover.occupant_;
}

void read_bug_mover(io::IStream& in, BugMover& mover) {
    std::int32_t version = 0;
    if (!read_record_version(in, mover_record, BugMover::record_version, version))
        return;
    float x = 0.0f;
    float y = 0.0f;
    if (!read_finite_float(in, "Bug mover position", x) || !read_finite_float(in, "Bug mover position", y))
        return;
    std::int32_t occupant = -1;
    in >> occupant;
    if (in.failed())
        return;
    // Assigned only once the whole record is read. The occupant id replaces the old one without
    // freeing a square, so the mover should block nothing beforehand. Path and target are not in
    // the record; the next update plans anew.
    mover.position_ = math::Point2F(x, y);
    mover.occupant_ = occupant;
    mover.path_.clear();
    mover.eating_ = false;
    mover.target_.reset();
    mover.direction_ = direction_up;
}

}  // namespace tovek::harvora
