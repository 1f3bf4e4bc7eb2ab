/*
 * Cross-checks the location, items and skills documents against the images, skin entries,
 * properties and archive entries they refer to by name, and turns each miss into a finding. Both
 * entry points run the game's own validators, whose messages are passed on without a line number,
 * and the helpers then build the ids play would ask for. Nothing stops at the first problem: a
 * missing node ends or skips only the part that depends on it. The image groups and the common
 * property manager must be loaded before the calls, since lookups here go to them and load
 * neither.
 */
#include "tools/contentcheck/farm_documents_check.h"

#include <set>

#include "framework/media/ImageLib.h"
#include "game/base/item_documents.h"
#include "game/zeda/location_check.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/attribute_line.h"
#include "tools/contentcheck/farm_data.h"

namespace harvora::tools {

namespace {

using tovek::tandry::xml::Node;
using tovek::tandry::xml::XmlNodeReader;

const char kItemsFile[] = "xml/locations/items.xml";
const char kSkillsFile[] = "xml/locations/skills.xml";

// The fallback applies only when text_attribute yields no value; with the default, a missing
// attribute reads as an empty string, which callers test with empty().
std::string Text(const Node& node, const char* attribute, const std::string& fallback = "") {
    return tovek::harvora::text_attribute(node, attribute).value_or(fallback);
}

// The pictures of a storage level's object: the storage, what fills it, and the mask.
struct StorageKind {
    // The name of the child of "zeda" that this row applies to.
    const char* node;
    // Prefix of the image ids; it ends with a slash because the object's name is appended
    // directly.
    const char* group;
    const char* pictures[3];
};
// A "water_storage" level with object "oak" needs "root/water_storage/oak/barrel", ".../water" and
// ".../mask"; a new kind of storage needs only another row here.
const StorageKind kStorages[] = {{"water_storage", "root/water_storage/", {"barrel", "water", "mask"}},
                                 {"product_storage", "root/product_storage/", {"storage", "content", "mask"}}};

// The validators' messages begin with the file name; a finding names it already.
std::string WithoutFile(const std::string& message, const std::string& file) {
    // The 2 skips the colon and the blank: for file "a.xml", "a.xml: no node" is cut at 5 + 2 = 7
    // and leaves "no node". A message without the prefix passes unchanged, so the file must be
    // given in the same spelling the validator received.
    return message.rfind(file + ": ", 0) == 0 ? message.substr(file.size() + 2) : message;
}

// Reports on one location in document order, then on the well its shop sells. The catalogue holds
// the vegetation kinds that may be sold.
void CheckLocation(const std::string& location, const Lumo::ResourceManager* resources, const std::set<std::string>& catalogue,
                   const std::string& language, Findings& findings) {
    const std::string file = LocationFile(location);
    // Findings carry the archive's name, while reading, ValueLine and WithoutFile need the slash
    // form; the two must not be swapped.
    const std::string archived = ArchiveName(file);
    // The farm field (also the farm shop's picture) and the town, language form first.
    for (const char* place : {"farms", "towns"}) {
        const std::string picture = std::string("game/") + place + "/" + location;
        // With language "en", location_1 tries "data/en/game/farms/location_1" and then
        // "data/game/farms/location_1"; one that decodes is enough, and only a failure of both is
        // reported.
        if (!Lumo::LoadImageByName("data/" + language + "/" + picture, false) && !Lumo::LoadImageByName("data/" + picture, false))
            findings.Add(archived, 0, "V8", location, "the picture data/" + picture + " does not decode (nor in its language form)");
    }
    const XmlNodeReader document(file);
    const tovek::harvora::LocationProblems problems = tovek::harvora::check_location_document(document, file);
    // Errors and warnings become findings alike, so a mere warning of the game also counts here.
    for (const auto* list : {&problems.errors, &problems.warnings})
        for (const std::string& message : *list) findings.Add(archived, 0, "V8", location, WithoutFile(message, file));
    const tovek::tandry::xml::NodePtr zeda = document.find_node("zeda");
    // Every lookup below starts from this node; the messages of the document check have already
    // been added by now.
    if (!zeda) return;

    for (const auto& child : zeda->children) {
        // An obstacle without an "image" attribute is passed over, as there is no id to look up.
        if ((child->name == "obstacle" || child->name == "dynamic_obstacle") && child->find_attribute("image")) {
            const std::string image = Text(*child, "image");
            if (!CommonImage(resources, "root/obstacles/" + image))
                findings.Add(archived, ValueLine(file, "image", image), "V8", location + "/" + image,
                             "the obstacle's picture \"root/obstacles/" + image + "\" is not an image of \"Common\"");
        }
        for (const StorageKind& storage : kStorages) {
            if (child->name != storage.node) continue;
            for (const auto& level : child->children) {
                const std::string object = Text(*level, "object");
                if (object.empty()) continue;  // the game's check has named it
                for (const char* picture : storage.pictures) {
                    const std::string id = storage.group + object + "/" + picture;
                    if (!CommonImage(resources, id))
                        findings.Add(archived, ValueLine(file, "object", object), "V8", location + "/" + object,
                                     "the storage level's picture \"" + id + "\" is not an image of \"Common\"");
                }
            }
        }
        if (child->name == "buy_vegetation_set") {
            const std::string list = Text(*child, "vegetations");
            // ValueLine is given the whole attribute value, not the single kind, because it looks
            // for the attribute as written; several unknown kinds of one list therefore share a
            // line.
            for (const std::string& kind : Names(list))
                if (!catalogue.count(kind))
                    findings.Add(archived, ValueLine(file, "vegetations", list), "V8", location + "/" + kind,
                                 "buyable vegetation \"" + kind + "\" is not a kind of the catalogue (root/vegetations/@vegetations)");
        }
    }

    const auto buy = document.find_node("zeda/shop/buy");
    const auto well = document.find_node("zeda/well_object");
    // A document without a shop or without an "items" list gives no kinds and leaves at the next
    // test.
    const std::vector<std::string> kinds = buy ? Names(Text(*buy, "items")) : std::vector<std::string>{};
    // A location that does not sell a well may lack a "well_object", so the rest applies only when
    // "well" is on sale.
    if (std::find(kinds.begin(), kinds.end(), "well") == kinds.end()) return;
    const std::string name = well ? Text(*well, "well") : std::string();
    const XmlNodeReader items(kItemsFile);
    if (name.empty() || !items.find_node("items/wells/" + name))
        findings.Add(archived, name.empty() ? 0 : ValueLine(file, "well", name), "V8", location + "/well",
                     "the shop sells a well, but \"" + name + "\" is not a well of xml/locations/items.xml (items/wells)");
}

void Validated(const std::vector<std::string>& messages, const std::string& file, const std::string& id, Findings& findings) {
    for (const std::string& message : messages) findings.Add(ArchiveName(file), 0, "V10", id, WithoutFile(message, file));
}

// Entries are full archive paths with backslashes, and the stem has no extension. For the stem
// "data\cursors\attack", "data\cursors\attack.png" counts; "attack_red.png" fails on the dot, and
// "attack.d\1.png" fails because a further backslash means a folder.
bool HasPicture(const std::vector<std::string>& mainEntries, const std::string& stem) {
    for (const std::string& entry : mainEntries)
        if (entry.rfind(stem + ".", 0) == 0 && entry.find('\\', stem.size()) == std::string::npos) return true;
    return false;
}

// Such names carry a kind or a bug after the family, so they need no limit of their own;
// CheckSkillNames demands the limit of each family instead.
bool SpecialCharacteristic(const std::string& name) {
    return name.rfind("new_product_specific", 0) == 0 || name.rfind("attack_specific", 0) == 0;
}

// Weapons sit at the top level of the document and wells under "items", so either part may be
// missing without affecting the other.
void CheckWeaponsAndWells(const XmlNodeReader& items, const std::vector<std::string>& mainEntries,
                          const Lumo::ResourceManager* resources, const GameFiles& game, Findings& findings) {
    const std::string archived = ArchiveName(kItemsFile);
    if (const auto weapons = items.find_node("weapons")) {
        for (const auto& weapon : weapons->children) {
            // A weapon that names no cursor is checked with "attack".
            const std::string cursor = Text(*weapon, "cursor", "attack");
            if (!HasPicture(mainEntries, "data\\cursors\\" + cursor))
                findings.Add(archived, ValueLine(kItemsFile, "cursor", cursor), "V10", "weapons/" + weapon->name,
                             "its field cursor \"" + cursor + "\" has no picture under data/cursors");
        }
    }
    const auto wells = items.find_node("items/wells");
    if (!wells) return;
    const std::string skinFile = game.SkinFile();
    const tovek::tandry::Skin skin(nullptr, skinFile, game.Language(), game.TextFile(), false);
    for (const auto& well : wells->children) {
        const std::string pail = Text(*well, "pail");
        // Without a pail neither the picture ids nor the pail's place can be formed, so the well
        // is skipped whole.
        if (pail.empty()) continue;
        const int line = ValueLine(kItemsFile, "pail", pail);
        for (const char* picture : {"pail", "water", "mask"}) {
            const std::string id = "root/" + pail + "/" + picture;
            if (!CommonImage(resources, id))
                findings.Add(archived, line, "V10", "items/wells/" + well->name,
                             "the pail's picture \"" + id + "\" is not an image of \"Common\"");
        }
        // The control's place must exist under both names, each with both keys; an empty raw value
        // counts as missing.
        for (const std::string& name : {pail, well->name}) {
            const std::string place = "root/game_screen/well_ctrl/" + name;
            for (const char* key : {"position", "dimensions"})
                if (skin.raw_value(place, key).empty())
                    findings.Add(archived, line, "V10", "items/wells/" + well->name,
                                 "the well control's \"" + std::string(key) + "\" is missing at " + place + " of " +
                                     ArchiveName(skinFile));
        }
    }
}

void CheckSkillNames(const XmlNodeReader& skills, Findings& findings) {
    const std::string archived = ArchiveName(kSkillsFile);
    std::set<std::string> limited;
    // Limits are attributes, one per characteristic. Without this node the set stays empty, and
    // both families and every other characteristic used are reported.
    if (const auto limits = skills.find_node("character/skill_limits"))
        for (const auto& limit : limits->attributes) limited.insert(limit.name());
    for (const char* family : {"new_product_specific", "attack_specific"})
        if (!limited.count(family))
            findings.Add(archived, 0, "V10", std::string("character/skill_limits/@") + family,
                         "the family has no limit: its skills would never leave 1.0");
    if (const auto table = skills.find_node("character/skills")) {
        std::set<std::string> named;
        for (const auto& skill : table->children)
            for (const auto& level : skill->children)
                for (const auto& characteristic : level->children)
                    if (!SpecialCharacteristic(characteristic->name) && !limited.count(characteristic->name) &&
                        named.insert(characteristic->name).second)
                        findings.Add(archived, AttributeLine(kSkillsFile, "character/skills/" + skill->name + "/" + level->name + "/" +
                                                                               characteristic->name, "k"),
                                     "V10", "character/skills/" + skill->name,
                                     "\"" + characteristic->name + "\" has no limit in character/skill_limits: a level of it changes nothing");
    }
    if (const auto events = skills.find_node("character/events"))
        for (const auto& event : events->children)
            if (event->name != "gather_product" && event->name != "kill_bugs_specific" &&
                event->name.rfind("new_product_specific_", 0) != 0 && event->name.rfind("attack_specific_", 0) != 0)
                findings.Add(archived, 0, "V10", "character/events/" + event->name,
                             "the event key is neither a family (new_product_specific_<kind>, attack_specific_<bug>) nor a fallback "
                             "(gather_product, kill_bugs_specific): no event counts it");
}

}  // namespace

void CheckLocationDocuments(const std::vector<std::string>& xmlEntries, const Lumo::ResourceManager* resources, const std::string& language,
                            Findings& findings) {
    // Read once for all locations; a missing property gives an empty catalogue, and then every
    // buyable vegetation is reported.
    const auto catalogueText = PropertyValue(tovek::tandry::common_property_manager(), "root/vegetations", "vegetations");
    const std::vector<std::string> names = Names(catalogueText.value_or(""));
    const std::set<std::string> catalogue(names.begin(), names.end());
    for (const std::string& location : LocationNames(xmlEntries)) CheckLocation(location, resources, catalogue, language, findings);
}

void CheckItemsAndSkills(const std::vector<std::string>& xmlEntries, const std::vector<std::string>& mainEntries,
                         const Lumo::ResourceManager* resources, const GameFiles& game, Findings& findings) {
    const XmlNodeReader items(kItemsFile);
    Validated(tovek::harvora::validate_items_document(items, kItemsFile), kItemsFile, "items", findings);
    CheckWeaponsAndWells(items, mainEntries, resources, game, findings);
    // The ridge entry is named after the location itself: location_1 needs
    // "items/ridges/location_1".
    for (const std::string& location : LocationNames(xmlEntries))
        if (!items.find_node("items/ridges/" + location))
            findings.Add(ArchiveName(kItemsFile), 0, "V10", "items/ridges/" + location,
                         "missing: the location's ridges have no price");

    const XmlNodeReader skills(kSkillsFile);
    Validated(tovek::harvora::validate_skills_document(skills, kSkillsFile), kSkillsFile, "skills", findings);
    CheckSkillNames(skills, findings);
}

}  // namespace harvora::tools
