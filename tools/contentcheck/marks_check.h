#pragma once
// V11, marks: every mark a quest tests ("have_mark") is set somewhere (a quest's "set_mark",
// the day schedule "root/set_mark_by_day/set", or the game itself). The hints are lines of
// required.txt (kinds "hint" and "hint_at").
// Runs inside GameFiles: the current folder is the game folder.
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckMarks(const std::vector<std::string>& xmlEntries, Findings& findings);

}  // namespace harvora::tools
