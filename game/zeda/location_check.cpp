/*
 * Walks the children of the "zeda" node once, checking obstacle pairs on the way and remembering
 * the storages, the well and the names of the dynamic obstacles, then judges those after the walk.
 * The helpers append their messages to the one LocationProblems that is returned, so a problem
 * found in one node does not keep the others from being checked; only a missing "zeda" node ends
 * the check early.
 */
#include "game/zeda/location_check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "game/zeda/location_numbers.h"
#include "game/zeda/name_list.h"
#include "game/zeda/storage_level.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

// "zeda/obstacle 3": the node's path, with its number among its siblings of the same name.
std::string node_name(const tandry::xml::Node& node, int number) {
    return "zeda/" + node.name + " " + std::to_string(number);
}

// The message for an attribute that does not hold exactly two integers; empty when it does or
// is missing.
std::string pair_problem(const tandry::xml::Node& node, const char* attribute, const std::string& where,
                         const std::string& file) {
    // A missing attribute passes as no problem. The message carries no closing punctuation, since
    // each caller appends its own ending.
    const tandry::xml::Attribute* found = node.find_attribute(attribute);
    if (!found || location_ints(found->value()).size() == 2) return std::string();
    return file + ": " + where + ": \"" + attribute + "\" is not two integers (\"" +
           tandry::narrow_text(found->value()) + "\")";
}

// An obstacle's rectangle takes the first two numbers of each: fewer is an error, more a
// warning.
void check_pairs(const tandry::xml::Node& node, const std::string& where, const std::string& file,
                 LocationProblems& problems) {
    for (const char* attribute : {"position", "dimensions"}) {
        const std::string problem = pair_problem(node, attribute, where, file);
        if (problem.empty()) continue;
        // A non-empty problem proves that the attribute exists, so the pointer needs no test here.
        // "690" gives one number and an error; "690 150 3" gives three and a warning.
        if (location_ints(node.find_attribute(attribute)->value()).size() < 2)
            problems.errors.push_back(problem + ".");
        else
            problems.warnings.push_back(problem + "; its first two are taken.");
    }
}

void check_storage(const tandry::xml::Node* storage, const char* node, const char* level_name, const std::string& file,
                   LocationProblems& problems) {
    if (!storage) {
        problems.errors.push_back(file + ": no \"zeda/" + node + "\" node: the farm has no " + level_name + " level.");
        return;
    }
    std::vector<std::string> skipped;
    // Only the levels that read_storage_levels returns are counted. If it skips all of them, the
    // document gets the skip warnings and also the error at the end.
    const std::size_t levels = read_storage_levels(*storage, &skipped).size();
    for (const std::string& line : skipped) problems.warnings.push_back(file + ": zeda/" + line);
    int number = 0;
    for (const tandry::xml::NodePtr& level : storage->children) {
        // Counts every child, skipped levels included, so the number in a message is the child's
        // place under the storage node.
        ++number;
        const std::string problem =
            pair_problem(*level, "position", std::string("zeda/") + node + " level " + std::to_string(number), file);
        if (!problem.empty()) problems.warnings.push_back(problem + "; the " + level_name + " stands at (0, 0).");
    }
    if (levels == 0) problems.errors.push_back(file + ": zeda/" + node + " has no " + level_name + " level.");
}

}  // namespace

LocationProblems check_location_document(const tandry::xml::XmlNodeReader& document, const std::string& file) {
    LocationProblems problems;
    const tandry::xml::NodePtr farm = document.find_node("zeda");
    if (!farm) {
        problems.errors.push_back(file + ": no \"zeda\" node.");
        return problems;
    }
    // Filled during the whole walk and consulted only after it, so a dynamic obstacle listed
    // behind the well still counts as known.
    std::set<std::string> dynamic_names;
    // These three borrow nodes from the farm's children and must not outlive this call.
    const tandry::xml::Node* water = nullptr;
    const tandry::xml::Node* products = nullptr;
    const tandry::xml::Node* well = nullptr;
    std::map<std::string, int> numbers;
    for (const tandry::xml::NodePtr& child : farm->children) {
        // Counted from 1 for each node name separately: the children obstacle, dynamic_obstacle,
        // obstacle get 1, 1 and 2.
        const int number = ++numbers[child->name];
        if (child->name == "obstacle" || child->name == "dynamic_obstacle") {
            check_pairs(*child, node_name(*child, number), file, problems);
            const tandry::xml::Attribute* name = child->find_attribute("name");
            if (child->name == "dynamic_obstacle" && name) dynamic_names.insert(tandry::narrow_text(name->value()));
        } else if (child->name == "water_storage" && !water) {
            // The first storage of each kind is kept and later ones are ignored, whereas a later
            // well_object replaces an earlier one.
            water = child.get();
        } else if (child->name == "product_storage" && !products) {
            products = child.get();
        } else if (child->name == "well_object") {
            well = child.get();
        }
    }
    check_storage(water, "water_storage", "barrel", file, problems);
    check_storage(products, "product_storage", "box", file, problems);
    if (well) {
        for (const char* attribute : {"well", "pail"}) {
            const tandry::xml::Attribute* found = well->find_attribute(attribute);
            const std::string name = found ? tandry::narrow_text(found->value()) : std::string();
            // An attribute the well lacks draws no warning; one that is present must equal a
            // collected name exactly.
            if (found && dynamic_names.count(name) == 0) {
                problems.warnings.push_back(file + ": zeda/well_object: \"" + attribute +
                                            "\" names the unknown dynamic obstacle \"" + name +
                                            "\"; nothing is placed on the field for it.");
            }
        }
    }
    const tandry::xml::NodePtr buy = document.find_node("zeda/shop/buy");
    const tandry::xml::Attribute* items = buy ? buy->find_attribute("items") : nullptr;
    // Without the node or its "items" there is nothing to check. For "well; cow" only "cow" draws
    // a warning.
    if (items) {
        for (const std::string& kind : split_names(tandry::narrow_text(items->value()))) {
            if (std::find_if(std::begin(location_shop_kinds), std::end(location_shop_kinds),
                             [&](const char* known) { return kind == known; }) == std::end(location_shop_kinds)) {
                problems.warnings.push_back(file + ": zeda/shop/buy: the kind \"" + kind +
                                            "\" is unknown; the shop leaves it out.");
            }
        }
    }
    return problems;
}

}  // namespace tovek::harvora
