/*
 * Goes through a list of things the game's screens need by name (pictures, fonts, sounds, texts,
 * skin attributes, songs, hints) and records a finding for what is absent or does not load.
 * CheckRequired reads the list into lines of kind, path and screen, then picks the test by the
 * kind. Ids are looked up in the resource lists, while most other kinds read a value from one of
 * two skins or from the language's properties and then try the file it names. Both hint kinds go
 * on to CheckHintCutOut, which compares two places and a picture's size. Results leave through the
 * shared findings list, and a failed line does not stop the lines after it.
 */
#include "tools/contentcheck/required_check.h"

#include "framework/media/PakFileFunctions.h"
#include "framework/media/ResourceManager.h"
#include "tandry/buttons/basic_button.h"
#include "tandry/skin/skin.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "framework/media/ImageLib.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/binary_check.h"
#include "tools/contentcheck/check_list.h"
#include "tools/contentcheck/farm_data.h"
#include "tools/contentcheck/music_check.h"
#include "tools/contentcheck/manifest_check.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// The screen field is compared with group names here, so for ids of the resource lists it has to
// be spelled as a resource group. An id in the screen's own group passes at once; otherwise the
// order of the groups decides.
bool LoadedBy(const std::string& declared, const std::string& screen) {
    return declared == screen || GroupLoadedBefore(declared, screen);
}

// The states a button plays a sound for, each in place of "%state%".
const char* const kButtonStates[] = {"activated", "deactivated", "selected", "deselected"};
// The looks a picture button of the skin reads below its path; without one of them it draws
// nothing at all.
const char* const kPictureButtonLooks[] = {"normal", "active", "downed", "disabled"};

// Splits at the first ';' or ',', so "10; 20" gives "10" and " 20", and both halves must parse as
// whole numbers. A text with neither sign is refused before any parsing.
bool WholePair(const std::string& text) {
    const std::size_t cut = text.find_first_of(";,");
    if (cut == std::string::npos) return false;
    // Blanks around a number are allowed. A half made of blanks alone ends up empty without an
    // error: the first erase takes everything, and in the second npos + 1 wraps to 0.
    auto trimmed = [](std::string part) {
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        return part;
    };
    // Only a place for ParseInteger to write; the second half overwrites the first, and the
    // numbers themselves are not used.
    long value = 0;
    return ParseInteger(trimmed(text.substr(0, cut)), -100000, 100000, value) &&
           ParseInteger(trimmed(text.substr(cut + 1)), -100000, 100000, value);
}

// The hint's cut-out: the picture its screen clears out of the shade, which must hold the point
// the balloon points at. The game moves the balloon and the cut-out of a hint about a thing on
// the farm (atThing) by the thing's point, and the cut-out by the balloon's place besides, so
// there the cut-out's place counts from the balloon's.
void CheckHintCutOut(const std::string& hint, bool atThing, const std::string& propertiesFile, const std::string& reader,
                     Findings& findings) {
    const std::string group = "root/tutorial/" + hint;
    const auto* manager = tovek::tandry::lang_property_manager();
    // Every finding on the cut-out is filed under V11 at the attribute that caused it, in the
    // language's properties file.
    const auto fault = [&](const std::string& key, const std::string& text) {
        findings.Add(ArchiveName(propertiesFile), AttributeLine(propertiesFile, group, key), "V11", group + "/@" + key,
                     text + reader);
    };
    // The checks run in order of need: without a picture there is no size, and without a size and
    // a place there is no rectangle to test. Each early return therefore leaves one finding for
    // the first thing that is wrong.
    const auto path = PropertyValue(manager, group, "unfade_img_path");
    if (!path || path->empty()) {
        fault("unfade_img_path", "missing or empty: the whole window darkens, nothing is left clear where the balloon points");
        return;
    }
    const Lumo::ImagePtr picture = GamePicture(*path);
    if (!picture) {
        fault("unfade_img_path", "\"" + *path + "\" does not decode as the game loads a picture by its name (nor in its language form)");
        return;
    }
    const auto at = NumberPair(PropertyValue(manager, group, "unfade_img_pos"));
    if (!at) {
        fault("unfade_img_pos", "missing, or not two whole numbers: the cut-out would lie at the window's top left corner");
        return;
    }
    const auto point = NumberPair(PropertyValue(manager, group, "baloon_pos"));
    if (!point) return;  // the balloon's own finding above
    // For a fixed hint the cut-out's place is taken as it stands. For a hint about a thing the
    // balloon's place is added: balloon 40; 30 and cut-out -10; -20 with a picture of 120 x 100
    // give a rectangle from 30; 10 to 150; 110, which holds 40; 30. The balloon's place is then on
    // both sides of the comparison, so the answer depends only on the cut-out's offset and the
    // picture's size.
    const long left = at->first + (atThing ? point->first : 0);
    const long top = at->second + (atThing ? point->second : 0);
    const WindowRect cut{left, top, left + picture->GetWidth(), top + picture->GetHeight()};
    if (cut.Holds(point->first, point->second)) return;
    const auto pair = [](long x, long y) { return std::to_string(x) + "; " + std::to_string(y); };
    const std::string from = atThing ? " from the thing the game points it at" : "";
    fault("unfade_img_pos", "the cut-out at " + pair(cut.left, cut.top) + from + " (" + std::to_string(picture->GetWidth()) +
                                " x " + std::to_string(picture->GetHeight()) + ") leaves out the balloon's point, " +
                                pair(point->first, point->second) + from);
}

}  // namespace

