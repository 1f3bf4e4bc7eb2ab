/*
 * Turns the children of a storage node into a table of levels in document order. A child is first
 * checked for every required attribute, which is why the later reads use the found attributes
 * without a test.
 */
#include "game/zeda/storage_level.h"

#include "game/zeda/location_numbers.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

std::int32_t level_number(const tandry::xml::Node& level, const char* attribute) {
    // Takes the first number and ignores the rest; an empty list gives 0.
    const std::vector<std::int32_t> numbers = location_ints(level.find_attribute(attribute)->value());
    return numbers.empty() ? 0 : numbers.front();
}

}  // namespace

std::vector<StorageLevel> read_storage_levels(const tandry::xml::Node& storage, std::vector<std::string>* problems) {
    std::vector<StorageLevel> levels;
    int number = 0;
    for (const tandry::xml::NodePtr& child : storage.children) {
        // Counted before the check, so a skipped child still uses up its number: with a bad second
        // child of three, the message says level 2 and the table holds the first and third.
        ++number;
        const char* missing = nullptr;
        for (const char* attribute : storage_level_attributes) {
            if (!child->find_attribute(attribute)) {
                missing = attribute;
                break;
            }
        }
        if (missing) {
            if (problems) {
                problems->push_back(storage.name + ": level " + std::to_string(number) + " <" + child->name +
                                    "> lacks \"" + missing + "\"; it is skipped.");
            }
            continue;
        }
        StorageLevel level;
        level.object = tandry::narrow_text(child->find_attribute("object")->value());
        location_pair(*child, "position", level.position);
        level.progress_height = level_number(*child, "progress_height");
        level.capacity = level_number(*child, "capacity");
        level.price = level_number(*child, "price");
        levels.push_back(level);
    }
    return levels;
}

}  // namespace tovek::harvora
