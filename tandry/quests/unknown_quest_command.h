#pragma once
// What the game does with a command of a quest document that neither it nor the framework
// runs: the player is shown its name in a message box ("Can't find quest action" or "Can't
// find quest condition"), the log gets a line, and the game goes on (a condition is false).
#include "tandry/quests/quest_command.h"

namespace tovek::tandry::quests {

void report_unknown_quest_command(QuestCommandKind kind, const QuestCommand& command);

}  // namespace tovek::tandry::quests
