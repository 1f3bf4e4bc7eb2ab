/*
 * Follows the names by which the farm's data groups refer to one another, reports those that lead
 * nowhere, and tests positions and pictures against the field. The catalogue comes first, then
 * each location's bouquets, field, helper cells and waves, and last the creatures named outside
 * the waves. One Groups object goes through the checks: it reads values, places findings and
 * remembers which creature types were seen, so a type's findings appear where it is first named.
 * Obstacles are read from the location's own document; ridges, arrive positions and waves come
 * from the language's properties.
 */
#include "tools/contentcheck/farm_cross_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/math_types.h"
#include "framework/media/ImageLib.h"
#include "game/zeda/location_numbers.h"
#include "game/zeda/way_map.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tandry/xml/xml_node.h"
#include "tools/contentcheck/farm_data.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

constexpr int kFieldWidth = 800;
constexpr int kFieldHeight = 600;
// The first bouquet the tutorial of the bouquets screen explains.
const char kTutorialProduct[] = "p_romashka_1";

// A property of the language manager (or the common one) and where it is set.
class Groups {
public:
    // The file name serves only to place findings; the values themselves come from the property
    // managers.
    explicit Groups(const GameFiles& game) : languageFile_(game.LanguagePropertiesFile()) {}

    // A value set to an empty text comes back as an empty string, not as nothing, so callers that
    // treat both alike use value_or("").
    std::optional<std::string> Get(const std::string& group, const std::string& key, bool common = false) const {
        return PropertyValue(common ? tovek::tandry::common_property_manager() : tovek::tandry::lang_property_manager(), group,
                             key);
    }
    // A whole number, nothing when missing or not one.
    std::optional<long> Number(const std::string& group, const std::string& key) const {
        const auto text = Get(group, key);
        long value = 0;
        // A number beyond a million either way is treated like a missing one, so a caller's
        // value_or default then applies.
        if (!text || !ParseInteger(*text, -1000000, 1000000, value)) return std::nullopt;
        return value;
    }
    // True the first time a creature type is asked about: each is checked once.
    bool FirstLook(const std::string& type) const { return looked_.insert(type).second; }
    // The flag must match the manager the value was read from, or the finding would point into the
    // wrong property file.
    void Fault(Findings& findings, const std::string& group, const std::string& key, const std::string& text,
               bool common = false) const {
        const PropertyPlace place = PropertyAt(languageFile_, common, group, key);
        findings.Add(place.file, place.line, "V7", group + "/@" + key, text);
    }

private:
    std::string languageFile_;
    // Mutable because the checks take Groups by const reference, yet FirstLook has to record what
    // it was asked.
    mutable std::set<std::string> looked_;
};

// Numbered groups carry five digits: 7 gives "00007", as in "wave.00007". Numbers longer than
// seven digits would be cut by the buffer.
std::string Padded(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%05d", number);
    return text;
}

// Serves both a kind's own product list and the list of each of its nodes, which share one layout.
// A group without a readable count is taken to have no products and gives no finding.
void CheckProducts(const Groups& groups, const std::string& group, const Lumo::ResourceManager* resources, Findings& findings) {
    const auto count = groups.Number(group, "available_products");
    for (long j = 1; count && j <= *count; ++j) {
        const std::string entry = group + "/product_" + std::to_string(j);
        const std::string product = groups.Get(entry, "product").value_or("");
        // The price stands for the product's data as a whole. The picture is asked for only when
        // the data is there, so an entry gets at most one finding.
        if (!groups.Get("root/products/" + product, "price", true))
            groups.Fault(findings, entry, "product", "\"" + product + "\" is not a product with its data (root/products/" + product + ")");
        else if (!CommonImage(resources, "root/products/" + product))
            groups.Fault(findings, entry, "product", "the product's picture \"root/products/" + product + "\" is not an image of \"Common\"");
    }
}

