#pragma once
// The saved state of a town's quests inside the saved game: every quest with its sub-quests,
// dialogues and commands, in name order. Phrase and answer texts are not written (they come
// from the language document); records of version 0 that carry them are still read.
//
//     write_quest_registry(out, town_quests);
//     read_quest_registry(in, town_quests);   // then QuestRegistry::load with the document
//
// Every record starts with its int32 version; a negative one, which no writer writes, is damage.
// Counts read from the stream are checked against the bytes left and a cap before anything is
// made for them, and nested dialogues against a depth limit; a damaged record fails the stream
// (which throws when its mask asks for it) and reading stops there.
#include <vector>

#include "tandry/quests/quest_command.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry::quests {

class Quest;
class QuestDialog;
class QuestDialogAnswer;
class QuestDialogQuestion;
class QuestRegistry;
class SubQuest;
struct QuestDialogItem;
struct QuestDialogPhrase;

// The most records one count of a saved state may announce.
inline constexpr int max_stored_records = 1000000;
// The deepest nesting of dialogues inside answers that a saved state may hold.
inline constexpr int max_dialog_depth = 256;

void write_quest_registry(io::OStream& out, const QuestRegistry& registry);
// Empties the registry, then stores every quest read and logs it as done or in progress.
void read_quest_registry(io::IStream& in, QuestRegistry& registry);

void write_quest_state(io::OStream& out, const Quest& quest);
void read_quest_state(io::IStream& in, Quest& quest);
void write_sub_quest_state(io::OStream& out, const SubQuest& sub_quest);
void read_sub_quest_state(io::IStream& in, SubQuest& sub_quest);

// Questions read into a dialogue belong to sub_quest, also in nested dialogues; depth counts
// the dialogues around this one.
void write_dialog_state(io::OStream& out, const QuestDialog& dialog);
void read_dialog_state(io::IStream& in, QuestDialog& dialog, SubQuest* sub_quest, int depth = 0);
void write_dialog_item_state(io::OStream& out, const QuestDialogItem& item);
void read_dialog_item_state(io::IStream& in, QuestDialogItem& item, SubQuest* sub_quest, int depth = 0);
void write_phrase_state(io::OStream& out, const QuestDialogPhrase& phrase);
void read_phrase_state(io::IStream& in, QuestDialogPhrase& phrase);
void write_question_state(io::OStream& out, const QuestDialogQuestion& question);
void read_question_state(io::IStream& in, QuestDialogQuestion& question, int depth = 0);
void write_answer_state(io::OStream& out, const QuestDialogAnswer& answer);
void read_answer_state(io::IStream& in, QuestDialogAnswer& answer, int depth = 0);

void write_command_list_state(io::OStream& out, const std::vector<QuestCommand>& commands);
void read_command_list_state(io::IStream& in, std::vector<QuestCommand>& commands);
void write_command_state(io::OStream& out, const QuestCommand& command);
void read_command_state(io::IStream& in, QuestCommand& command);

}  // namespace tovek::tandry::quests
