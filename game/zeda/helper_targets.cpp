/*
 * Turns the helper's choices into effects on the farm. A path is searched for when the target is
 * made, the helper walks it off, and the gathering and watering updates act only once it is empty.
 * The attack goes by distance instead, so it can strike on the way, and it searches again when the
 * bug strays. Whether a task is over is worked out from the plant, product or bug on each call, so
 * changes made by others end it too. The wandering target has nothing to do but supply a path.
 */
#include "game/zeda/helper_targets.h"

#include <cmath>

#include "foundation/game_random.h"
#include "game/base/resource_cache.h"
#include "game/world/direction.h"
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/zeda/bug.h"
#include "game/zeda/helper.h"
#include "game/zeda/path_search.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

namespace {

// Free cells are looked for this many cells around the object.
constexpr std::int32_t free_cell_reach = 3;

// The fraction is cut off before the lookup: x 57.9 is looked up as pixel 57.
WayCell cell_at(const WayMap& map, const math::Point2F& position) {
    return map.node_at(static_cast<std::int32_t>(position.x), static_cast<std::int32_t>(position.y));
}

float distance_between(const math::Point2F& a, const math::Point2F& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Whether the plant still grows on a ridge that holds it.
bool on_its_ridge(const Vegetation& plant) {
    // A ridge can hold another plant by now, so the plant's own link to it is not enough. The cast
    // makes both pointers RidgePlant pointers, so the same object compares equal.
    const Ridge* ridge = plant.ridge();
    return ridge && ridge->vegetation().get() == static_cast<const RidgePlant*>(&plant);
}

}  // namespace

HelperTarget::~HelperTarget() = default;

void HelperTarget::update(float) {}

void HelperTarget::plan(const WayMap& map, const WayCell& start, const WayCell& object_cell, bool& found) {
    WayCell free_cell;
    // With no free cell, neither the path nor found is written, so callers must pass a flag that
    // is already false.
    if (!NearestFreeCell(map, object_cell, free_cell_reach, free_cell))
        return;
    found = find_path(path_, map, start, free_cell);
}

std::shared_ptr<Lumo::Image> HelperTarget::load_icon(const char* name) {
    return ResourceManager::instance().get_image("helper", std::string("data/bugs/helper/") + name);
}

HelperTargetGatherProduct::HelperTargetGatherProduct(Zeda& farm, const WayCell& start, const WayCell& product_cell,
                                                     std::shared_ptr<Product> product,
                                                     std::shared_ptr<Vegetation> vegetation)
    : farm_(farm), product_(std::move(product)), vegetation_(std::move(vegetation)), icon_(load_icon("product_icon")) {
    // A failed search leaves path_found_ false, and the target then reports finished from the
    // start.
    plan(farm_.way_map(), start, product_cell, path_found_);
}

void HelperTargetGatherProduct::update(float) {
    // An empty path alone does not prove arrival, as a failed search may leave it empty too;
    // is_finished() tells the two apart.
    if (!path_.empty() || is_finished())
        return;
    Game& game = farm_.game();
    // Marking the product taken is also what ends this task, through is_finished().
    product_->set_taken();
    game.events().product_harvest(vegetation_.get(), product_.get());
    game.add_item(product_);
    farm_.apply_bonuses(*product_);
    farm_.product_storage().update_fill();
}

bool HelperTargetGatherProduct::is_finished() const {
    // A product whose maximum is reached stays on the field: the task ends without taking it.
    return !path_found_ || !product_ || product_->is_taken() || product_->is_max_reached(farm_.game());
}

float HelperTargetGatherProduct::speed_factor() const { return farm_.game().skills().value("helper_product_speed"); }

HelperTargetGatherProductOnVegetation::HelperTargetGatherProductOnVegetation(Zeda& farm, const WayCell& start,
                                                                             std::shared_ptr<Vegetation> vegetation)
    : farm_(farm), vegetation_(std::move(vegetation)), icon_(load_icon("product_icon")) {
    // A plant without a ridge has no cell to walk to; path_found_ stays false and the task is over
    // at once.
    if (vegetation_ && vegetation_->ridge()) {
        plan(farm_.way_map(), start, farm_.way_map().node_at(vegetation_->ridge()->position()), path_found_);
    }
}

void HelperTargetGatherProductOnVegetation::update(float) {
    if (!path_.empty() || is_finished())
        return;
    Game& game = farm_.game();
    // A copy: each gathered product leaves the plant's list.
    const std::list<std::shared_ptr<Product>> products = vegetation_->products().product_list();
    for (const std::shared_ptr<Product>& product : products) {
        // Only this product is passed over and stays on the plant; the loop goes on to the others.
        if (product->is_max_reached(game))
            continue;
        product->set_taken();
        game.add_experience(product->exp());
        game.events().product_harvest(vegetation_.get(), product.get());
        game.add_item(product);
        farm_.apply_bonuses(*product);
        vegetation_->products().remove_product(product.get());
    }
    farm_.product_storage().update_fill();
}

bool HelperTargetGatherProductOnVegetation::is_finished() const {
    if (!path_found_ || !vegetation_ || vegetation_->is_dead() || !on_its_ridge(*vegetation_))
        return true;
    if (!vegetation_->has_products())
        return true;
    // The question is put to a default-made product, so the answer does not depend on which
    // products the plant carries.
    Product probe;
    return probe.is_max_reached(farm_.game());
}

float HelperTargetGatherProductOnVegetation::speed_factor() const {
    return farm_.game().skills().value("helper_product_speed");
}

HelperTargetPourVegetation::HelperTargetPourVegetation(Zeda& farm, const WayCell& start,
                                                       const std::shared_ptr<Ridge>& ridge)
    : farm_(farm), ridge_(ridge), icon_(load_icon("pour_icon")) {
    if (ridge)
        plan(farm_.way_map(), start, farm_.way_map().node_at(ridge->position()), path_found_);
}

// Looks the plant up anew on each call, so a hungry plant set on the ridge during the walk is
// watered in place of the first. The result is null when the ridge is gone or bare, holds another
// kind of RidgePlant, or its plant is not hungry.
std::shared_ptr<Vegetation> HelperTargetPourVegetation::hungry_plant() const {
    const std::shared_ptr<Ridge> ridge = ridge_.lock();
    auto plant = ridge ? std::dynamic_pointer_cast<Vegetation>(ridge->vegetation()) : nullptr;
    return plant && plant->is_hungry() ? plant : nullptr;
}

void HelperTargetPourVegetation::update(float) {
    if (!path_.empty() || is_finished())
        return;
    // Cannot be null here: is_finished() has just found a hungry plant, and nothing runs in
    // between.
    hungry_plant()->poured();
}

bool HelperTargetPourVegetation::is_finished() const { return !(path_found_ && hungry_plant()); }

float HelperTargetPourVegetation::speed_factor() const { return farm_.game().skills().value("helper_pour_speed"); }

HelperTargetAttackBug::HelperTargetAttackBug(Zeda& farm, Helper& helper, const WayCell& start, std::shared_ptr<Bug> bug)
    : farm_(farm), helper_(helper), bug_(std::move(bug)), icon_(load_icon("attack_icon")) {
    replan(start);
}

void HelperTargetAttackBug::replan(const WayCell& start) {
    // Failure is assumed first, so a null bug leaves the target finished.
    failed_ = true;
    if (!bug_)
        return;
    bool found = false;
    plan(farm_.way_map(), start, cell_at(farm_.way_map(), bug_->position()), found);
    failed_ = !found;
    // Stored even when no path was found, so the next search waits until the bug has moved far
    // enough from here.
    last_bug_position_ = bug_->position();
}

void HelperTargetAttackBug::update(float) {
    if (!bug_)
        return;
    const WayMap& map = farm_.way_map();
    // Measured from the bug's place at the last search, not from the last frame. A move of (18,
    // 24) is exactly 30 pixels and keeps the path; (20, 25) is about 32 and plans anew.
    if (distance_between(bug_->position(), last_bug_position_) > replan_distance) {
        // Starts at the cell the helper is already heading for, so the new path joins on to its
        // current step. It is a copy because the search rewrites path_.
        const WayCell start = path_.empty() ? cell_at(map, helper_.position()) : path_.front();
        // Both give up their squares first, or the search would find the start and the bug's
        // surroundings blocked by the two themselves. The helper blocks its square again last,
        // since occupy() goes by the new path.
        helper_.release();
        bug_->release_cells();
        replan(start);
        bug_->occupy_cells();
        helper_.occupy();
    }
    if (distance_between(helper_.position(), bug_->position()) > helper_.attack_range() || is_finished() ||
        !helper_.attack_ready()) {
        return;
    }
    const WayCell helper_cell = cell_at(map, helper_.position());
    const WayCell bug_cell = cell_at(map, bug_->position());
    // On a shared cell there is no direction to take, so the helper keeps the one it has.
    if (!(helper_cell == bug_cell))
        helper_.set_direction(Direction(helper_cell, bug_cell));
    helper_.start_cooldown();
    Game& game = farm_.game();
    // Base attack 1.0, doubled to 2.0 by a poke, with a skill value of 1.5 gives a hit of 3.0.
    bug_->hit(helper_.attack_value() * game.skills().value("helper_attack"));
    // The bug was alive at the check above, so this hit killed it and the event and experience
    // come once.
    if (bug_->is_dead()) {
        game.events().bug_die(bug_.get());
        game.add_experience(bug_->exp());
    }
}

bool HelperTargetAttackBug::is_finished() const { return failed_ || !bug_ || bug_->is_dead(); }

float HelperTargetAttackBug::speed_factor() const { return farm_.game().skills().value("helper_attack_speed"); }

HelperTargetWalk::HelperTargetWalk(Zeda& farm, const WayCell& start) {
    const WayMap& map = farm.way_map();
    // An empty map is ruled out before a cell is drawn from it.
    for (int attempt = 0; attempt < tries && map.columns() > 0 && map.rows() > 0; ++attempt) {
        const WayCell cell = random_cell(map);
        if (!map.is_passable(cell))
            continue;
        find_path(path_, map, start, cell);
        // The first passable cell settles it, even if no path leads there; the remaining draws
        // only replace blocked cells.
        break;
    }
}

}  // namespace tovek::harvora
