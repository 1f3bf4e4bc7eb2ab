#pragma once
// V8, the location documents (xml/locations/location_<n>.xml): the game's own check of a
// location document (a "zeda" node, pairs of integers, barrel and box levels, the well's
// dynamic obstacles, known shop kinds), the farm's and the town's pictures
// (data/game/farms/<location>, data/game/towns/<location>), then what the farm looks up by the document's names:
// every obstacle's picture "root/obstacles/<image>", every storage level's three pictures,
// buyable vegetation in the item catalogue and the well in items.xml.
//
// V10, the items and skills documents: the game's own validators, then what play looks up by
// their names: each weapon's field cursor under data/cursors, each well's pail pictures and
// the well control's place under both the pail's and the well's name, a ridge price for every
// location, a limit for every characteristic a skill level raises (and both families'), and
// event keys that are a family or a fallback.
// Runs inside GameFiles: the current folder is the game folder.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

void CheckLocationDocuments(const std::vector<std::string>& xmlEntries, const Lumo::ResourceManager* resources, const std::string& language,
                            Findings& findings);

void CheckItemsAndSkills(const std::vector<std::string>& xmlEntries, const std::vector<std::string>& mainEntries,
                         const Lumo::ResourceManager* resources, const GameFiles& game, Findings& findings);

}  // namespace harvora::tools
