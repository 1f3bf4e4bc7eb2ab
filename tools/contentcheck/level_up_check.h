#pragma once
// V10, the level-up panel as its screen builds it: the back "data/game/level_up/level_up_back"
// decodes and fits the 800 x 600 window (the panel is centred on it); the pictures every panel
// draws (the selection and hover frames, the girl's and the helper's highlights, a skill's bar
// and its glass) decode; the girl and the helper ("root/level_up/girl", ".../helper" of the
// language manager) name pictures that decode and stand inside the back with the highlights;
// every skill of xml/locations/skills.xml has its icon ("data/game/level_up/<skill>", and the
// "_disabled" form of a helper's skill), the icon's place ("root/level_up/icons/<skill>") and
// its row ("root/level_up/progresses/<skill>", with its bar's place "<row>/progress") inside
// the back, the bar inside its row; the description's field lies inside the back and names a
// font of "Common"; the "Learn" and OK buttons of the main skin ("root/level_up/level_up_button",
// "root/level_up/ok") lie inside the back. A place outside would be drawn off the panel or,
// for a row or a button, take no click there. The farm's notice of a special skill gained
// ("root/game_screen/special_skill_up") shares the bar: its paper and the bar's frame
// ("data/game/level_up/special_skills/paper_sheet", ".../progress_back") decode, the paper lies
// inside the window, the text and the frame on the paper, the bar ("progress_pos") inside its
// frame, its font is one of "Common" (the notice asks the skin for it and stops without it)
// and both skill families have their bar colour.
// Runs inside GameFiles: the current folder is the game folder.
#include "tools/contentcheck/findings.h"
#include "tools/contentcheck/game_files.h"

namespace Lumo {
class ResourceManager;
}

namespace harvora::tools {

void CheckLevelUpPanel(const GameFiles& game, const Lumo::ResourceManager* declared, Findings& findings);

}  // namespace harvora::tools
