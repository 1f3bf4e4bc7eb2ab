#pragma once
// V9, the road through the quests: a static walk from the new game (town location_1 open, no
// farm) over the quest documents of every town, taking each condition as met in time (a day
// to wait, items to bring) but the marks and quest states the walk itself has set. It plays
// every sub-quest it can reach once, with the actions of all its answers, and expects the
// first dialogue to open the farm location_1, every town and farm of the game to open on the
// way and the mark "win" to be set. Along the way a second "store_state" before a
// "restore_state" is refused (the stored game would be lost); a "restore_state" with nothing
// stored is the defined "open everything".
// Beside the walk (the game's quest check sees to one question per dialogue level, a way out
// of every last question and opened sub-quests that disable themselves): a farm item (a
// product, a vegetation, a farm upgrade, a well, water) is tested only in the town whose farm
// can have it, since farm inventories are per location; and V6, every text of the documents'
// quests (headers, phrases, questions, answers) is in the language's text file; an answer
// that gives or takes items has a reply phrase saying what happened.
// Runs inside GameFiles: the current folder is the game folder.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace tovek::harvora {
class ItemCreator;
}

namespace harvora::tools {

// The walk over the towns' quest documents ("location_1", ...; the documents of
// QuestLocations) and the game's locations (LocationNames); the catalogue tells farm items,
// the text file ("xml/en/en.xml") holds the quests' texts.
void WalkQuests(const std::vector<std::string>& questTowns, const std::vector<std::string>& locations,
                const tovek::harvora::ItemCreator& catalogue, const std::string& textFile, Findings& findings);

}  // namespace harvora::tools
