#pragma once
// V6, labels: a button shows the text "<path>/@label" of the language's texts
// (xml/<language>/<language>.xml) and nothing else. A "label" attribute in a skin or a property
// file is a word that no button shows (the button shows the language's text, or its path when
// the language lacks it): every such attribute is a finding. That the language holds each label
// the code reads is the "label" lines' business (required_check.h).
// Runs inside GameFiles: the current folder is the game folder.
#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

void CheckWrittenLabels(const GameFiles& game, Findings& findings);

}  // namespace harvora::tools
