#pragma once
// What the shop items share about their click-object button groups and their game state:
// the groups' property paths below the current location, their background pictures from the
// image group "shop" by a property of the group, and the checks of the farm and the player.
//
//     const std::string path = group_path(game, "well");
//     tandry::TandryPropertyHolder properties(path, false);
//     group->set_background(group_background(properties, money >= price ? "buy_img" : "cant_buy_img"));
#include <memory>
#include <string>

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class Game;
class Zeda;

// "root/locations/" + the current town's name + "/shop_control/click_obj_buttons/" + suffix.
std::string group_path(Game& game, const std::string& suffix);
// The picture of the image group "shop" that the property names (default: none).
std::shared_ptr<Lumo::Image> group_background(tandry::TandryPropertyHolder& properties, const char* key);
// The background for a group that can or cannot buy: "buy_img" or "cant_buy_img".
std::shared_ptr<Lumo::Image> buy_background(tandry::TandryPropertyHolder& properties, bool can_buy);

// The current farm; an Exception when the game's farm is not a full farm.
Zeda& current_farm(Game& game);
// Whether the session's player has seen the hint; a game without a player counts as having
// seen every hint, as the farm's own hints do.
bool player_has_seen(Game& game, const std::string& hint);
// Queues the hint in the tutorial context "shop_" + the location name, when there is one.
void queue_shop_hint(Game& game, const std::string& hint);

}  // namespace tovek::harvora
