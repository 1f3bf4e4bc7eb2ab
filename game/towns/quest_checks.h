#pragma once
// The check of a town's quest document with the game's own commands: the framework's commands,
// every action and condition the quest manager runs with the parameters it cannot do without,
// and, given what the item catalogue holds, "add_items" of a name it lacks. The town runs it
// when it reads its quests, and the content check runs the same over the shipped documents.
//
//     log_quest_problems(game_quest_checker(item_known_by(game.item_creator())).check(registry, path));
#include <functional>
#include <string>

namespace tovek::tandry::quests {
class QuestChecker;
}

namespace tovek::harvora {

class ItemCreator;

// Whether the catalogue has an item of the name.
using ItemKnown = std::function<bool(const std::string& name)>;
ItemKnown item_known_by(const ItemCreator& catalogue);

// Without item_known, item names are not checked.
tandry::quests::QuestChecker game_quest_checker(const ItemKnown& item_known);

}  // namespace tovek::harvora
