#pragma once
// The game's composition root for the world's parts: the farms, towns, helper, vegetation, shop
// and screens this build has, which the program hands to its game (the world's headers name no
// default, so a model-only program links none of the rooms above the model).
//
//     Game game("adventure", default_game_parts());
#include "game/world/game_parts.h"

namespace tovek::harvora {

GameParts default_game_parts();

}  // namespace tovek::harvora
