/*
 * Turns farm events into experience and coins. Appearing products and thirsty plants open records
 * keyed by address; on_update() ages them, and the harvest and pour handlers look them up to pick
 * the bonus before reward() tells and pays it. The two combo counts outlive single records and go
 * back to 1 when a window of their kind runs out. Running out of water or room is passed on to the
 * first-run hints, which on_update() also drives.
 */
#include "game/zeda/farm_rewards.h"

#include <algorithm>
#include <iterator>

#include "game/world/game.h"
#include "game/zeda/bug.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

namespace {

// Level of a fast action by the seconds left in its window.
int fast_level(float left) { return left > 0.5f ? 4 : (left > 0.25f ? 3 : 2); }

// Whether the farm holds the plant on one of its ridges. A record's plant may be released, so
// only its address is compared.
bool on_field(const Zeda* farm, const Vegetation* plant) {
    // Without a farm the plant counts as gone, so its record is dropped.
    if (!farm)
        return false;
    return std::any_of(farm->ridges().begin(), farm->ridges().end(),
                       [&](const std::shared_ptr<Ridge>& ridge) { return ridge->vegetation().get() == plant; });
}

bool planted(const Zeda& farm) {
    return std::any_of(farm.ridges().begin(), farm.ridges().end(),
                       [](const std::shared_ptr<Ridge>& ridge) { return ridge->vegetation() != nullptr; });
}

math::Point2I ridge_position(const Vegetation& vegetation) {
    return vegetation.ridge() ? vegetation.ridge()->position() : math::Point2I(0, 0);
}

// Counts every window down; one that runs out starts the combo again.
template <class Windows, class Left>
void count_down(Windows& windows, float dt, std::int32_t& combo, const Left& left) {
    for (auto it = windows.begin(); it != windows.end();) {
        left(it->second) -= dt;
        if (left(it->second) > 0.0f) {
            ++it;
            continue;
        }
        // erase() gives the next entry, so the loop must not advance again. One lapsed window
        // resets the count even while others of its kind are still open.
        it = windows.erase(it);
        combo = 1;
    }
}

}  // namespace

// Judges each record by the farm stored in it, since asking a released plant for its farm would
// read freed memory.
void FarmRewards::drop_released() {
    erase_if(thirsty_, [](const auto& entry) { return !on_field(entry.second.farm, entry.first); });
    erase_if(pour_windows_, [](const auto& entry) { return !on_field(entry.second.farm, entry.first); });
}

void FarmRewards::on_update(float dt) {
    // Has to come first: the loop below calls is_dead() and water_left() through the stored plant
    // pointers.
    drop_released();
    for (auto it = thirsty_.begin(); it != thirsty_.end();) {
        const bool dead = it->first->is_dead();
        // Stored on every update so that on_vegetation_poured(), called once the water is already
        // in, can still tell how dry the plant was.
        if (!dead)
            it->second.water_left = it->first->water_left();
        it = dead ? thirsty_.erase(it) : std::next(it);
    }
    count_down(gather_windows_, dt, gather_combo_, [](float& left) -> float& { return left; });
    count_down(pour_windows_, dt, pour_combo_, [](PourWindow& window) -> float& { return window.left; });
    first_run_.update(dt);
}

void FarmRewards::on_bug_die(Bug* bug) {
    const Zeda* farm = bug ? bug->zeda() : nullptr;
    // One planted ridge is enough to withhold the coin.
    if (farm && !planted(*farm))
        game_.add_money(1);
}

void FarmRewards::on_product_appear(Vegetation*, Product* product) { gather_windows_[product] = 1.0f; }

void FarmRewards::on_product_harvest(Vegetation*, Product* product) {
    if (!product)
        return;
    FarmReward given;
    given.work = FarmReward::Work::gather;
    given.experience = product->exp();
    given.at = product->position();
    const auto window = gather_windows_.find(product);
    // A product worth 5 with 0.6 s left is level 4 and pays 20; at exactly 0.5 s it is level 3 and
    // pays 15. Without a window the plain experience is paid at level 1.
    if (window != gather_windows_.end()) {
        given.bonus = FarmReward::Bonus::fast;
        given.level = fast_level(window->second);
        gather_windows_.erase(window);
        // The reward carries the count before the increase, so the first fast gather after a reset
        // shows combo 1 and the next one 2.
        given.combo = gather_combo_++;
        given.experience *= given.level;
    }
    reward(given);
}

// Reads the plant without a null check, so callers must pass a real one. A plant already followed
// gets its record overwritten.
void FarmRewards::watch_thirst(Vegetation* vegetation) {
    thirsty_[vegetation] = Thirst{vegetation->water_left(), vegetation->zeda()};
}

void FarmRewards::on_vegetation_hungry(Vegetation* vegetation) {
    if (!vegetation)
        return;
    watch_thirst(vegetation);
    // Assignment replaces a window still open, so a plant that turns thirsty again gets a full
    // second.
    pour_windows_[vegetation] = PourWindow{1.0f, vegetation->zeda()};
}

// Tries the bonuses in a fixed order: economical first, then fast, then none. The economical case
// returns early, so it pays even in the day's first second, and its doubling is never combined
// with a fast level.
void FarmRewards::on_vegetation_poured(Vegetation* vegetation) {
    if (!vegetation)
        return;
    FarmReward given;
    given.work = FarmReward::Work::pour;
    given.experience = vegetation->exp_for_pour();
    given.at = ridge_position(*vegetation);
    const auto thirst = thirsty_.find(vegetation);
    if (thirst != thirsty_.end()) {
        // The water it had before this pour: the value of the last update.
        const bool economical = thirst->second.water_left <= 3.0f;
        // A plant still thirsty after the pour stays followed from its new water level, so a
        // second pour before the next update is judged by that level and not the old one.
        if (vegetation->is_hungry())
            thirst->second.water_left = vegetation->water_left();
        else
            thirsty_.erase(thirst);
        if (economical) {
            given.bonus = FarmReward::Bonus::economical;
            given.experience *= 2;
            reward(given);
            return;
        }
    }
    const Zeda* farm = vegetation->zeda();
    // With a day of 60 s this covers 60 down to 59 s left. A plant without a farm skips the test.
    if (farm && farm->time_left() >= farm->day_length() - 1.0f)
        return;
    const auto window = pour_windows_.find(vegetation);
    if (window != pour_windows_.end()) {
        given.bonus = FarmReward::Bonus::fast;
        given.level = fast_level(window->second.left);
        pour_windows_.erase(window);
        given.combo = pour_combo_++;
        given.experience *= given.level;
    }
    reward(given);
}

void FarmRewards::on_day_end() {
    clear_records();
    // Work done between the day's end and start_day() therefore begins its combo at 2.
    gather_combo_ = 2;
    pour_combo_ = 2;
}

void FarmRewards::on_no_room(Vegetation*, Product*) { first_run_.no_room(); }

void FarmRewards::on_no_water(Vegetation* vegetation) {
    if (Zeda* farm = vegetation ? vegetation->zeda() : nullptr)
        first_run_.no_water(*farm);
}

void FarmRewards::start_day() {
    clear_records();
    gather_combo_ = 1;
    pour_combo_ = 1;
}

void FarmRewards::clear_records() {
    gather_windows_.clear();
    pour_windows_.clear();
    thirsty_.clear();
}

void FarmRewards::reward(const FarmReward& given) {
    // The event is sent before the experience is added.
    game_.events().farm_reward(given);
    game_.add_experience(given.experience);
}

}  // namespace tovek::harvora
