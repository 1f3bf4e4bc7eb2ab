#pragma once
// V18, fonts: every text of xml/<language>/<language>.xml is checked against each font that
// draws it, and every kerning value of those fonts' descriptors lies within -128..127.
//
// Which font draws a text is the code's choice, named by the "drawn" lines of the required
// list: "drawn <text> <fonts>", where <text> is a text path ("root/pause/@text") or every text
// below an element ("root/quests/*"), and <fonts> is a comma-separated list of
// - a font id of the resource lists ("root/loading/font"),
// - a property entry of the language manager whose value names the font, by id or by the
//   descriptor's path ("root/options/title/@font"),
// - "style:" and a button style group: its normal, active and disabled fonts,
// - "button:" and a skin entry of a text button: the fonts of the style group its
//   "button_style" names (of its own group without one).
// A text matched by exact lines is checked against each of their fonts; otherwise the longest
// "*" line that matches it decides. Placeholders ("%name%") are replaced before drawing and a
// line break is not drawn, so neither is checked; the rest must have a glyph in the font (a
// system font draws what the system has and is not checked). A property entry that names a
// font neither by id nor by path is a finding, and so is a font id of a line that the resource
// lists do not declare (the screen would draw with a fallback nobody chose). Texts that no
// line names, and fonts named by a missing entry (the holder's default draws: the property
// audit names the key), are not checked: their font is not known here.
// Runs inside GameFiles: the current folder is the game folder.
#include <string>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

void CheckFontGlyphs(const std::string& requiredList, const Lumo::ResourceManager* resources, const GameFiles& game,
                     Findings& findings);

}  // namespace harvora::tools
