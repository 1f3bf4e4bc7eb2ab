/*
 * Checks the items and skills documents for badly written values, and reads single attributes of
 * nodes. game_document_problems chooses a validator by path; the validator fills one Messages
 * object through the check functions and returns its list, so messages follow the order of the
 * checks and an empty list means nothing was found. A section that is absent is passed over,
 * except "weapons". The attribute readers at the end stand apart from this: they report nothing
 * and answer a missing attribute with an empty optional.
 */
#include "game/base/item_documents.h"

#include <cmath>

#include "foundation/code_page.h"
#include "game/base/data_paths.h"
#include "game/base/game_numbers.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

using tandry::xml::Node;
using tandry::xml::XmlNodeReader;

// Gathers the problems of one document, each led by the file name and node path. It keeps only a
// reference to the file name, so it must not outlive that string; the validators hold it as a
// local, within the life of their argument.
class Messages {
public:
    explicit Messages(const std::string& file) : file_(file) {}

    void add(const std::string& node, const std::string& problem) {
        messages_.push_back(file_ + ": node '" + node + "': " + problem);
    }
    // A present attribute that is not a whole number (of at least `least` when given).
    void check_int(const Node& node, const std::string& path, const char* name,
                   std::optional<std::int32_t> least = std::nullopt) {
        const auto* attribute = node.find_attribute(name);
        // Absence is no problem here; a caller that needs the attribute tests for it first, as the
        // ridges and skill levels do.
        if (attribute == nullptr) return;
        const std::optional<std::int32_t> value = parse_int(attribute->value());
        if (!value)
            add(path, std::string("\"") + name + "\" is not a whole number");
        else if (least && *value < *least)
            add(path, std::string("\"") + name + "\" is below " + std::to_string(*least));
    }
    void check_float(const Node& node, const std::string& path, const char* name,
                     std::optional<float> least = std::nullopt) {
        const auto* attribute = node.find_attribute(name);
        if (attribute == nullptr) return;
        const std::optional<float> value = parse_float(attribute->value());
        if (!value)
            add(path, std::string("\"") + name + "\" is not a number");
        else if (least && *value < *least)
            add(path, std::string("\"") + name + "\" is below " + std::to_string(*least));
    }
    // Moves the list out, so it is called last, once all checks have run.
    std::vector<std::string> take() { return std::move(messages_); }

private:
    const std::string& file_;
    std::vector<std::string> messages_;
};

void check_weapons(const XmlNodeReader& document, Messages& messages) {
    const auto weapons = document.find_node("weapons");
    if (!weapons) {
        messages.add("weapons", "missing; a new game needs the weapon \"simple_sword\"");
        // Without the node there are no children to walk, and the message already names the sword,
        // so one problem gives one message.
        return;
    }
    bool has_start_weapon = false;
    for (const auto& weapon : weapons->children) {
        const std::string path = "weapons/" + weapon->name;
        has_start_weapon |= weapon->name == "simple_sword";
        messages.check_float(*weapon, path, "attack");
        messages.check_int(*weapon, path, "price");
    }
    if (!has_start_weapon) messages.add("weapons", "has no \"simple_sword\", which a new game needs");
}

void check_items(const XmlNodeReader& document, Messages& messages) {
    if (const auto water = document.find_node("items/water")) messages.check_int(*water, "items/water", "price");
    if (const auto wells = document.find_node("items/wells")) {
        for (const auto& well : wells->children) {
            const std::string path = "items/wells/" + well->name;
            // The bound 0 lets 0 itself through: a "delay" of -1 gives the message that it is
            // below 0, and a missing "delay" gives none.
            for (const char* name : {"price", "delay", "fill_time", "water_capacity", "pail_height"})
                messages.check_int(*well, path, name, 0);
        }
    }
    if (const auto upgrades = document.find_node("items/upgrade_zeda_items")) {
        for (const auto& upgrade : upgrades->children)
            messages.check_int(*upgrade, "items/upgrade_zeda_items/" + upgrade->name, "price");
    }
    if (const auto ridges = document.find_node("items/ridges")) {
        for (const auto& location : ridges->children) {
            const std::string path = "items/ridges/" + location->name;
            // check_int passes over a missing attribute, so a required price has to be looked for
            // before it is called.
            if (location->find_attribute("price") == nullptr)
                messages.add(path, "has no \"price\"");
            else
                messages.check_int(*location, path, "price");
        }
    }
}

