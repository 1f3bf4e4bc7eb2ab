/*
 * Measures what the level-up panel and the farm's skill notice draw and tests that each piece
 * stays inside the area it is drawn on, adding a V10 finding for each failure. Pictures are
 * decoded first to learn their sizes; positions then come from the language properties, or from
 * the skin for the two buttons. Each place counts from the corner of the box around it: window,
 * panel, row, paper or frame. A measurement that fails comes back as an empty optional, and the
 * tests that depend on it are skipped, so one lost picture does not cause a trail of further
 * findings.
 */
#include "tools/contentcheck/level_up_check.h"

#include <optional>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"

namespace harvora::tools {

namespace {

// Both prefixes end in a slash because names are appended to them unchanged: "helper" gives the
// group "root/level_up/helper".
const char kLevelUpPictures[] = "data/game/level_up/";
const char kLevelUpGroups[] = "root/level_up/";

// A rectangle counted from the panel's corner; right and bottom exclusive.
struct PanelRect {
    long left, top, right, bottom;
    // Edges may touch: in a panel 400 wide, a rectangle from 300 to 400 is inside and one from 301
    // to 401 is not. An empty or inverted rectangle fails as well, so a size of zero or less is
    // reported as leaving the box.
    bool Inside(long width, long height) const {
        return left >= 0 && top >= 0 && right <= width && bottom <= height && left < right && top < bottom;
    }
};

std::string SizeText(long width, long height) { return std::to_string(width) + " x " + std::to_string(height); }

// Joins the property lookups with the place to name in a finding. Values come from the loaded
// language manager; the language file's name is used just to find the file and line. The findings
// are held by reference and must outlive this object.
class LevelUpGroups {
public:
    LevelUpGroups(const GameFiles& game, Findings& findings) : languageFile_(game.LanguagePropertiesFile()), findings_(findings) {}

