#pragma once
// Prints quests back as quest XML, in a fixed layout: quests and sub-quests in name order,
// parameters in key order, a comment before each quest and sub-quest. Without texts every
// "header" and "text" is left out (they come from the language document); with texts they
// are narrowed through the system code page. Attribute values are escaped as the XML layer
// reads them back; no XML declaration is written.
#include <iosfwd>

namespace tovek::tandry::quests {

class Quest;
class QuestDialog;
class SubQuest;
struct QuestCommand;

// Indents are counts of spaces.
void write_quest_xml(std::ostream& out, const Quest& quest, int indent, bool with_texts);
void write_sub_quest_xml(std::ostream& out, const SubQuest& sub_quest, int indent, bool with_texts);
void write_dialog_xml(std::ostream& out, const QuestDialog& dialog, int indent, bool with_texts);
// "<name key="value" ... />" on one line, without a line break.
void write_command_xml(std::ostream& out, const QuestCommand& command);

}  // namespace tovek::tandry::quests
