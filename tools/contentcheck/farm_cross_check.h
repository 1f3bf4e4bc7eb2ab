#pragma once
// V7, cross-references of the farm's property groups: the catalogue's vegetation kinds have
// their kind data and picture, their upgrades are kinds of the catalogue and every product
// they grow has its data and picture; every bouquet of a location is three known products,
// and location_1's first is the bouquet tutorial's order (three p_romashka_1); the waves of
// each location are numbered without gaps, their bug types (and those of the loading screen)
// have their data and every animation with its play time and a picture for each of the five
// directions that splits into the animation's grid of frames, "hit" and "reincorn" play once, and
// a wave holding a bug that turns into another holds that one too (its pictures are loaded
// before the day); arrive positions lie on the field outside every obstacle; ridges lie
// inside the 800 x 600 field and overlap no obstacle and no other ridge.
// Runs inside GameFiles: the current folder is the game folder.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

void CheckFarmCrossReferences(const std::vector<std::string>& xmlEntries, const Lumo::ResourceManager* resources,
                              const GameFiles& game, Findings& findings);

}  // namespace harvora::tools