    std::optional<std::string> Get(const std::string& group, const std::string& key) const {
        return PropertyValue(tovek::tandry::lang_property_manager(), group, key);
    }
    // Can be const because the list is reached through a reference, which lets the checks take the
    // groups as const and still report. The id joins group and key, as in
    // "root/level_up/girl/@position".
    void Fault(const std::string& group, const std::string& key, const std::string& text) const {
        const PropertyPlace place = PropertyAt(languageFile_, false, group, key);
        findings_.Add(place.file, place.line, "V10", group + "/@" + key, text);
    }
    // The group's position as two whole numbers; a finding when it is not.
    std::optional<std::pair<long, long>> Position(const std::string& group) const {
        // NumberPair takes the optional as it is, so an absent key and a text that is not two
        // numbers end in the same empty result.
        const auto position = NumberPair(Get(group, "position"));
        if (!position) Fault(group, "position", "missing, or not two whole numbers: it would stand at the panel's corner");
        return position;
    }
    // The group's place with the size given, inside a box of that size; a finding when not.
    bool PlacedInside(const std::string& group, std::pair<long, long> size, long width, long height, const std::string& what) const {
        // Either way to false has already added its finding, so callers just stop and add none of
        // their own. With the position 300; 200 and a size of 120 x 80 the rectangle ends at 420;
        // 280, which leaves a box of 400 x 300 on the right.
        const auto position = Position(group);
        if (!position) return false;
        const PanelRect rect{position->first, position->second, position->first + size.first, position->second + size.second};
        if (rect.Inside(width, height)) return true;
        Fault(group, "position", "at " + std::to_string(position->first) + "; " + std::to_string(position->second) + " with " +
                                     SizeText(size.first, size.second) + " it leaves " + what + " of " + SizeText(width, height));
        return false;
    }
    Findings& findings() const { return findings_; }

private:
    std::string languageFile_;
    Findings& findings_;
};

// A picture the panel loads by its name; a finding under the name when it does not decode.
std::optional<std::pair<long, long>> PanelPicture(const std::string& name, Findings& findings) {
    const Lumo::ImagePtr picture = GamePicture(kLevelUpPictures + name);
    if (!picture) {
        findings.Add("main.pak", 0, "V10", kLevelUpPictures + name, "the level-up panel's picture does not decode (nor in its language form)");
        return std::nullopt;
    }
    return std::pair<long, long>(picture->GetWidth(), picture->GetHeight());
}

// The girl or the helper: the group's picture and the highlight drawn in its place.
void CheckPortrait(const LevelUpGroups& groups, const std::string& who, long width, long height) {
    // The same word picks the property group, the highlight's file name and the wording of the
    // finding, so all three have to agree on it.
    const std::string group = kLevelUpGroups + who;
    const auto image = groups.Get(group, "image");
    // The portrait's name is a property holding the whole path, so the panel's picture folder is
    // not put before it.
    const Lumo::ImagePtr picture = image && !image->empty() ? GamePicture(*image) : nullptr;
    if (!picture) {
        groups.Fault(group, "image", image && !image->empty() ? "the picture " + *image + " does not decode (nor in its language form)"
                                                              : "missing or empty: the panel would show no " + who);
        return;
    }
    // One position serves both pictures, so the larger of each dimension is tested: a portrait of
    // 200 x 300 with a highlight of 210 x 290 counts as 210 x 300. If the highlight does not
    // decode, the portrait is still tested by itself.
    std::pair<long, long> size(picture->GetWidth(), picture->GetHeight());
    if (const auto highlight = PanelPicture(who + "_highlight", groups.findings())) {
        size.first = std::max(size.first, highlight->first);
        size.second = std::max(size.second, highlight->second);
    }
    groups.PlacedInside(group, size, width, height, "the panel");
}

// A skill's icon, its row and the row's bar.
void CheckSkill(const LevelUpGroups& groups, const std::string& skill, std::optional<std::pair<long, long>> bar, long width, long height) {
    const auto icon = PanelPicture(skill, groups.findings());
    // The skill's name decides whether the second picture is needed. Only its decoding matters
    // here; the place is tested with the normal icon's size.
    if (skill.find("helper") != std::string::npos) PanelPicture(skill + "_disabled", groups.findings());
    if (icon) groups.PlacedInside(kLevelUpGroups + std::string("icons/") + skill, *icon, width, height, "the panel");
    const std::string row = kLevelUpGroups + std::string("progresses/") + skill;
    // The row is a click area without a picture of its own, so its size is a property and not a
    // measurement.
    const auto size = NumberPair(groups.Get(row, "dimensions"));
    if (!size) {
        groups.Fault(row, "dimensions", "missing, or not two whole numbers: the skill's row would take no click");
        return;
    }
    // The row is placed first, so it is tested even when the bar did not decode. The bar needs
    // both: its position counts from the row's corner, so in a row of 200 x 40 a bar of 150 x 10
    // at 30; 25 ends at 180; 35 and fits.
    if (!groups.PlacedInside(row, *size, width, height, "the panel") || !bar) return;
    groups.PlacedInside(row + "/progress", *bar, size->first, size->second, "the skill's row");
}

// A button of the main skin, counted from the panel's corner.
void CheckButton(const tovek::tandry::Skin& skin, const std::string& skinFile, const std::string& path, long width, long height,
                 Findings& findings) {
    // These values come from the skin and not from the language groups, so a finding's line is
    // looked up in the skin file.
    const auto position = NumberPair(skin.raw_value(path, "position"));
    const auto size = NumberPair(skin.raw_value(path, "dimensions"));
    if (!position || !size) return;  // V5 names a missing place
    const PanelRect rect{position->first, position->second, position->first + size->first, position->second + size->second};
    if (!rect.Inside(width, height))
        findings.Add(ArchiveName(skinFile), AttributeLine(skinFile, path, "position"), "V10", path + "/@position",
                     "the button leaves the panel of " + SizeText(width, height) + ": it takes no click outside it");
}

// The notice of a special skill gained on the farm: the paper sizes it, inside the window;
// the text and the bar's frame lie on the paper, the bar inside its frame.
void CheckSkillUpNotice(const LevelUpGroups& groups, const Lumo::ResourceManager* declared, std::optional<std::pair<long, long>> bar) {
    const std::string notice = "root/game_screen/special_skill_up";
    // Both pictures and the font are looked at before the first return, so a missing paper does
    // not hide a fault in the others.
    const auto paper = PanelPicture("special_skills/paper_sheet", groups.findings());
    const auto frame = PanelPicture("special_skills/progress_back", groups.findings());
    const auto font = groups.Get(notice, "font");
    if (!font || !CommonFont(declared, *font))
        groups.Fault(notice, "font", font ? "\"" + *font + "\" is not a font of \"Common\": the farm screen stops at the first notice"
                                          : "missing: the notice's text would take the default font");
    // From here the boxes nest: window, paper, frame, bar. Without a well-placed paper nothing
    // further can be measured.
    if (!paper || !groups.PlacedInside(notice, *paper, 800, 600, "the window")) return;
    if (const auto size = NumberPair(groups.Get(notice + "/text", "dimensions")))
        groups.PlacedInside(notice + "/text", *size, paper->first, paper->second, "the paper");
    else
        groups.Fault(notice + "/text", "dimensions", "missing, or not two whole numbers: the notice's text would have no room");
    const std::string progress = notice + "/progress";
    if (!frame || !groups.PlacedInside(progress, *frame, paper->first, paper->second, "the paper") || !bar) return;
    const auto inner = NumberPair(groups.Get(progress, "progress_pos"));
    // The zeros just let the rectangle be built when the position is missing; the test below
    // reports that case before it looks at the rectangle.
    const PanelRect rect{inner ? inner->first : 0, inner ? inner->second : 0, (inner ? inner->first : 0) + bar->first,
                         (inner ? inner->second : 0) + bar->second};
    if (!inner || !rect.Inside(frame->first, frame->second))
        groups.Fault(progress, "progress_pos", inner ? "the bar of " + SizeText(bar->first, bar->second) + " leaves its frame of " +
                                                           SizeText(frame->first, frame->second)
                                                     : "missing, or not two whole numbers");
    // Only the presence of the colour is tested, not its value.
    for (const char* family : {"new_product_specific", "attack_specific"})
        if (!groups.Get(progress + "/" + family, "progress_color"))
            groups.Fault(progress + "/" + family, "progress_color", "missing: the family's bar would be white");
}

}  // namespace

// The notice is checked ahead of the panel's back because it needs just the bar; after the returns
// below it would be lost whenever the back is missing or too large.
void CheckLevelUpPanel(const GameFiles& game, const Lumo::ResourceManager* declared, Findings& findings) {
    const LevelUpGroups groups(game, findings);
    const auto bar = PanelPicture("progress", findings);
    PanelPicture("glass", findings);
    CheckSkillUpNotice(groups, declared, bar);

    const auto back = PanelPicture("level_up_back", findings);
    if (!back) return;
    const long width = back->first;
    const long height = back->second;
    // Exactly 800 x 600 still passes. A larger back ends the check, so no place is measured
    // against a panel that cannot stand in the window.
    if (width > 800 || height > 600) {
        findings.Add("main.pak", 0, "V10", std::string(kLevelUpPictures) + "level_up_back",
                     "the panel is " + SizeText(width, height) + ": centred, it leaves the 800 x 600 window");
        return;
    }
    for (const char* name : {"selected", "overed"}) PanelPicture(name, findings);
    CheckPortrait(groups, "girl", width, height);
    CheckPortrait(groups, "helper", width, height);
    const tovek::tandry::xml::XmlNodeReader skills("xml/locations/skills.xml");
    // The element's name is the skill's name in the picture, icon and row paths, so a skill added
    // to the document is checked without a change here.
    if (const auto table = skills.find_node("character/skills"))
        for (const auto& skill : table->children) CheckSkill(groups, skill->name, bar, width, height);

    const std::string description = std::string(kLevelUpGroups) + "description";
    if (const auto size = NumberPair(groups.Get(description, "dimensions")))
        groups.PlacedInside(description, *size, width, height, "the panel");
    else
        groups.Fault(description, "dimensions", "missing, or not two whole numbers: the description would have no room");
    // Tested apart from the field's size, so both faults can be reported in one run.
    const auto font = groups.Get(description, "font");
    if (!font || !CommonFont(declared, *font))
        groups.Fault(description, "font", font ? "\"" + *font + "\" is not a font of \"Common\": the description would show no text"
                                              : "missing: the description would show no text");

    const std::string skinFile = game.SkinFile();
    const tovek::tandry::Skin skin(nullptr, skinFile, game.Language(), game.TextFile(), false);
    for (const char* button : {"root/level_up/level_up_button", "root/level_up/ok"})
        CheckButton(skin, skinFile, button, width, height, findings);
}

}  // namespace harvora::tools
