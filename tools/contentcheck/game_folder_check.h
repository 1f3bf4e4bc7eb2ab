#pragma once
// Every check of a game folder, in order: the layout (V1), every XML document of xml.pak (V2),
// the shipped configuration (V16), where every file comes from (V19), the archives' size (V20),
// then, reading the folder as the game reads it, the resource lists (V3), what the screens read
// (V4, V5, V6, V12, V13, V15), the cursors' hot spots (V7), the sounds (V12), the music (V13),
// the pictures (V14), the binary records (V15) and the texts' contrast (V21).
#include <cstdint>
#include <string>

#include "tools/contentcheck/budget_check.h"
#include "tools/contentcheck/findings.h"

namespace harvora::tools {

struct GameFolderLists {
    std::string required;  // what the screens read (tools/contentcheck/required.txt)
    std::string images;    // the picture list (content/art/images.tsv)
    std::string provenance;  // what made each file (content/provenance.tsv of the build)
    std::string contrast = {};  // the texts and what is drawn behind them (tools/contentcheck/contrast.txt); empty: not checked
    std::uint64_t archiveBudget = kArchiveBudgetBytes;  // the most main.pak and xml.pak may take
};

// With loose set, loose copies of archived files that equal their entry are accepted. A list
// named by a relative path is read from the current folder.
void CheckGameFolder(const std::string& folder, bool loose, GameFolderLists lists, Findings& findings);

}  // namespace harvora::tools
