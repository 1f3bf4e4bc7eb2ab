#pragma once
// What the screens read, listed in required.txt (one a line: kind, path, the screen or group
// that reads it), checked against the game folder:
// - V4 "image", "font", "sound": the id is declared in the resource lists, in the group the
//   screen loads or in one loaded before it ("Loading", then "Common");
// - V5 "place" (a position), "box" (a position and a size), "anim" (a play time), "file" (a
//   "path" naming a file of the game as written): the main skin holds it, pairs as two whole
//   numbers split by ';' or ',' ("10 20" would read as 10, 0);
// - V6 "text": the language's text file holds the text.
// Runs inside GameFiles: the current folder is the game folder.
#include <string>

#include "tools/contentcheck/findings.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

// Without resources (the lists could not be read) the ids are left alone.
void CheckRequired(const std::string& requiredList, const Lumo::ResourceManager* resources, const std::string& language,
                   Findings& findings);

}  // namespace harvora::tools
