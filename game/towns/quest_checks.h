#pragma once
// The check of a town's quest document with the game's own commands: the framework's commands,
// every action and condition the quest manager runs with the parameters it cannot do without,
// and, given the item catalogue, "add_items" of a name the catalogue lacks. The town runs it
// when it reads its quests, and the content check runs the same over the shipped documents.
//
//     log_quest_problems(game_quest_checker(&game.item_creator()).check(registry, path));
namespace tovek::tandry::quests {
class QuestChecker;
}

namespace tovek::harvora {

class ItemCreator;

// Without a catalogue, item names are not checked.
tandry::quests::QuestChecker game_quest_checker(const ItemCreator* catalogue);

}  // namespace tovek::harvora
