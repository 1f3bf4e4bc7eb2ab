/*
 * Lookups shared by the content checks: property values, number pairs, name lists, location names,
 * declared images and fonts, pictures, and the places findings point to. The functions add no
 * findings themselves; what cannot be read or found comes back as nothing, false, 0 or a null
 * picture, and the caller decides what that means.
 */
#include "tools/contentcheck/farm_data.h"

#include "foundation/property.h"
#include "framework/display/DDImage.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkTable.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/XMLParser.h"
#include "game/zeda/name_list.h"
#include "tandry/base/path_manager.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

std::optional<std::string> PropertyValue(const tovek::tandry::TandryPropertyManager* manager, const std::string& group,
                                         const std::string& key) {
    // A manager that is not there is treated like a missing property, so callers need no test of
    // their own.
    if (!manager) return std::nullopt;
    const tovek::properties::Properties* properties = manager->find_properties(group);
    const tovek::properties::Property* property = properties ? properties->own_property(key) : nullptr;
    if (!property) return std::nullopt;
    return property->value();
}

// Splits at the first semicolon or comma: "12; 34" gives 12 and 34. In "12;34;5" the second part
// is "34;5", which is not a whole number, so the result is nothing.
std::optional<std::pair<long, long>> NumberPair(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::size_t cut = text->find_first_of(";,");
    if (cut == std::string::npos) return std::nullopt;
    // A part made of spaces alone ends up empty: the first erase removes it all, and in the second
    // npos + 1 wraps to 0.
    auto trimmed = [](std::string part) {
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        return part;
    };
    long x = 0;
    long y = 0;
    if (!ParseInteger(trimmed(text->substr(0, cut)), -100000, 100000, x) || !ParseInteger(trimmed(text->substr(cut + 1)), -100000, 100000, y))
        return std::nullopt;
    return std::pair{x, y};
}

std::vector<std::string> Names(const std::string& text) { return tovek::harvora::split_names(text); }

// Gives the line of the first start tag, whatever its name, that has this value under the key; 0
// when the file does not open or nothing matches. Letters are widened one by one, which suits
// plain ASCII.
int ValueLine(const std::string& file, const std::string& key, const std::string& value) {
    Lumo::XMLParser parser;
    if (!parser.OpenFile(file)) return 0;
    Lumo::XMLElement element;
    const std::wstring wideKey(key.begin(), key.end());
    const std::wstring wideValue(value.begin(), value.end());
    while (parser.ReadNextElement(element)) {
        if (element.kind != Lumo::ElementKind::StartTag) continue;
        const auto found = element.attributes.find(wideKey);
        if (found != element.attributes.end() && found->second == wideValue) return parser.GetCurrentLine();
    }
    return 0;
}

std::vector<std::string> LocationNames(const std::vector<std::string>& xmlEntries) {
    const std::string folder = "xml\\locations\\";
    std::vector<std::string> names;
    for (const std::string& entry : xmlEntries) {
        if (entry.rfind(folder + "location_", 0) != 0 || !entry.ends_with(".xml") || entry.ends_with("_quests.xml")) continue;
        // Cuts off the folder and the four characters of ".xml": "xml\locations\location_2.xml"
        // becomes "location_2".
        names.push_back(entry.substr(folder.size(), entry.size() - folder.size() - 4));
    }
    return names;
}

std::string LocationFile(const std::string& location) { return "xml/locations/" + location + ".xml"; }

namespace {

// Both groups count, so an image declared under "Loading" passes where "Common" is asked for. An
// undeclared id fails.
bool InCommonGroup(const Lumo::ResourceManager::ResMap& declared, const std::string& id) {
    const auto found = declared.find(id);
    return found != declared.end() && (found->second->group == "Loading" || found->second->group == "Common");
}

}  // namespace

bool CommonImage(const Lumo::ResourceManager* resources, const std::string& id) {
    if (!resources) return true;  // the lists did not read: V3 has said so
    return InCommonGroup(resources->GetImageMap(), id);
}

bool CommonFont(const Lumo::ResourceManager* resources, const std::string& id) {
    if (!resources) return true;
    return InCommonGroup(resources->GetFontMap(), id);
}

namespace {

// A picture file, or a piece of an atlas through its link file, which the game's image loading
// asks for first; a piece comes back as a blank picture of its size.
Lumo::ImagePtr PictureOrPiece(const std::string& path) {
    if (const auto piece = Lumo::ImageLinkTable::Instance().ResolveImageLink(path, false))
        return std::make_unique<Lumo::ImageLib::Image>(piece->GetWidth(), piece->GetHeight());
    return Lumo::LoadImageByName(path, false);
}

}  // namespace

// The path with the postfix is tried first and wins when it gives a picture; otherwise the plain
// path decides, and null means neither did.
Lumo::ImagePtr GamePicture(const std::string& path) {
    if (Lumo::ImagePtr local = PictureOrPiece(tovek::tandry::apply_path_postfix(path))) return local;
    return PictureOrPiece(path);
}

// The file is chosen by the same flag that picks the manager, so value and line belong together.
PropertyPlace PropertyAt(const std::string& languageFile, bool common, const std::string& group, const std::string& key) {
    const std::string file = common ? std::string("xml/properties.xml") : languageFile;
    return {ArchiveName(file), AttributeLine(file, group, key)};
}

}  // namespace harvora::tools