void CheckCatalogue(const Groups& groups, const Lumo::ResourceManager* resources, Findings& findings) {
    const auto list = groups.Get("root/vegetations", "vegetations", true);
    const std::vector<std::string> kinds = Names(list.value_or(""));
    // The whole list is known before the loop starts, so a kind may upgrade to one that stands
    // later in it.
    const std::set<std::string> known(kinds.begin(), kinds.end());
    for (const std::string& kind : kinds) {
        const std::string group = "root/vegetations/" + kind;
        // The price stands for the whole group. Without it the remaining questions about this kind
        // are skipped, which leaves one finding for the cause instead of several for its effects.
        if (!groups.Get(group, "price_buy")) {
            groups.Fault(findings, "root/vegetations", "vegetations", "the kind \"" + kind + "\" has no data (" + group + ")", true);
            continue;
        }
        if (!CommonImage(resources, group))
            groups.Fault(findings, "root/vegetations", "vegetations", "the kind's picture \"" + group + "\" is not an image of \"Common\"", true);
        const std::string upgrade = groups.Get(group, "upgrade_to_vegetation").value_or("");
        // An upgrade that is missing, not a number or -1 means the kind has none, and its target
        // is not looked at. With any other number, 0 included, the target must be in the list.
        if (groups.Number(group, "upgrade").value_or(-1) != -1 && !known.count(upgrade))
            groups.Fault(findings, group, "upgrade_to_vegetation", "\"" + upgrade + "\" is not a kind of the catalogue");
        CheckProducts(groups, group + "/products", resources, findings);
        const auto nodes = groups.Number(group + "/nodes", "nodes_count");
        // Nodes are numbered from 1 and have product lists of their own, so each goes through the
        // same check as the kind.
        for (long i = 1; nodes && i <= *nodes; ++i) CheckProducts(groups, group + "/nodes/node_" + std::to_string(i), resources, findings);
    }
}

// Walks the numbers 1 to bouquet_count, so a gap in the numbering shows up as a missing group. A
// location without a readable count is passed over.
void CheckBouquets(const Groups& groups, const std::string& location, Findings& findings) {
    const std::string set = "root/locations/" + location + "/bouquet_set";
    const auto count = groups.Number(set, "bouquet_count");
    for (long i = 1; count && i <= *count; ++i) {
        const std::string entry = set + "/bouquet." + Padded(static_cast<int>(i));
        const auto text = groups.Get(entry, "bouquet");
        if (!text) {
            // Filed under the count, because the missing group has no line of its own to point to.
            groups.Fault(findings, set, "bouquet_count", "counts " + std::to_string(*count) + " bouquets, but " + entry + " is missing");
            continue;
        }
        const std::vector<std::string> products = Names(*text);
        if (products.size() != 3)
            groups.Fault(findings, entry, "bouquet", "\"" + *text + "\" is not three products (a bouquet has three places)");
        // Runs also when the number of names is wrong, so one pass shows both kinds of fault. A
        // wrong name that stands twice is reported twice.
        for (const std::string& product : products)
            if (!groups.Get("root/products/" + product, "price", true))
                groups.Fault(findings, entry, "bouquet", "\"" + product + "\" is not a product with its data (root/products/" + product + ")");
        // Comparing with a list of three equal names tests the number and the names at once; only
        // the first bouquet of the first location is held to it.
        if (i == 1 && location == "location_1" && products != std::vector<std::string>(3, kTutorialProduct))
            groups.Fault(findings, entry, "bouquet",
                         "\"" + *text + "\" is not the bouquet tutorial's order (three " + kTutorialProduct + ")");
    }
}

// The animations of a creature: every bug walks, stands, eats and is hit; a bug that turns
// into another shows that; the helper only walks and stands.
std::vector<std::string> Animations(const Groups& groups, const std::string& type) {
    if (type == "helper") return {"move", "stand"};
    std::vector<std::string> names{"move", "stand", "eat", "hit"};
    if (!groups.Get("root/bugs/" + type, "reincorn").value_or("").empty()) names.push_back("reincorn");
    return names;
}

// The directions a creature has pictures for; the left-facing ones are these mirrored.
const char* const kDirections[] = {"up", "right_up", "right", "right_down", "down"};

