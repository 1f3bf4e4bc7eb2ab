#pragma once
// V7 for the cursors: every picture main.pak holds directly under data\cursors\ (the cursor
// manager loads "data/cursors/<name>") has its hot spot as the manager reads it, the value
// "offset" of the property group "root/cursors/<name>", a vector of two integers added to the
// mouse position when the picture is drawn. The spot lies inside the 32 x 32 picture: both
// numbers from -31 to 0. A missing value would put the hot spot at the top left corner.
// Runs inside GameFiles (its property managers).
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckCursors(const std::vector<std::string>& mainEntries, const std::string& propertiesFile, Findings& findings);

}  // namespace harvora::tools
