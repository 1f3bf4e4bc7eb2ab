/*
 * Queues a tutorial hint when the player first lacks water or room, and after the water hint hands
 * out a barrel's worth of water over time. no_water() sets the amount and the rate, and update()
 * pays it out item by item.
 */
#include "game/zeda/first_run_hints.h"

#include "game/base/user_list.h"
#include "game/world/bonuses.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/water_storage.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

namespace {

const char* const tutorial_context = "zeda_location_1";

}  // namespace

bool FirstRunHints::queue(const char* hint) {
    GameSession* session = game_.session();
    User* user = session ? session->user() : nullptr;
    // The tutorial is asked only for a known user who has not seen the hint, and its refusal
    // counts as not queued.
    return user && !user->has_seen_hint(hint) && game_.tutorial().queue_hint(tutorial_context, hint);
}

void FirstRunHints::no_water(Zeda& farm) {
    took_no_water_ = queue("first_no_water");
    if (!took_no_water_)
        return;
    pending_water_ = farm.water_storage().level_capacity(0);
    water_progress_ = 0.0f;
    // Twice the amount per second empties it in half a second: 10 items come at 20 per second.
    water_rate_ = 2.0f * static_cast<float>(pending_water_);
}

void FirstRunHints::no_room() { took_no_room_ = queue("first_no_room"); }

void FirstRunHints::update(float dt) {
    if (pending_water_ <= 0)
        return;
    water_progress_ += water_rate_ * dt;
    // A long step pays several items and the fraction is kept: 0.13 s at 20 per second is 2.6, so
    // 2 items now and 0.6 carried over.
    while (water_progress_ >= 1.0f && pending_water_ > 0) {
        water_progress_ -= 1.0f;
        --pending_water_;
        AddWaterBonus().apply(game_);
    }
}

}  // namespace tovek::harvora