// Each direction's picture of the animation decodes and splits into its grid of frames.
void CheckSheets(const Groups& groups, const std::string& folder, const std::string& anim, const std::string& animation,
                 Findings& findings) {
    // An animation that states no grid is taken as a single frame, one row of one column.
    const long rows = groups.Number(anim, "anim_rows").value_or(1);
    const long cols = groups.Number(anim, "anim_cols").value_or(1);
    for (const char* direction : kDirections) {
        const std::string picture = "data/bugs/" + folder + "/" + animation + "/" + direction;
        const Lumo::ImagePtr image = Lumo::LoadImageByName(picture, false);
        // The order of the tests matters: the null test comes before any use of the picture, and
        // the tests for counts below 1 keep the remainders from dividing by zero. A picture 400
        // wide with 8 columns passes with frames of 50; with 7 columns 1 pixel is left over and
        // anim_cols is blamed. When rows and columns are both wrong, only anim_rows is named.
        if (!image)
            groups.Fault(findings, anim, "play_time", "the picture " + picture + " does not decode");
        else if (rows < 1 || cols < 1 || image->GetHeight() % rows != 0 || image->GetWidth() % cols != 0)
            groups.Fault(findings, anim, rows < 1 || image->GetHeight() % rows != 0 ? "anim_rows" : "anim_cols",
                         "the picture " + picture + " (" + std::to_string(image->GetWidth()) + " x " + std::to_string(image->GetHeight()) +
                             ") does not split into " + std::to_string(rows) + " rows of " + std::to_string(cols) + " frames");
    }
}

// The group and key say where the type was named; missing data and missing animations are filed
// there, while faults inside an existing animation are filed at that animation.
void CheckCreature(const Groups& groups, const std::string& type, Findings& findings, const std::string& group, const std::string& key) {
    // The type is marked as seen before anything is tested, so a faulty type named in ten waves is
    // still reported once.
    if (!groups.FirstLook(type)) return;
    const std::string bug = "root/bugs/" + type;
    // The helper is exempt because his speed is kept in "root/common/helper", not in a bug group.
    if (type != "helper" && !groups.Get(bug, "speed")) {
        groups.Fault(findings, group, key, "the bug type \"" + type + "\" has no data (" + bug + ")");
        return;
    }
    for (const std::string& animation : Animations(groups, type)) {
        const std::string anim = bug + "/anims/" + animation;
        // A missing loop counts as looping, so the two animations that play once must state
        // loop="false" themselves.
        if (!groups.Get(anim, "play_time"))
            groups.Fault(findings, group, key, "the animation " + anim + " has no play_time");
        else if ((animation == "hit" || animation == "reincorn") && groups.Get(anim, "loop").value_or("true") != "false")
            groups.Fault(findings, anim, "loop", "\"" + animation + "\" plays once: a looping one never ends (loop=\"false\")");
        // Sheets are looked at only when play_time exists, since an undecodable picture is filed
        // at that attribute. The "folder" value lets a type take its pictures from a folder with
        // another name.
        if (groups.Get(anim, "play_time")) CheckSheets(groups, groups.Get(bug, "folder").value_or(type), anim, animation, findings);
    }
}

// The rectangles of the location document's obstacles, static and dynamic, by name.
std::vector<std::pair<std::string, WindowRect>> Obstacles(const std::string& location) {
    std::vector<std::pair<std::string, WindowRect>> rects;
    const tovek::tandry::xml::XmlNodeReader document(LocationFile(location));
    const auto zeda = document.find_node("zeda");
    if (!zeda) return rects;
    int number = 0;
    for (const auto& child : zeda->children) {
        if (child->name != "obstacle" && child->name != "dynamic_obstacle") continue;
        // Counted before the rectangle is read, so the number in a label is the obstacle's place
        // in the document even when earlier ones are skipped. Dynamic obstacles count too.
        ++number;
        tovek::math::Point2I position(0, 0);
        tovek::math::Point2I size(0, 0);
        if (!tovek::harvora::location_leading_pair(*child, "position", position) || !tovek::harvora::location_leading_pair(*child, "dimensions", size))
            continue;
        const auto* name = child->find_attribute("name");
        const std::string label = name ? "the dynamic obstacle " + std::string(name->value().begin(), name->value().end())
                                       : "obstacle " + std::to_string(number) + " of " + LocationFile(location);
        // Position and size become edges: position 100, 50 with size 40, 30 gives left 100, top
        // 50, right 140, bottom 80.
        rects.push_back({label, {position.x, position.y, position.x + size.x, position.y + size.y}});
    }
    return rects;
}

