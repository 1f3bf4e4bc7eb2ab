#pragma once
// V9, the quest documents (xml/locations/<location>_quests.xml): the game's own check of a
// town's quests (game/towns/quest_checks.h) with the item catalogue of the game folder, each
// problem one finding named by the quest, sub-quest and command it was found at. Runs inside
// GameFiles: the current folder is the game folder.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

// The locations whose quest documents xml.pak holds: "location_1" for
// "xml\locations\location_1_quests.xml".
std::vector<std::string> QuestLocations(const std::vector<std::string>& xmlEntries);

void CheckQuestDocuments(const std::vector<std::string>& xmlEntries, Findings& findings);

// The walk from the new game over the same documents (quest_walk.h), with the game's
// catalogue and the locations of xml.pak, the quests' texts in the text file; nothing
// without quest documents.
void WalkQuestDocuments(const std::vector<std::string>& xmlEntries, const std::string& textFile, Findings& findings);

}  // namespace harvora::tools
