#pragma once
// Every check of a game folder, in order: the layout (V1), every XML document of xml.pak (V2),
// the shipped configuration (V16), then, reading the folder as the game reads it, the resource
// lists (V3), what the screens read (V4, V5, V6, V12), the cursors' hot spots (V7), the sounds
// (V12) and the pictures (V14).
#include <string>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

struct GameFolderLists {
    std::string required;  // what the screens read (tools/contentcheck/required.txt)
    std::string images;    // the picture list (content/art/images.tsv)
};

// With loose set, loose copies of archived files that equal their entry are accepted. A list
// named by a relative path is read from the current folder.
void CheckGameFolder(const std::string& folder, bool loose, GameFolderLists lists, Findings& findings);

}  // namespace harvora::tools
