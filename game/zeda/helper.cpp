/*
 * Runs the farm's helper, which picks a task, walks to it and shows itself on the field. Each
 * update lets the HelperTaskChooser update or replace the target, then walks along that target's
 * path and poses the matching animation. Choosing weighs the nearest job of each kind by the
 * player's skills and by a recent whistle, and falls back to a plain walk. The helper holds one
 * occupant on the farm's way map, which release() and occupy() move along with it. A farm must be
 * joined through enter_zeda() or rejoin_zeda() first, and left with leave_zeda().
 */
#include "game/zeda/helper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/exception.h"
#include "foundation/game_random.h"
#include "foundation/object_stream.h"
#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/world/direction.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "game/zeda/path_search.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

namespace {

const char* const helper_record = "Helper";
// This table and the next are indexed by task kind, so product, pour and attack must keep the same
// order in both and agree with the helper_task values.
const char* const task_sounds[] = {"data/sounds/helper_targets_product", "data/sounds/helper_targets_pour",
                                   "data/sounds/helper_targets_bug"};
const char* const task_skills[] = {"helper_product", "helper_pour", "helper_attack"};

float helper_distance(const math::Point2F& from, const math::Point2I& to) {
    const float dx = static_cast<float>(to.x) - from.x;
    const float dy = static_cast<float>(to.y) - from.y;
    return std::sqrt(dx * dx + dy * dy);
}

float helper_distance(const math::Point2F& from, const math::Point2F& to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

HelperTaskChooser::HelperTaskChooser(Helper& helper) : helper_(helper) {}

HelperTaskChooser::~HelperTaskChooser() = default;

// Keeps the target until it finishes; without one, choose() is called on every update, which is
// how the helper gets going again after a whistle.
void HelperTaskChooser::update(float dt) {
    if (target_) {
        target_->update(dt);
        if (target_ && !target_->is_finished())
            return;
    }
    choose();
}

void HelperTaskChooser::on_whistle() {
    whistled_ = true;
    // current_kind_ changes only in choose(), so a second whistle during the pause still records
    // the task that the first one broke off.
    whistled_kind_ = current_kind_;
    whistle_memory_.restart();
    whistle_pause_.restart();
    target_.reset();
}

std::array<float, 3> HelperTaskChooser::weights() const {
    std::array<float, 3> weights{};
    const SkillTable& skills = helper_.zeda()->game().skills();
    for (int kind = 0; kind < 3; ++kind) {
        // With both figures at 0.1, a skill at level 3 gives 3 x 0.1 + 0.1 = 0.4, which choose()
        // compares with a random draw.
        weights[static_cast<std::size_t>(kind)] =
            static_cast<float>(skills.level(task_skills[kind])) * helper_.per_level_skill_prob() +
            helper_.start_skill_prob();
    }
    return weights;
}

// Finds at most one candidate per kind, the nearest, in the order product, pour, attack. A
// candidate carries a function that builds its target, so only the one finally chosen is built.
std::vector<HelperTaskChooser::Candidate> HelperTaskChooser::candidates(const WayCell& start) {
    Zeda& farm = *helper_.zeda();
    Game& game = farm.game();
    const math::Point2F at = helper_.position();
    std::vector<Candidate> found;
    Candidate nearest;
    const auto consider = [&](int kind, float distance, std::function<std::unique_ptr<HelperTarget>()> make) {
        // The strict comparison keeps the first of two equally near jobs.
        if (distance < nearest.distance)
            nearest = Candidate{kind, distance, std::move(make)};
    };
    // Starting from the largest float lets the first job found win, and the empty function tells
    // keep() when there was none.
    const auto begin = [&] { nearest = Candidate{helper_task_none, std::numeric_limits<float>::max(), {}}; };
    const auto keep = [&] {
        if (nearest.make)
            found.push_back(nearest);
    };

    begin();
    if (farm.has_products_to_gather() && !Product().is_max_reached(game)) {
        for (const std::shared_ptr<Ridge>& ridge : farm.ridges()) {
            auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
            // The cast gives null both for an empty ridge and for a plant of another class.
            if (!plant || !plant->has_plain_product())
                continue;
            consider(helper_task_product, helper_distance(at, ridge->position()), [&farm, start, plant] {
                return std::make_unique<HelperTargetGatherProductOnVegetation>(farm, start, plant);
            });
        }
        for (FlyingProduct& flying : farm.flying_products()) {
            // Brings the flight up to date first, so a product whose controller has just finished
            // already counts as landed.
            flying.follow();
            if (!flying.has_landed() || !flying.product() || flying.product()->is_max_reached(game))
                continue;
            const WayCell cell = farm.way_map().node_at(static_cast<std::int32_t>(flying.position().x),
                                                        static_cast<std::int32_t>(flying.position().y));
            const std::shared_ptr<Product> product = flying.product();
            // The function built below captures the cell, the product and this clone instead of
            // the flying product, which the farm keeps by value and may have removed or moved by
            // then.
            auto copy =
                flying.vegetation() ? std::dynamic_pointer_cast<Vegetation>(flying.vegetation()->clone()) : nullptr;
            consider(helper_task_product, helper_distance(at, flying.position()), [&farm, start, cell, product, copy] {
                return std::make_unique<HelperTargetGatherProduct>(farm, start, cell, product, copy);
            });
        }
    }
    keep();
    begin();
    if (farm.has_hungry_vegetation()) {
        for (const std::shared_ptr<Ridge>& ridge : farm.ridges()) {
            auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
            if (!plant || !plant->is_hungry())
                continue;
            // The ridge is captured as a shared pointer by value, because the loop's reference is
            // gone when the function runs.
            consider(helper_task_pour, helper_distance(at, ridge->position()), [&farm, start, ridge] {
                return std::make_unique<HelperTargetPourVegetation>(farm, start, ridge);
            });
        }
    }
    keep();
    begin();
    if (farm.has_bugs()) {
        for (const std::shared_ptr<Bug>& bug : farm.bugs()) {
            consider(helper_task_attack, helper_distance(at, bug->position()), [&farm, this, start, bug] {
                return std::make_unique<HelperTargetAttackBug>(farm, helper_, start, bug);
            });
        }
    }
    keep();
    return found;
}

// Tries the candidates from the highest weight down, each against its own draw, and takes the
// first that passes. With none passing, the helper walks.
void HelperTaskChooser::choose() {
    // During the pause there is no target, as on_whistle() cleared it, so the helper stands still.
    if (whistled_ && whistle_pause_.elapsed_ms() < whistle_pause_ms)
        return;
    Zeda& farm = *helper_.zeda();
    const WayCell start = farm.way_map().node_at(rounded_point(helper_.position()));
    std::array<float, 3> weight = weights();
    if (whistled_) {
        // Right after a whistle each kind gains a full 1: a weight of 0.2 becomes 1.2 and beats
        // any draw up to 1, so the helper takes up other work readily.
        for (float& w : weight)
            w += 1.0f;
        whistled_ = false;
    }
    if (whistle_memory_.elapsed_ms() < whistle_memory_ms && whistled_kind_ != helper_task_none) {
        // Must follow the raise above, or the interrupted kind would get its chance back. A weight
        // of 0 cannot beat a draw of 0 or more, so that task is left alone until the memory runs
        // out.
        weight[static_cast<std::size_t>(whistled_kind_)] = 0.0f;
    }
    std::vector<Candidate> found = candidates(start);
    // The helper's own occupant is off the map while the new target is made, so it does not stand
    // in its own way; occupy() at the end puts it back.
    helper_.release();
    // Sorts by weight, then by distance. Being stable, it leaves full ties in the order product,
    // pour, attack.
    std::stable_sort(found.begin(), found.end(), [&](const Candidate& a, const Candidate& b) {
        const float wa = weight[static_cast<std::size_t>(a.kind)];
        const float wb = weight[static_cast<std::size_t>(b.kind)];
        if (wa != wb)
            return wa > wb;
        return a.distance < b.distance;
    });
    // Stays at none for a walk, so a whistle during one bars no kind of task.
    current_kind_ = helper_task_none;
    std::unique_ptr<HelperTarget> chosen;
    for (const Candidate& candidate : found) {
        const float draw = static_cast<float>(game_random().next()) / 32767.0f;
        // A draw of 9830 is about 0.3: a weight of 0.4 passes and one of 0.2 does not.
        if (!(weight[static_cast<std::size_t>(candidate.kind)] > draw))
            continue;
        chosen = candidate.make();
        current_kind_ = candidate.kind;
        tandry::play_sound(task_sounds[candidate.kind], false);
        break;
    }
    auto* walk = dynamic_cast<HelperTargetWalk*>(target_.get());
    // A walk that still has cells ahead is kept and rearmed, so failing to find work does not make
    // the helper turn off towards a new goal.
    if (!chosen && walk && !walk->path().empty()) {
        walk->rearm();
    } else {
        target_ = chosen ? std::move(chosen) : std::make_unique<HelperTargetWalk>(farm, start);
    }
    helper_.occupy();
}

Helper::Helper(BugPictureSource pictures) : chooser_(*this), pictures_(std::move(pictures)) {
    load_animations();
    load_properties();
}

Helper::~Helper() {
    // The holder goes first because its updaters point at this object's fields. release() then
    // uses farm_, so the farm must still exist here unless leave_zeda() was called before.
    properties_.reset();
    release();
}

void Helper::load_animations() {
    load_animation_set(pictures_, "helper", "move", move_set_, position_);
    load_animation_set(pictures_, "helper", "stand", stand_set_, position_);
}

void Helper::load_properties() {
    // Each updater gets the address of a field, so the helper must stay at one place in memory
    // while the holder lives.
    properties_ = std::make_unique<tandry::TandryPropertyHolder>("root/common/helper", false);
    tandry::TandryPropertyHolder& holder = *properties_;
    holder.get_int("speed", 100, properties::make_value_updater(&speed_));
    holder.get_int("radius", 25, properties::make_value_updater(&radius_));
    holder.get_float("attack", 1.0f, properties::make_value_updater(&attack_));
    holder.get_float("attack_period", 0.5f, properties::make_value_updater(&attack_period_));
    holder.get_float("attack_range", 75.0f, properties::make_value_updater(&attack_range_));
    holder.get_float("start_skill_prob", 0.1f, properties::make_value_updater(&start_skill_prob_));
    holder.get_float("per_level_skill_prob", 0.1f, properties::make_value_updater(&per_level_skill_prob_));
    holder.get_vector("icon_offset", math::Vector2I(3, -47), properties::make_value_updater(&icon_offset_));
    holder.get_int("click_radius", 25, properties::make_value_updater(&click_radius_));
}

Zeda& Helper::join(ZedaSite& site) {
    auto* farm = dynamic_cast<Zeda*>(&site);
    // Thrown before farm_ is set, so a wrong site leaves the helper with the farm it had.
    if (!farm)
        throw Exception("The helper can only work on a farm field.");
    farm_ = farm;
    return *farm;
}

void Helper::show_standing() {
    if (tandry::AnimationSpot* spot = current_spot()) {
        // A step of 0 poses the animation without letting time pass.
        spot->calculate(0.0f);
        centre_spot_on(*spot, position_);
    }
}

// Tries random cells up to placing_tries times and takes the first passable one. On an empty map,
// or when no try succeeds, the helper keeps its old position and is not placed on the map.
void Helper::enter_zeda(ZedaSite& site) {
    const WayMap& map = join(site).way_map();
    for (int attempt = 0; attempt < placing_tries && map.columns() > 0 && map.rows() > 0; ++attempt) {
        const WayCell cell = random_cell(map);
        if (!map.is_passable(cell))
            continue;
        const math::Point2I point = map.cell_to_point(cell);
        // Set before occupy(), which falls back on the position when there is no path.
        position_ = math::Point2F(static_cast<float>(point.x), static_cast<float>(point.y));
        occupy();
        show_standing();
        break;
    }
}

// Unlike enter_zeda(), it picks no cell and occupies nothing: the position and occupant id from
// read() stay in force.
void Helper::rejoin_zeda(ZedaSite& site) {
    join(site);
    show_standing();
}

void Helper::leave_zeda() {
    // The occupant can only be removed while farm_ is set, and the target was built on the farm,
    // so farm_ is cleared last.
    release();
    occupant_ = -1;
    chooser_.clear_target();
    farm_ = nullptr;
}

void Helper::update(float dt) {
    if (!farm_)
        return;
    if (cooldown_ > 0.0f)
        cooldown_ -= dt;
    // Runs before the walk, so a target chosen now is already walked towards in this update.
    chooser_.update(dt);
    if (HelperTarget* target = chooser_.target(); target && !target->path().empty())
        walk(dt);
    if (tandry::AnimationSpot* spot = current_spot()) {
        spot->calculate(dt);
        // Centred after the walk, or the picture would trail the helper by one step.
        centre_spot_on(*spot, position_);
    }
}

// Uses the moving set only while the target has path left, so a helper working on the spot is
// shown standing. Gives null for a direction the loaded set does not cover.
tandry::AnimationSpot* Helper::current_spot() const {
    const HelperTarget* target = chooser_.target();
    const BugAnimationSet& set = !target || target->path().empty() ? stand_set_ : move_set_;
    if (direction_ < 0 || static_cast<std::size_t>(direction_) >= set.size())
        return nullptr;
    return set[static_cast<std::size_t>(direction_)].get();
}

// Needs a target with a non-empty path, as update() checks before calling.
void Helper::walk(float dt) {
    HelperTarget& target = *chooser_.target();
    WayPath& path = target.path();
    WayMap& map = farm_->way_map();
    const math::Point2I goal = map.cell_to_point(path.back());
    const float factor = target.speed_factor() + (is_boosted() ? 0.5f : 0.0f);
    // At speed 100, factor 1 and boosted, a step of 0.02 s is 100 x 1.5 x 0.02 = 3 pixels.
    const float step = static_cast<float>(speed_) * factor * dt;
    // A speed or time that is no positive length moves nothing.
    if (!(step > 0.0f) || !std::isfinite(step))
        return;
    // The occupant is lifted before moving and set again afterwards, so the helper's own circle is
    // not on the map while walk_along() uses it.
    release();
    walk_along(position_, path, goal, step, map, direction_);
    occupy();
}

void Helper::poke() {
    click_timer_.restart();
    tandry::play_sound("data/sounds/helper_click", false);
    boost_timer_.restart();
}

void Helper::whistle() {
    whistle_timer_.restart();
    tandry::play_sound("data/sounds/whistle_to_helper", false);
    chooser_.on_whistle();
}

void Helper::set_direction(int direction) {
    // Other values are ignored, as direction_ indexes the animation sets.
    if (direction >= 0 && direction < direction_count)
        direction_ = direction;
}

void Helper::occupy() {
    if (!farm_)
        return;
    WayMap& map = farm_->way_map();
    // Removing the old occupant first keeps the helper to one at a time. After release() the same
    // id is passed again, so remove_occupant() has to put up with an id that is already gone.
    map.remove_occupant(occupant_);
    const HelperTarget* target = chooser_.target();
    // While walking, the first cell of the path is claimed instead of the present position, which
    // reserves the ground ahead.
    const math::Point2I centre =
        target && !target->path().empty() ? map.cell_to_point(target->path().front()) : rounded_point(position_);
    occupant_ = map.add_occupant(centre, radius_);
}

// Leaves occupant_ unchanged; occupy() replaces it.
void Helper::release() {
    if (farm_)
        farm_->way_map().remove_occupant(occupant_);
}

void Helper::draw(Lumo::Graphics& graphics) {
    if (!farm_)
        return;
    if (tandry::AnimationSpot* spot = current_spot())
        spot->draw(graphics);
    const HelperTarget* target = chooser_.target();
    if (Lumo::Image* icon = target ? target->icon() : nullptr) {
        const math::Point2I at = rounded_point(position_);
        graphics.DrawImage(icon, at.x + icon_offset_.x, at.y + icon_offset_.y);
    }
}

void Helper::write(io::OStream& out) const {
    // The target, the whistle state and the timers are not stored, so a helper read into a new
    // object chooses its task afresh.
    out << record_version << position_.x << position_.y << occupant_ << static_cast<std::int32_t>(direction_);
}

void Helper::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, helper_record, record_version, version))
        return;
    float x = 0.0f;
    float y = 0.0f;
    if (!read_finite_float(in, "Helper position", x) || !read_finite_float(in, "Helper position", y))
        return;
    std::int32_t occupant = -1;
    std::int32_t direction = 1;
    in >> occupant >> direction;
    if (in.failed())
        return;
    // Fields change only once the whole record is in. A direction out of range becomes 1 instead
    // of failing the stream.
    position_ = math::Point2F(x, y);
    occupant_ = occupant;
    direction_ = direction >= 0 && direction < direction_count ? direction : 1;
    load_animations();
}

}  // namespace tovek::harvora
