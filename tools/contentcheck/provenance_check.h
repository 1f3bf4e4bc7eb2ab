#pragma once
// V19, where every file of the game folder comes from, read from the provenance list the
// content build writes (content/provenance.tsv in the build folder; one line a file:
// output path, the source it is made from, the licence file beside the program that covers
// it):
// - every entry of main.pak and xml.pak has a line: a file in a stage tree that no step makes
//   (left behind by a step that no longer makes it) would be packed as a stray file;
// - every line's file is in the game folder (an archive entry or a loose file), its source
//   exists, and its licence lies beside the program, not empty;
// - every licence has a line of its own and ships as its source, byte for byte (the fonts'
//   licence is the copyright file of the package they come from, unchanged).
#include <string>
#include <vector>

#include "tools/contentcheck/findings.h"

namespace harvora::tools {

void CheckProvenance(const std::string& provenanceList, const std::string& gameFolder, const std::vector<std::string>& mainEntries,
                     const std::vector<std::string>& xmlEntries, Findings& findings);

}  // namespace harvora::tools
