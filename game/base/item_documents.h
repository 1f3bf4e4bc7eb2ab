#pragma once
// Reading the items document ("xml/locations/items.xml") and the skills document
// ("xml/locations/skills.xml"): attribute values read as their leading number, and the checks
// each document gets when it is first read, which warn of a value not written as one plain
// number (game_numbers.h). The checks are plain functions, document in and
// messages out, each message naming the file and the node:
//
//     for (const std::string& message : validate_items_document(document, "xml/locations/items.xml"))
//         error_log.default_stream() << message << std::endl;
//
// Items document: "weapons" holds "simple_sword" (a new game needs it); weapon "attack" is a
// number, "price" a whole number; every well number is a whole number of 0 or more; farm
// upgrades' and water's "price" are whole numbers; every location under "items/ridges" has a
// whole-number "price". Skills document: every "k" of a skill level is a number (one without
// "k" is skipped, with a warning); every limit of "character/skill_limits" is a number of 0 or
// more; experience steps and event values are numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovek::tandry::xml {
class XmlNodeReader;
struct Node;
}  // namespace tovek::tandry::xml

namespace tovek::harvora {

std::vector<std::string> validate_items_document(const tandry::xml::XmlNodeReader& document, const std::string& file);
std::vector<std::string> validate_skills_document(const tandry::xml::XmlNodeReader& document, const std::string& file);

// The problems of a data document of the game read from the path (items and skills documents;
// none for other paths). The game's document cache logs them once, when it first reads one.
std::vector<std::string> game_document_problems(const std::string& path, const tandry::xml::XmlNodeReader& document);

// An attribute of a node read as its leading number (blanks and a sign, then digits up to the
// first other character; 0 when there are none); nothing when the attribute is missing, and for
// a float also when the text gives no finite number.
std::optional<std::int32_t> int_attribute(const tandry::xml::Node& node, std::string_view name);
std::optional<float> float_attribute(const tandry::xml::Node& node, std::string_view name);
// The attribute's text, narrowed byte for byte; nothing when missing.
std::optional<std::string> text_attribute(const tandry::xml::Node& node, std::string_view name);

}  // namespace tovek::harvora