void check_skills(const XmlNodeReader& document, Messages& messages) {
    if (const auto skills = document.find_node("character/skills")) {
        for (const auto& skill : skills->children) {
            for (const auto& level : skill->children) {
                for (const auto& characteristic : level->children) {
                    // Three levels lie below the section: skill, level and characteristic. All
                    // three names go into the path so that a message points at one node.
                    const std::string path =
                        "character/skills/" + skill->name + "/" + level->name + "/" + characteristic->name;
                    if (characteristic->find_attribute("k") == nullptr)
                        messages.add(path, "warning: has no \"k\" and is skipped");
                    else
                        messages.check_float(*characteristic, path, "k");
                }
            }
        }
    }
    if (const auto limits = document.find_node("character/skill_limits")) {
        // The limits are attributes of a single node, not children, so whatever names it carries
        // are checked. A limit of 0 passes and -0.5 is reported.
        for (const auto& limit : limits->attributes) {
            const std::optional<float> value = parse_float(limit.value());
            if (!value || *value < 0.0f)
                messages.add("character/skill_limits", "the limit \"" + limit.name() + "\" is not a number of 0 or more");
        }
    }
    if (const auto events = document.find_node("character/events")) {
        for (const auto& event : events->children) {
            // A step carries "value" and its children carry "k"; either may be absent without a
            // message.
            for (const auto& step : event->children) {
                const std::string path = "character/events/" + event->name + "/" + step->name;
                messages.check_float(*step, path, "value");
                for (const auto& gain : step->children) messages.check_float(*gain, path + "/" + gain->name, "k");
            }
        }
    }
    if (const auto levels = document.find_node("exp_levels")) {
        for (const auto& step : levels->children) messages.check_int(*step, "exp_levels/" + step->name, "l", 1);
    }
}

}  // namespace

std::vector<std::string> validate_items_document(const XmlNodeReader& document, const std::string& file) {
    Messages messages(file);
    check_weapons(document, messages);
    check_items(document, messages);
    return messages.take();
}

std::vector<std::string> validate_skills_document(const XmlNodeReader& document, const std::string& file) {
    Messages messages(file);
    check_skills(document, messages);
    return messages.take();
}

// The path must equal items_path() or skills_path() exactly; another spelling of the same file
// gets no checks. It also serves as the file name in the messages.
std::vector<std::string> game_document_problems(const std::string& path, const XmlNodeReader& document) {
    if (path == items_path()) return validate_items_document(document, path);
    if (path == skills_path()) return validate_skills_document(document, path);
    return {};
}

std::optional<std::int32_t> int_attribute(const Node& node, std::string_view name) {
    const auto* attribute = node.find_attribute(name);
    return attribute ? std::optional<std::int32_t>(attribute->as_int()) : std::nullopt;
}

std::optional<float> float_attribute(const Node& node, std::string_view name) {
    const auto* attribute = node.find_attribute(name);
    if (attribute == nullptr) return std::nullopt;
    // "inf", "nan" or a number beyond the float range would carry on into every sum it meets.
    const float value = attribute->as_float();
    // A caller cannot tell a missing attribute from one that gives no finite number, since both
    // come back as nothing.
    return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}

// A present attribute always gives a value, even when its text is empty, so an empty text differs
// from a missing one.
std::optional<std::string> text_attribute(const Node& node, std::string_view name) {
    const auto* attribute = node.find_attribute(name);
    if (attribute == nullptr) return std::nullopt;
    std::string text;
    wide_to_multibyte(attribute->value().c_str(), static_cast<int>(attribute->value().size()), text);
    return text;
}

}  // namespace tovek::harvora
