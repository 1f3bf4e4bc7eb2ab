#pragma once
// V11, marks and hints: every mark a quest tests ("have_mark") is set somewhere (a quest's
// "set_mark", the day schedule "root/set_mark_by_day/set", or the game itself); every hint
// the game queues has its text "root/tutorial/@<hint>" and its balloon group
// "root/tutorial/<hint>" (where the balloon points).
// Runs inside GameFiles: the current folder is the game folder.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

void CheckMarksAndHints(const std::vector<std::string>& xmlEntries, const GameFiles& game, Findings& findings);

}  // namespace harvora::tools