void CheckRequired(const std::string& requiredList, const Lumo::ResourceManager* resources, const GameFiles& game,
                   SoundProbe& sounds, Findings& findings) {
    // The loop indexes fields 0 to 2 without asking how many there are, so it relies on this
    // format to deliver three. When no lines come back, nothing below runs.
    const auto lines = ReadCheckList(requiredList, TableFormat{TableFormat::Split::Blanks, 3, 3}, "V4", "required ids", findings);
    if (!lines) return;
    const std::string skinFile = game.SkinFile();
    const std::string textFile = game.TextFile();
    const std::string propertiesFile = game.LanguagePropertiesFile();
    // Both skins are built once and serve all lines. This one answers for texts, places, files,
    // sounds and songs; the common one below answers for emitters and backgrounds, so a finding
    // must name the file of the skin it was read from.
    tovek::tandry::Skin skin(nullptr, skinFile, game.Language(), textFile, false);
    const std::string commonSkinFile = game.CommonSkinFile();
    tovek::tandry::Skin commonSkin(nullptr, commonSkinFile, game.Language(), textFile, true);

    for (const TableLine& line : *lines) {
        const std::string& kind = line.fields[0];
        const std::string& path = line.fields[1];
        const std::string& screen = line.fields[2];
        // Ends the message of each finding about a listed item, so the reader of the report sees
        // which screen needs it.
        const std::string reader = " (read by " + screen + ")";
        // An id of the resource lists, declared in the group the screen loads or one before it.
        const auto declared = [&](const std::string& what, const std::string& id, const std::string& why) {
            // Without resource lists the id kinds pass silently, while the other kinds are still
            // checked.
            if (!resources)
                return;
            // Whatever is neither "image" nor "font" is looked up among the sounds, so a new kind
            // of id needs its own branch here. The word also goes into the message.
            const auto& map = what == "image"  ? resources->GetImageMap()
                              : what == "font" ? resources->GetFontMap()
                                               : resources->GetSoundMap();
            const auto found = map.find(id);
            if (found == map.end())
                findings.Add("xml\\resource.xml", 0, "V4", id, "no " + what + " of this id is declared" + why + reader);
            else if (!LoadedBy(found->second->group, screen))
                findings.Add("xml\\resource.xml", 0, "V4", id,
                             "declared in \"" + found->second->group + "\", which is not loaded by then" + reader);
        };
        if (kind == "image" || kind == "font" || kind == "sound") {
            declared(kind, path, "");
        } else if (kind == "looks") {
            // The four looks are four separate ids: path "a/b" asks for "a/b/normal",
            // "a/b/active", "a/b/downed" and "a/b/disabled", and each missing one gets its own
            // finding.
            for (const char* look : kPictureButtonLooks)
                declared("image", path + "/" + look,
                         " (a picture button that misses one of its four looks draws none of them)");
        } else if (kind == "text") {
            if (!skin.text_exist(path)) findings.Add(ArchiveName(textFile), 0, "V6", path, "the text is missing" + reader);
        } else if (kind == "label") {
            if (!skin.text_exist(path + "/@label"))
                findings.Add(
                    ArchiveName(textFile), 0, "V6", path + "/@label",
                    "the label is missing from the language's texts: the button would show this path" + reader);
        } else if (kind == "place" || kind == "box" || kind == "anim" || kind == "file") {
            // These four kinds differ only in the attributes they need, so they share one loop. A
            // "box" can give two findings, one for its position and one for its dimensions.
            std::vector<std::string> keys;
            if (kind == "place") keys = {"position"};
            if (kind == "box") keys = {"position", "dimensions"};
            if (kind == "anim") keys = {"play_time"};
            if (kind == "file") keys = {"path"};
            for (const std::string& key : keys) {
                // The raw text is taken so that a malformed value can be quoted in the finding. An
                // empty value counts as missing, and the chain below reports at most one fault per
                // attribute.
                const std::string value = skin.raw_value(path, key);
                auto fault = [&](const std::string& text) {
                    findings.Add(ArchiveName(skinFile), AttributeLine(skinFile, path, key), "V5", path + "/@" + key, text + reader);
                };
                double number = 0;
                if (value.empty())
                    fault("missing");
                else if ((key == "position" || key == "dimensions") && !WholePair(value))
                    fault("\"" + value + "\" is not two whole numbers split by ';' or ','");
                else if (key == "play_time" && !(ParseNumber(value, 0.001, 3600, number)))
                    fault("\"" + value + "\" is not a play time in seconds");
                else if (key == "path" && !Lumo::PakFileExists(value))
                    fault("\"" + value + "\" is not a file of the game (the path is opened as written)");
            }
        } else if (kind == "sound_file") {
            // The attribute is tested raw before get_path is asked, so a missing path is reported
            // as missing and not as a sound that fails to load. The song branch below does the
            // same.
            const std::string name = skin.raw_value(path, "path").empty() ? std::string() : skin.get_path(path);
            if (name.empty() || !sounds.LoadsByName(name))
                findings.Add(ArchiveName(skinFile), AttributeLine(skinFile, path, "path"), "V12", path + "/@path",
                             (name.empty() ? std::string("missing") : "\"" + name + "\" does not load as the game loads a sound") +
                                 reader);
        } else if (kind == "button_sounds") {
            tovek::tandry::TandryPropertyHolder style(path, false);
            const std::string pattern = style.get_string("sound_path", "");
            auto fault = [&](const std::string& text) {
                findings.Add(ArchiveName(propertiesFile), AttributeLine(propertiesFile, path, "sound_path"), "V12",
                             path + "/@sound_path", text + reader);
            };
            if (pattern.empty()) fault("missing");
            // With an empty pattern the fault above is the only one, as each state is then
            // skipped. Otherwise each state is tried by itself, so one button can give up to four
            // findings.
            for (const char* state : kButtonStates) {
                const std::string sound = tovek::tandry::expand_state_sound(pattern, state);
                if (pattern.empty() || sounds.LoadsByName(sound)) continue;
                std::string problem(1, '"');
                problem += sound;
                problem += "\" does not load as the game loads a sound";
                fault(problem);
            }
        } else if (kind == "song_file") {
            // The skin names a song without its extension, so ".ogg" is added here, and only to a
            // name that is there; otherwise an empty path would turn into the file name ".ogg".
            const std::string name = skin.raw_value(path, "path").empty() ? std::string() : skin.get_path(path) + ".ogg";
            // An empty text means that the song is in order; a missing name uses the same variable
            // to carry its fault.
            const std::string why = name.empty() ? std::string("missing") : SongFault(name);
            if (!why.empty())
                findings.Add(ArchiveName(skinFile), AttributeLine(skinFile, path, "path"), "V13", path + "/@path",
                             (name.empty() ? why : "\"" + name + "\" " + why) + reader);
        } else if (kind == "playlist") {
            std::string bytes;
            // Only whether the list can be read counts here; its content is dropped.
            if (!ReadGameFile(path, bytes)) findings.Add(ArchiveName(path), 0, "V13", path, "the play list is missing" + reader);
        } else if (kind == "emitter") {
            auto fault = [&](const std::string& key, const std::string& text) {
                findings.Add(ArchiveName(commonSkinFile), AttributeLine(commonSkinFile, path, key), "V15", path + "/@" + key,
                             text + reader);
            };
            // Both attributes are written relative to "data/", so the prefix is added before
            // loading and shown in the messages. They are checked independently, and the settings
            // can yield several findings.
            const std::string sprite = commonSkin.raw_value(path, "path");
            const std::string settings = commonSkin.raw_value(path, "psi");
            if (sprite.empty())
                fault("path", "missing");
            else if (!Lumo::LoadImageByName("data/" + sprite, false))
                fault("path", "\"data/" + sprite + "\" does not decode as the emitter's sprite");
            if (settings.empty())
                fault("psi", "missing");
            else
                for (const std::string& text : ParticleSettingsFaults("data/" + settings)) fault("psi", "\"data/" + settings + "\" " + text);
        } else if (kind == "background") {
            const std::string animation = commonSkin.raw_value(path, "path");
            const auto fault = [&](const std::string& text) {
                findings.Add(ArchiveName(commonSkinFile), AttributeLine(commonSkinFile, path, "path"), "V15", path + "/@path",
                             text + reader);
            };
            if (animation.empty())
                fault("missing");
            else
                for (const std::string& text : MeshAnimationFaults("data/" + animation)) fault("\"data/" + animation + "\" " + text);
        } else if (kind == "played") {
            // Here the path is the sound's own name, not a skin entry that leads to one, so the
            // finding is filed under that name.
            if (!sounds.LoadsByName(path)) findings.Add(ArchiveName(path), 0, "V12", path, "does not load as the game loads a sound" + reader);
        } else if (kind == "hint" || kind == "hint_at") {
            if (!skin.text_exist("root/tutorial/@" + path))
                findings.Add(ArchiveName(textFile), 0, "V11", path, "the hint's text root/tutorial/@" + path + " is missing" + reader);
            // CheckHintCutOut returns without a word when the balloon has no place, so this test
            // has to stay beside the call for the gap to be reported.
            if (!PropertyValue(tovek::tandry::lang_property_manager(), "root/tutorial/" + path, "baloon_pos"))
                findings.Add(ArchiveName(propertiesFile), 0, "V11", path,
                             "the hint's balloon has no place: root/tutorial/" + path + "/@baloon_pos is missing" + reader);
            CheckHintCutOut(path, kind == "hint_at", propertiesFile, reader, findings);
        } else if (kind == "picture") {
            // Splits at the last "/@": "root/a/@img" gives the group "root/a" and the key "img".
            // Without that mark the whole path is the group and the key is empty.
            const std::size_t cut = path.rfind("/@");
            const std::string group = cut == std::string::npos ? path : path.substr(0, cut);
            const std::string key = cut == std::string::npos ? std::string() : path.substr(cut + 2);
            const auto value = PropertyValue(tovek::tandry::lang_property_manager(), group, key);
            const auto fault = [&](const std::string& text) {
                findings.Add(ArchiveName(propertiesFile), AttributeLine(propertiesFile, group, key), "V7", path, text + reader);
            };
            if (!value || value->empty())
                fault("missing or empty: the game would draw no picture there");
            else if (!GamePicture(*value))
                fault("\"" + *value + "\" does not decode as the game loads a picture by its name (nor in its language form)");
        } else if (kind == "drawn") {
            // the fonts of the texts: V18
        } else {
            // The mistake is in the list itself, so the finding points at the list's own file and
            // line. A kind that is checked elsewhere needs an empty branch like the one above, or
            // it ends here.
            findings.Add(line.file, line.number, "V4", path, "unknown kind \"" + kind + "\"");
        }
    }
}

}  // namespace harvora::tools
