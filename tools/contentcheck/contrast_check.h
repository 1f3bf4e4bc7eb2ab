#pragma once
// V21, contrast: every text the list names stands out from what is drawn behind it, by the
// contrast ratio of the two colours' relative luminance, (lighter + 0.05) / (darker + 0.05):
// at least 4.5:1, 3:1 for a disabled button's label.
//
// The check reads the colours the skins and property files give the texts and the pictures the
// screens draw behind them, so every build is checked, also on screens and in states no test
// frame shows. A line of the list (tools/contentcheck/contrast.txt) names three things:
//
//     <colour>  <box>  <behind>
//
// - colour: "style:<group>" (a button style of the language's property file: its normal and
//   active colours at 4.5:1, its disabled colour at 3:1), "button:<skin entry>" (the style its
//   "button_style" names), "<group>/@<key>" (a colour property of the language's property
//   file; a key "disabled_color" at 3:1), "skin:<entry>/@<key>" (a colour of the main skin) or
//   "rgb:rrggbb" (a colour the code sets itself).
// - box: where the text may be drawn, in the coordinates of the picture's place below:
//   "skin:<entry>" (its position and dimensions in the main skin), "prop:<group>" (the same of
//   a property group of the language's property file) or "x,y,w,h"; "~dx,dy" after it shrinks
//   the box by dx on the left and right and dy at the top and bottom (a label on the face of a
//   board, inside the board's frame).
// - behind: "<picture>@x,y" (a picture of the game, loaded by its name as the game loads it,
//   with its top left corner at x, y), "<picture>@box" (its corner at the box's, before shrinking), "<group>/@<key>" (a
//   colour property of the language's property file that fills the box, a list's background)
//   or "rgb:rrggbb" (a flat colour: the outline a font carries around its letters, or a
//   scene's colour where the picture is put together while the game runs).
//
// A pixel of the picture that is not opaque counts with the worse of black and white showing
// through; a part of the box off the picture counts as having no contrast at all. A thin line
// of the picture may cross the box: the ratio must hold behind 95 % of the box's pixels.
// Runs inside GameFiles: the current folder is the game folder.
#include <string>

#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

// The ratio of two colours given as 0xRRGGBB.
double ContrastRatio(unsigned rgb1, unsigned rgb2);

void CheckContrast(const std::string& contrastList, const GameFiles& game, Findings& findings);

}  // namespace harvora::tools