void CheckField(const Groups& groups, const std::string& location, Findings& findings) {
    const std::vector<std::pair<std::string, WindowRect>> obstacles = Obstacles(location);
    // Fills up while the loop below runs and is shared by both kinds, so a ridge not yet installed
    // is also compared with those there at the start.
    std::vector<std::pair<std::string, WindowRect>> ridges;
    for (const char* kind : {"at_start", "not_installed"}) {
        const std::string set = "root/locations/" + location + "/zeda/ridges/" + kind;
        // Without a readable count three ridges are expected at the start and none among those not
        // installed.
        const long count = groups.Number(set, "ridges_count").value_or(std::string(kind) == "at_start" ? 3 : 0);
        for (long n = 1; n <= count; ++n) {
            const std::string ridge = set + "/ridge_" + std::to_string(n);
            const auto position = NumberPair(groups.Get(ridge, "position"));
            const auto size = NumberPair(groups.Get(ridge, "dimensions"));
            if (!position || !size) {
                // When both values are bad only the position is named; the dimensions show up once
                // it is mended.
                groups.Fault(findings, ridge, position ? "dimensions" : "position", "missing, or not two whole numbers");
                continue;
            }
            const WindowRect rect{position->first, position->second, position->first + size->first, position->second + size->second};
            // A ridge outside the window is left out of the list, so later ridges and the arrive
            // positions are not measured against it. At x 700 with a width of 120 the right edge
            // is 820, beyond 800.
            if (!rect.InWindow()) {
                groups.Fault(findings, ridge, "position", "the ridge leaves the 800 x 600 field");
                continue;
            }
            for (const auto& [name, other] : obstacles)
                if (rect.Overlaps(other)) groups.Fault(findings, ridge, "position", "the ridge overlaps " + name);
            for (const auto& [name, other] : ridges)
                if (rect.Overlaps(other)) groups.Fault(findings, ridge, "position", "the ridge overlaps " + name);
            // Added after the comparisons: a ridge never meets itself, and each overlapping pair
            // is reported once, at the later ridge.
            ridges.push_back({ridge, rect});
        }
    }
    // Has to come after the ridge loop, because the arrive positions are tested against the
    // finished ridge list.
    const std::string arrive = "root/locations/" + location + "/bug_arriver/arrive_positions";
    for (const char* key : {"pos_1", "pos_2"}) {
        const auto point = NumberPair(groups.Get(arrive, key));
        if (!point) {
            groups.Fault(findings, arrive, key, "missing, or not two whole numbers: bugs would arrive at the top left corner");
            continue;
        }
        if (!WindowRect{0, 0, kFieldWidth, kFieldHeight}.Holds(point->first, point->second))
            groups.Fault(findings, arrive, key, "lies outside the 800 x 600 field");
        // A point outside the field is still tested against both lists, so it can give more than
        // one finding.
        const std::vector<std::pair<std::string, WindowRect>>* lists[] = {&obstacles, &ridges};
        for (const auto* list : lists)
            for (const auto& [name, rect] : *list)
                if (rect.Holds(point->first, point->second))
                    groups.Fault(findings, arrive, key, "lies on " + name + ": bugs would arrive inside it");
    }
}

// The largest frame of the helper's pictures (width, height); nothing when none decodes.
std::optional<std::pair<int, int>> HelperFrame(const Groups& groups) {
    std::optional<std::pair<int, int>> frame;
    for (const char* animation : {"move", "stand"}) {
        const long rows = groups.Number(std::string("root/bugs/helper/anims/") + animation, "anim_rows").value_or(1);
        for (const char* direction : kDirections) {
            const Lumo::ImagePtr image =
                Lumo::LoadImageByName("data/bugs/helper/" + std::string(animation) + "/" + direction, false);
            // Pictures that do not decode are skipped, and a row count below 1 must not reach the
            // division.
            if (!image || rows < 1) continue;
            const int height = image->GetHeight() / static_cast<int>(rows);
            frame = std::make_pair(std::max(frame ? frame->first : 0, image->GetWidth()), std::max(frame ? frame->second : 0, height));
        }
    }
    return frame;
}

