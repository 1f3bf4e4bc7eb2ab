#pragma once
// V1, the layout of the game folder: both archives open with the game's reader; their names
// are lower case with backslashes, main.pak's under data\ and xml.pak's under xml\, none in
// both; the loose files beside the program (play.url with an empty URL, website.url with an
// https one, the configuration files, the licences); and no loose data\ or xml\ file beside
// the archives but the font width files, which are read from disk (with loose set, also
// files that equal their archive entry).
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

struct LayoutResult {
    std::vector<std::string> mainEntries;  // the entries of main.pak, as stored
    std::vector<std::string> xmlEntries;   // the entries of xml.pak, as stored
};

LayoutResult CheckLayout(const std::string& gameFolder, bool loose, Findings& findings);

}  // namespace harvora::tools
