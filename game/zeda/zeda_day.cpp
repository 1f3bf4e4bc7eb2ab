// The farm's day: the update of every tick, the start of a day and the step to the next one.
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/session.h"
#include "game/zeda/helper.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"

namespace tovek::harvora {

void Zeda::update(float dt) {
    update_field(dt);
    game_.events().update(dt);
    controllers_.update(dt);
    Helper* hand = helper();
    if (hand)
        hand->update(dt);
    if (well_)
        well_->update(dt);
    if (day_start_sound_armed_) {
        tandry::play_sound("data/sounds/day_start", false);
        day_start_sound_armed_ = false;
    }
    // The helper's hint belongs to the first location's context, wherever the farm is; its
    // balloon points where the helper stood when it was queued.
    if (hand && game_.tutorial().queue_hint("zeda_location_1", "helper"))
        game_.tutorial().set_hint_position("zeda_location_1", "helper", rounded_point(hand->position()));
}

void Zeda::update_field(float dt) {
    time_left_ -= dt;
    if (time_left_ <= 0.0f) {
        // The tick that ends the day moves nothing else.
        time_left_ = 0.0f;
        return;
    }
    for (const std::shared_ptr<Ridge>& ridge : ridges_) {
        const auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
        if (!plant)
            continue;
        std::string kind;
        if (plant->take_pending_upgrade(kind)) {
            tandry::play_sound("data/sounds/vegetation_upgrade", false);
            plant->set_name(kind);
            // The plant is filed under its old kind's name until its section files it again.
            if (InventorySection* section = inventory_.section(plant->category()))
                section->refile();
        }
        plant->update(dt);
        if (plant->is_dead())
            ridge->remove_vegetation();
    }
    for (auto it = bugs_.begin(); it != bugs_.end();) {
        if ((*it)->is_dead()) {
            it = bugs_.erase(it);
            continue;
        }
        // The bug is held while it updates: a hit it takes may reach the list.
        const std::shared_ptr<Bug> bug = *it;
        bug->update(dt);
        ++it;
    }
    for (auto it = flying_products_.begin(); it != flying_products_.end();) {
        if (!it->product() || !it->product()->is_taken()) {
            ++it;
            continue;
        }
        it->release(way_map_);
        it = flying_products_.erase(it);
    }
    bug_arriver_.update(dt);
}

void Zeda::start_day() {
    time_left_ = day_length_;
    if (FarmRewardsSite* rewards = game_.farm_rewards()) rewards->start_day();
    bugs_.clear();
    bug_arriver_.on_day_start();
    for (const auto& [occupant, item] : dropped_items_)
        way_map_.remove_occupant(occupant);
    dropped_items_.clear();
    for (const std::shared_ptr<Ridge>& ridge : ridges_) {
        const auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
        if (!plant)
            continue;
        if (plant->is_removed()) {
            ridge->set_vegetation(nullptr);
        } else {
            plant->start_day();
        }
    }
    for (FlyingProduct& flying : flying_products_)
        flying.release(way_map_);
    flying_products_.clear();
    water_storage_.update_fill();
    product_storage_.update_fill();
    if (well_)
        well_->refill();
    if (weather_.chosen)
        return;
    weather_.chosen = true;
    weather_.kind = draw_weather_kind(game_.day());
}

void Zeda::next_day() {
    inventory_.on_new_day();
    if (Helper* hand = helper())
        hand->on_new_day();
    water_storage_.update_fill();
    product_storage_.update_fill();
    weather_.chosen = false;
    day_start_sound_armed_ = true;
    if (GameSession* session = game_.session())
        session->save();
}

}  // namespace tovek::harvora