// Whether the background's pixel is water: blue above green and green well above red (the
// sky-to-water blues of the farms' ponds and brooks; the meadow, paths, stone, soil and the
// bluebells dotted on the grass are not).
bool WaterPixel(std::uint32_t argb) {
    const int red = static_cast<int>((argb >> 16) & 0xFF);
    const int green = static_cast<int>((argb >> 8) & 0xFF);
    const int blue = static_cast<int>(argb & 0xFF);
    return blue > green + 10 && green > red + 45;
}

// The helper enters a farm on any passable cell of its way map (the field with its static
// obstacles, as on a farm with nothing bought): each such cell must be one he can stand on,
// his picture (centred on the cell) wholly in the window, his feet off the water of the
// farm's picture and off the pictures of the house, the trees and the other obstacles.
void CheckHelperCells(const Groups& groups, const std::string& location, Findings& findings) {
    const std::optional<std::pair<int, int>> frame = HelperFrame(groups);
    if (!frame) return;  // the creature check names pictures that do not decode
    using tovek::harvora::WayMap;
    WayMap map;
    map.init(WayMap::field_width, WayMap::field_height, WayMap::field_cell_width, WayMap::field_cell_height);
    std::vector<std::pair<std::string, WindowRect>> pictures;
    const tovek::tandry::xml::XmlNodeReader document(LocationFile(location));
    const auto zeda = document.find_node("zeda");
    if (!zeda) return;
    for (const auto& child : zeda->children) {
        if (child->name != "obstacle") continue;
        tovek::math::Point2I position(0, 0);
        tovek::math::Point2I size(0, 0);
        tovek::math::Point2I offset(0, 0);
        if (!tovek::harvora::location_leading_pair(*child, "position", position) || !tovek::harvora::location_leading_pair(*child, "dimensions", size))
            continue;
        // The cells are blocked before the picture is asked for, so an obstacle without an image
        // still keeps the helper out.
        map.add_rect(position, tovek::math::Dimensions2I(size.x, size.y));
        const auto* image = child->find_attribute("image");
        if (!image) continue;
        // The offset starts at zero and the result is not tested, since an obstacle may do without
        // one.
        tovek::harvora::location_pair(*child, "image_offset", offset);
        const std::string name(image->value().begin(), image->value().end());
        if (const Lumo::ImagePtr picture = Lumo::LoadImageByName("data/images/farm/" + name, true)) {
            // The picture is placed by its offset and has its own size, so it can reach beyond the
            // blocked rectangle. Passable cells under that overhang are what the picture test
            // below looks for.
            const long left = position.x + offset.x;
            const long top = position.y + offset.y;
            pictures.push_back({"the picture of \"" + name + "\"", {left, top, left + picture->GetWidth(), top + picture->GetHeight()}});
        }
    }
    // When this picture does not load, only the water test falls away; the other tests still run.
    const Lumo::ImagePtr background = Lumo::LoadImageByName("data/game/farms/" + location, false);
    const std::string file = LocationFile(location);
    auto report = [&](std::size_t count, const tovek::math::Point2I& first, const std::string& what) {
        findings.Add(file, 0, "V7", location + "/helper_cells",
                     std::to_string(count) + " passable cells " + what + " (the first at " + std::to_string(first.x) + "; " +
                         std::to_string(first.y) + "): the helper may enter the farm there; block them with obstacles");
    };
    // Keyed by the text of the fault, so a location gets one finding for each sort of fault with a
    // count, not one for each cell.
    std::map<std::string, std::pair<std::size_t, tovek::math::Point2I>> faults;
    for (std::int32_t column = 0; column < map.columns(); ++column) {
        for (std::int32_t row = 0; row < map.rows(); ++row) {
            if (!map.is_passable(column, row)) continue;
            const tovek::math::Point2I point = map.cell_to_point(column, row);
            auto note = [&](const std::string& what) {
                // try_emplace stores a count of 0 and the cell's point only when the text is new;
                // later cells just raise the count. Twelve cells on one tree give a count of 12
                // and the first cell's point. One cell may count under several texts.
                ++faults.try_emplace(what, 0, point).first->second.first;
            };
            // Centres the frame with whole halves: a frame 61 wide at x 100 runs from 70 to 131.
            const long left = point.x - frame->first / 2;
            const long top = point.y - frame->second / 2;
            if (!WindowRect{left, top, left + frame->first, top + frame->second}.InWindow())
                note("let the helper's picture leave the window");
            for (const auto& [name, rect] : pictures)
                if (rect.Holds(point.x, point.y)) note("lie on " + name);
            // The bounds are tested before the pixel is read, since the picture may be smaller
            // than the field. Pixels lie row by row: in a picture 800 wide, point 10, 2 is pixel 2
            // * 800 + 10 = 1610.
            if (background && background->GetBits() && point.x < background->GetWidth() && point.y < background->GetHeight() &&
                WaterPixel(background->GetBits()[static_cast<std::size_t>(point.y) * background->GetWidth() + point.x]))
                note("lie on the water of the farm's picture");
        }
    }
    for (const auto& [what, fault] : faults) report(fault.first, fault.second, what);
}

