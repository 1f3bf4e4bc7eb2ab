#pragma once
// V7, the global map as its screen reads it: the background "data/game/global_map/global_map_back"
// decodes at the window's 800 x 600; every town's and every farm's button
// ("root/global_map/town_<n>" and "root/global_map/zeda_<n>" of the language manager,
// n = 1 to 4) has its position and size, each of its four looks names a picture under
// data/game/global_map/ that decodes (language form first) at that size, a town has a normal
// and a locked look (an empty one leaves the button invisible), and the button lies inside
// the window overlapping no other (the later one would take the other's clicks); the town
// balloon's font is a font descriptor of the game.
// Runs inside GameFiles: the current folder is the game folder.
#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

void CheckGlobalMap(const GameFiles& game, Findings& findings);

}  // namespace harvora::tools
