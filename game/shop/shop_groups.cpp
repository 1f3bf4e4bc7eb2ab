/*
 * Gives the shop items their common lookups: where a button group's properties lie for the current
 * town, which background picture a property names, and what the farm and the player allow. The
 * functions keep no state and read the game afresh on each call, so their results follow a change
 * of town, farm or player.
 */
#include "game/shop/shop_groups.h"

#include "foundation/exception.h"
#include "game/base/resource_cache.h"
#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

std::string group_path(Game& game, const std::string& suffix) {
    return "root/locations/" + game.current_town()->name() + "/shop_control/click_obj_buttons/" + suffix;
}

std::shared_ptr<Lumo::Image> group_background(tandry::TandryPropertyHolder& properties, const char* key) {
    return ResourceManager::instance().get_image("shop", properties.get_string(key, ""));
}

std::shared_ptr<Lumo::Image> buy_background(tandry::TandryPropertyHolder& properties, bool can_buy) {
    return group_background(properties, can_buy ? "buy_img" : "cant_buy_img");
}

Zeda& current_farm(Game& game) {
    // The cast gives null for a missing farm as well as for one of another class, so both end in
    // the exception.
    auto* farm = dynamic_cast<Zeda*>(game.current_zeda().get());
    if (!farm)
        throw Exception("The shop needs a farm of the game's own kind, and the current one is not.");
    return *farm;
}

bool player_has_seen(Game& game, const std::string& hint) {
    const User* user = game.session() ? game.session()->user() : nullptr;
    return !user || user->has_seen_hint(hint);
}

void queue_shop_hint(Game& game, const std::string& hint) {
    if (!game.location_name().empty())
        game.tutorial().queue_hint("shop_" + game.location_name(), hint);
}

}  // namespace tovek::harvora