// The bug types of a location's waves; each wave holds the types its bugs turn into.
std::set<std::string> CheckWaves(const Groups& groups, const std::string& location, Findings& findings) {
    std::set<std::string> types;
    const std::string arriver = "root/locations/" + location + "/bug_arriver";
    // A location that states no count is taken to have one wave.
    const long waves = groups.Number(arriver, "waves_count").value_or(1);
    for (long i = 1; i <= waves; ++i) {
        const std::string wave = arriver + "/waves/wave." + Padded(static_cast<int>(i));
        const auto groupsCount = groups.Number(wave, "groups_count");
        // The group count also shows whether the wave exists; without it the wave is reported as
        // missing and the next number is tried.
        if (!groupsCount) {
            groups.Fault(findings, arriver, "waves_count", "counts " + std::to_string(waves) + " waves, but " + wave + " is missing");
            continue;
        }
        // Starts empty for each wave, because the types a bug turns into must be in the same wave,
        // not just somewhere in the location.
        std::set<std::string> inWave;
        for (long j = 1; j <= *groupsCount; ++j) {
            const std::string group = wave + "/group." + Padded(static_cast<int>(j));
            const auto bugs = groups.Get(group, "bugs");
            if (!bugs || Names(*bugs).empty()) {
                groups.Fault(findings, wave, "groups_count", "counts " + std::to_string(*groupsCount) + " groups, but " + group + " has no bugs");
                continue;
            }
            for (const std::string& type : Names(*bugs)) {
                if (inWave.insert(type).second) CheckCreature(groups, type, findings, group, "bugs");
            }
        }
        // Waits until all groups of the wave are read, as the second type may stand in a later
        // group than the first. Chains are covered as well: if a turns into b and b into c,
        // finding b in the wave makes its own target c be asked for.
        for (const std::string& type : inWave) {
            const std::string reincorn = groups.Get("root/bugs/" + type, "reincorn").value_or("");
            if (!reincorn.empty() && !inWave.count(reincorn))
                groups.Fault(findings, wave, "groups_count",
                             "holds \"" + type + "\", which turns into \"" + reincorn + "\", but not \"" + reincorn +
                                 "\": its pictures would load on the main thread in the middle of the day");
        }
        types.insert(inWave.begin(), inWave.end());
    }
    return types;
}

}  // namespace

// The waves come before the loading screen's list, so a type named in both is reported at its
// wave.
void CheckFarmCrossReferences(const std::vector<std::string>& xmlEntries, const Lumo::ResourceManager* resources,
                              const GameFiles& game, Findings& findings) {
    const Groups groups(game);
    CheckCatalogue(groups, resources, findings);
    std::set<std::string> types;
    for (const std::string& location : LocationNames(xmlEntries)) {
        CheckBouquets(groups, location, findings);
        CheckField(groups, location, findings);
        CheckHelperCells(groups, location, findings);
        const std::set<std::string> waves = CheckWaves(groups, location, findings);
        types.insert(waves.begin(), waves.end());
    }
    // Types already met in a wave return at once from CheckCreature; this catches those that only
    // the loading screen shows.
    for (const std::string& type : Names(groups.Get("root/loading", "bugs").value_or("")))
        CheckCreature(groups, type, findings, "root/loading", "bugs");
    // The helper is checked when his own group has a speed; without one his animations are not
    // asked for here.
    if (groups.Get("root/common/helper", "speed")) CheckCreature(groups, "helper", findings, "root/common/helper", "speed");
}

}  // namespace harvora::tools
