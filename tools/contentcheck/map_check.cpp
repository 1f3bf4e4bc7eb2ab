/*
 * Tests that the global map's background fills the window, that its town and farm buttons have a
 * place, a size and matching pictures, and that no two of them overlap. One function turns a
 * button's property group into a rectangle, or into nothing when it has a fault; the caller
 * collects the rectangles and compares each new one with those before it. A button with a fault of
 * its own is therefore left out of the overlap test. Findings go under V7, mostly with the line of
 * the property in the language file.
 */
#include "tools/contentcheck/map_check.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/media/ImageLib.h"
#include "framework/media/PakFileFunctions.h"
#include "tandry/base/path_manager.h"
#include "tandry/properties/property_manager_registry.h"
#include "tools/contentcheck/farm_data.h"

namespace harvora::tools {

namespace {

const char kPictures[] = "data/game/global_map/";
const char kBackground[] = "global_map_back";
// The looks of a button, in the order the map reads them: normal, under the mouse, pressed,
// disabled (a locked town, and every farm).
const char* const kLooks[] = {"normal_image", "active_image", "selected_image", "disabled_image"};

// The map's picture of the name, as its screen loads it: the language form first.
Lumo::ImagePtr MapPicture(const std::string& name) { return GamePicture(kPictures + name); }

// Reads values from the loaded language manager and uses the language file just to find the line
// for a finding.
class MapGroups {
public:
    explicit MapGroups(const GameFiles& game) : languageFile_(game.LanguagePropertiesFile()) {}

    std::optional<std::string> Get(const std::string& group, const std::string& key) const {
        return PropertyValue(tovek::tandry::lang_property_manager(), group, key);
    }
    void Fault(Findings& findings, const std::string& group, const std::string& key, const std::string& text) const {
        const PropertyPlace place = PropertyAt(languageFile_, false, group, key);
        findings.Add(place.file, place.line, "V7", group + "/@" + key, text);
    }

private:
    std::string languageFile_;
};

// The button's place on the map, once its pictures are found at its size; nothing when a
// fault was found.
std::optional<WindowRect> CheckButton(const MapGroups& groups, const std::string& group, bool town, Findings& findings) {
    const auto position = NumberPair(groups.Get(group, "position"));
    const auto size = NumberPair(groups.Get(group, "dimensions"));
    // Without both pairs there is nothing to compare the pictures with, so the looks are not read.
    // When both are unreadable the finding names the position alone.
    if (!position || !size) {
        groups.Fault(findings, group, position ? "dimensions" : "position",
                     "missing, or not two whole numbers: the button would stand at the map's top left corner");
        return std::nullopt;
    }
    // Faults are gathered here and not returned at once, so one run reports all four looks.
    bool pictured = true;
    for (const char* look : kLooks) {
        const auto name = groups.Get(group, look);
        if (!name) {
            groups.Fault(findings, group, look, "missing: the map reads every look of its buttons");
            pictured = false;
            continue;
        }
        // A town shows its normal look while open and its disabled one while locked; a farm's
        // button is never enabled.
        const bool shown = std::string(look) == "disabled_image" || (town && std::string(look) == "normal_image");
        // An empty name is accepted for a look that is not shown: a farm may leave "normal_image"
        // empty, a town may not. The key itself has to exist in either case.
        if (name->empty()) {
            if (shown) {
                groups.Fault(findings, group, look,
                             town ? "empty: the town would be invisible while it is open or locked"
                                  : "empty: the farm would be invisible (its button is never enabled)");
                pictured = false;
            }
            continue;
        }
        // A name that is given has to decode and match the size, even for a look that may be left
        // empty.
        const Lumo::ImagePtr picture = MapPicture(*name);
        if (!picture) {
            groups.Fault(findings, group, look, "the picture " + std::string(kPictures) + *name + " does not decode (nor in its language form)");
            pictured = false;
        } else if (picture->GetWidth() != size->first || picture->GetHeight() != size->second) {
            // The picture sizes the button; "dimensions" saying otherwise misleads the layout.
            groups.Fault(findings, group, look,
                         "the picture " + std::string(kPictures) + *name + " is " + std::to_string(picture->GetWidth()) + " x " +
                             std::to_string(picture->GetHeight()) + ", not the button's " + std::to_string(size->first) + " x " +
                             std::to_string(size->second));
            pictured = false;
        }
    }
    const WindowRect rect{position->first, position->second, position->first + size->first, position->second + size->second};
    // Tested after the looks, so a button with a bad picture and a bad place gets both findings.
    if (!rect.InWindow()) {
        groups.Fault(findings, group, "position", "the button leaves the 800 x 600 map");
        return std::nullopt;
    }
    if (!pictured) return std::nullopt;
    return rect;
}

}  // namespace

void CheckGlobalMap(const GameFiles& game, Findings& findings) {
    const MapGroups groups(game);
    const Lumo::ImagePtr background = MapPicture(kBackground);
    // The size has to be exact, since the buttons' places are tested against the same 800 x 600. A
    // bad background does not stop the checks of the buttons.
    if (!background || background->GetWidth() != 800 || background->GetHeight() != 600)
        findings.Add("main.pak", 0, "V7", std::string(kPictures) + kBackground,
                     background ? "the map's background is " + std::to_string(background->GetWidth()) + " x " +
                                      std::to_string(background->GetHeight()) + ", not the window's 800 x 600"
                                : "the map's background does not decode (nor in its language form)");
    // Holds the buttons that passed, in the order they were checked, with the group's name for the
    // overlap message.
    std::vector<std::pair<std::string, WindowRect>> placed;
    // Gives the groups "root/global_map/town_1" to "town_4", then "zeda_1" to "zeda_4"; a further
    // button needs a higher limit here to be checked.
    for (const char* kind : {"town_", "zeda_"}) {
        for (int n = 1; n <= 4; ++n) {
            const std::string group = "root/global_map/" + std::string(kind) + std::to_string(n);
            const auto rect = CheckButton(groups, group, std::string(kind) == "town_", findings);
            if (!rect) continue;
            // Each pair is compared once and the finding falls on the later button: if the third
            // town covers the first, it stands under "town_3" and names "root/global_map/town_1".
            // A button that covers two others gets two findings.
            for (const auto& [other, at] : placed)
                if (rect->Overlaps(at)) groups.Fault(findings, group, "position", "the button overlaps " + other);
            placed.emplace_back(group, *rect);
        }
    }
    const std::string balloon = "root/global_map/show_town_tt";
    const auto font = groups.Get(balloon, "font");
    // The font is given as the path of a descriptor and not as an id of the resource lists. Either
    // form will do, the path with the postfix applied or the path as written.
    if (!font || (!Lumo::PakFileExists(tovek::tandry::apply_path_postfix(*font)) && !Lumo::PakFileExists(*font)))
        groups.Fault(findings, balloon, "font", font ? "\"" + *font + "\" is not a font descriptor of the game" : "missing: the town balloon would have no font");
    // Only the presence of the colour is tested, not its text.
    if (!groups.Get(balloon, "color")) groups.Fault(findings, balloon, "color", "missing: the town balloon's colour");
}

}  // namespace harvora::tools
