/*
 * Passes each farm event on to the registered listeners. An event method plays its sound if it has
 * one, then notify() calls the matching hook on one listener after another. This happens inside
 * the caller's call, so the event method returns only when the listeners have handled it. The list
 * of raw pointers is the one piece of state the events share.
 */
#include "game/world/events_broadcaster.h"

#include <algorithm>

#include "tandry/audio/sound_functions.h"

namespace tovek::harvora {

namespace {

void play(const char* sound) { tandry::play_sound(sound, false); }

}  // namespace

// Walks the live vector, not a copy: adding or removing a listener from a hook would invalidate
// the loop's iterators. Raising another event from a hook is fine, as that only reads the list
// again.
template <class Call>
void GameEvents::notify(Call call) {
    for (GameEventsListener* listener : listeners_) call(*listener);
}

// With A, B, C registered, adding A again gives B, C, A. The pointer must not be null, because
// notify() dereferences it.
void GameEvents::add_listener(GameEventsListener* listener) {
    remove_listener(listener);
    listeners_.push_back(listener);
}

void GameEvents::remove_listener(GameEventsListener* listener) { std::erase(listeners_, listener); }

void GameEvents::update(float dt) {
    notify([&](GameEventsListener& listener) { listener.on_update(dt); });
}

void GameEvents::bug_hit(Bug* bug, float damage) {
    play("data/sounds/bug_hit");
    notify([&](GameEventsListener& listener) { listener.on_bug_hit(bug, damage); });
}

void GameEvents::bug_die(Bug* bug) {
    play("data/sounds/bug_die");
    notify([&](GameEventsListener& listener) { listener.on_bug_die(bug); });
}

void GameEvents::product_appear(Vegetation* vegetation, Product* product) {
    play("data/sounds/product_appear");
    notify([&](GameEventsListener& listener) { listener.on_product_appear(vegetation, product); });
}

void GameEvents::product_harvest(Vegetation* vegetation, Product* product) {
    play("data/sounds/product_harvest");
    notify([&](GameEventsListener& listener) { listener.on_product_harvest(vegetation, product); });
}

void GameEvents::quest_item_gather(QuestItem* item, Game* game) {
    notify([&](GameEventsListener& listener) { listener.on_quest_item_gather(item, game); });
}

void GameEvents::vegetation_attacked(Vegetation* vegetation, float damage) {
    notify([&](GameEventsListener& listener) { listener.on_vegetation_attacked(vegetation, damage); });
}

// Has the same sound as vegetation_dried(); listeners tell the two apart by the hook that is
// called.
void GameEvents::vegetation_eaten(Vegetation* vegetation) {
    play("data/sounds/vegetation_die");
    notify([&](GameEventsListener& listener) { listener.on_vegetation_eaten(vegetation); });
}

void GameEvents::vegetation_dried(Vegetation* vegetation) {
    play("data/sounds/vegetation_die");
    notify([&](GameEventsListener& listener) { listener.on_vegetation_dried(vegetation); });
}

void GameEvents::vegetation_hungry(Vegetation* vegetation) {
    play("data/sounds/vegetation_hunger");
    notify([&](GameEventsListener& listener) { listener.on_vegetation_hungry(vegetation); });
}

void GameEvents::vegetation_poured(Vegetation* vegetation) {
    notify([&](GameEventsListener& listener) { listener.on_vegetation_poured(vegetation); });
}

void GameEvents::day_end() {
    play("data/sounds/day_end");
    notify([](GameEventsListener& listener) { listener.on_day_end(); });
}

void GameEvents::no_room(Vegetation* vegetation, Product* product) {
    play("data/sounds/no_room");
    notify([&](GameEventsListener& listener) { listener.on_no_room(vegetation, product); });
}

void GameEvents::no_water(Vegetation* vegetation) {
    play("data/sounds/no_water");
    notify([&](GameEventsListener& listener) { listener.on_no_water(vegetation); });
}

void GameEvents::farm_reward(const FarmReward& reward) {
    notify([&](GameEventsListener& listener) { listener.on_farm_reward(reward); });
}

}  // namespace tovek::harvora
