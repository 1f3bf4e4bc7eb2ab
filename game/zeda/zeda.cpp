/*
 * Builds a farm field from its location document and then manages its obstacles, ridges, storages,
 * goods and well. Loading checks the document, starts a new way map, counts the fixed obstacles on
 * it, keeps the dynamic ones by name and makes the ridges. From then on the way map is shared
 * state: a rectangle goes on when an obstacle is placed or a ridge installed, and the same
 * rectangle has to come off when it leaves. Ridges move between three lists, installed,
 * uninstalled and spare, and set_ridges deals them out anew.
 */
#include "game/zeda/zeda.h"

#include <algorithm>
#include <cmath>

#include "foundation/log.h"
#include "game/base/resource_cache.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/zeda/location_check.h"
#include "game/zeda/location_numbers.h"
#include "game/zeda/name_list.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/ridge.h"
#include "game/zeda/ridge_plant.h"
#include "game/zeda/well.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

std::string location_file(const std::string& location) { return "xml/locations/" + location + ".xml"; }

// An obstacle of an "obstacle" or "dynamic_obstacle" node; its rectangle only when both
// "position" and "dimensions" are given.
std::shared_ptr<Obstacle> obstacle_of(const tandry::xml::Node& node) {
    math::Point2I position(0, 0);
    math::Point2I size(0, 0);
    // The first call may already have filled position when the second one fails, so both are set
    // back to zero and half a rectangle never reaches the obstacle.
    if (!location_leading_pair(node, "position", position) || !location_leading_pair(node, "dimensions", size)) {
        position = math::Point2I(0, 0);
        size = math::Point2I(0, 0);
    }
    math::Point2I offset(0, 0);
    location_pair(node, "image_offset", offset);
    auto obstacle = std::make_shared<Obstacle>(position, math::Dimensions2I(size.x, size.y), location_text(node, "image"),
                                               math::Vector2I(offset.x, offset.y));
    if (const tandry::xml::Attribute* priority = node.find_attribute("draw_priority_offset")) {
        // The attribute may hold several numbers; the first one counts, and a text without any
        // gives 0.
        const std::vector<std::int32_t> numbers = location_ints(priority->value());
        obstacle->set_draw_priority_offset(numbers.empty() ? 0 : numbers.front());
    }
    return obstacle;
}

// The checked document of a location; a LocationError when no farm can be made from it.
std::shared_ptr<const tandry::xml::XmlNodeReader> checked_document(const std::string& location) {
    // Warnings are logged even when errors follow. The errors are joined, one per line, into a
    // single exception, so a faulty location shows all its problems at once.
    const std::shared_ptr<const tandry::xml::XmlNodeReader> document = location_document(location);
    const LocationProblems problems = check_location_document(*document, location_file(location));
    for (const std::string& warning : problems.warnings) warning_log.default_stream() << warning << std::endl;
    if (!problems.errors.empty()) {
        std::string text;
        for (const std::string& error : problems.errors) text += (text.empty() ? "" : "\n") + error;
        throw LocationError(text.c_str());
    }
    return document;
}

}  // namespace

Zeda::Zeda(Game& game)
    : game_(game), bug_arriver_(*this), inventory_(&game), water_storage_(*this), product_storage_(*this) {}

// The section is added only after a successful load. Until it exists products_held gives no value,
// which callers can tell apart from a count of 0, and remove_products does nothing.
Zeda::Zeda(Game& game, const std::string& location) : Zeda(game) {
    load(location);
    inventory_.add_section("product");
    weather_ = DayWeather{true, weather_normal};
}

Zeda::~Zeda() = default;

std::shared_ptr<Obstacle> Zeda::obstacle_from(const tandry::xml::Node& node) { return obstacle_of(node); }

// The document is checked before any member changes, so a location refused there leaves the farm
// as it was. The map has to be set up before the obstacles and ridges below, because they count
// themselves on it.
void Zeda::load(const std::string& location) {
    const std::shared_ptr<const tandry::xml::XmlNodeReader> document = checked_document(location);
    const tandry::xml::Node& farm = *document->find_node("zeda");

    // The bugs hold cells of the old map.
    bugs_.clear();
    way_map_ = WayMap();
    way_map_.init(field_width, field_height, cell_width, cell_height);
    location_ = location;
    obstacles_.clear();
    ridges_.clear();
    uninstalled_ridges_.clear();
    water_storage_.clear();
    product_storage_.clear();
    reserved_[0] = reserved_[1] = 0;

    if (const tandry::xml::Attribute* time = farm.find_attribute("time")) {
        const float length = time->as_float();
        // Only a text that gives no finite number is passed over: the day would never end.
        if (std::isfinite(length)) {
            // Both take the value, so the day starts with its whole length left.
            day_length_ = time_left_ = length;
        } else {
            warning_log.default_stream() << location_file(location) << ": zeda: the day length \""
                                         << tandry::narrow_text(time->value()) << "\" is no time; the day lasts "
                                         << day_length_ << " s." << std::endl;
        }
    }
    for (const tandry::xml::NodePtr& child : farm.children) {
        if (child->name != "obstacle") continue;
        obstacles_.push_back(obstacle_of(*child));
        // Counted at once, unlike the dynamic obstacles below, which block nothing until
        // place_dynamic_obstacle puts them on the field.
        way_map_.add_rect(obstacles_.back()->position(), obstacles_.back()->dimensions());
    }
    for (const tandry::xml::NodePtr& child : farm.children) {
        if (child->name == "dynamic_obstacle") {
            // A node without a name is passed over, since the name is the only way to place the
            // obstacle later; of two nodes with the same name the later one stays.
            if (child->find_attribute("name")) dynamic_obstacles_[location_text(*child, "name")] = obstacle_of(*child);
        } else if (child->name == "water_storage" || child->name == "product_storage") {
            LevelStorage& storage = child->name == "water_storage" ? static_cast<LevelStorage&>(water_storage_)
                                                                   : static_cast<LevelStorage&>(product_storage_);
            for (const StorageLevel& level : read_storage_levels(*child, nullptr)) storage.add_level(level);
        } else if (child->name == "buy_vegetation_set") {
            buyable_vegetations_ = split_names(location_text(*child, "vegetations"));
        } else if (child->name == "well_object") {
            if (child->find_attribute("well")) well_name_ = location_text(*child, "well");
            if (child->find_attribute("pail")) pail_name_ = location_text(*child, "pail");
        }
    }
    const std::string ridges_group = "root/locations/" + location + "/zeda/ridges/";
    make_ridges(ridges_group + "at_start", true);
    make_ridges(ridges_group + "not_installed", false);
    bug_arriver_.load();
    bind_bouquet_set();
    // The loop above has handed both storages their levels by now, so the barrel and the box are
    // added after them.
    water_storage_.add_barrel();
    product_storage_.add_box();
}

// Without a property manager the count stays at its default, 3 installed or 0 uninstalled ridges;
// otherwise that default is handed to the lookup of ridges_count. Ridges are numbered from 1, so
// the first installed one has the property group
// root/locations/<location>/zeda/ridges/at_start/ridge_1.
void Zeda::make_ridges(const std::string& group, bool installed) {
    std::int32_t count = installed ? 3 : 0;
    if (tandry::lang_property_manager()) count = tandry::TandryPropertyHolder(group, false).get_int("ridges_count", count);
    for (std::int32_t n = 1; n <= count; ++n) {
        auto bed = std::make_shared<Obstacle>(math::Point2I(0, 0), math::Dimensions2I(50, 50), std::string(),
                                              math::Vector2I(0, 0));
        bed->set_draw_priority_offset(Ridge::bed_draw_priority_offset);
        auto ridge = std::make_shared<Ridge>(math::Point2I(0, 0), math::Dimensions2I(50, 50), bed,
                                             group + "/ridge_" + std::to_string(n));
        // Every ridge gets to know the farm and the map here, but only install counts its
        // rectangle, so an uninstalled ridge blocks no cell.
        ridge->attach(this, way_map_);
        if (installed) {
            install(ridge);
        } else {
            uninstalled_ridges_.push_back(ridge);
        }
    }
}

// The list, the map counters and the ridge's own flag change together here. A ridge that is
// already counted must have its rectangle taken off first, as set_ridges does, or its cells would
// stay blocked after one removal.
void Zeda::install(const std::shared_ptr<Ridge>& ridge) {
    ridges_.push_back(ridge);
    way_map_.add_rect(ridge->obstacle()->position(), ridge->obstacle()->dimensions());
    ridge->set_on_way_map(true);
}

std::int32_t Zeda::ridge_count() const {
    return static_cast<std::int32_t>(ridges_.size() + uninstalled_ridges_.size());
}

std::int32_t Zeda::planted_ridge_count() const {
    return static_cast<std::int32_t>(
        std::count_if(ridges_.begin(), ridges_.end(), [](const auto& ridge) { return ridge->vegetation() != nullptr; }));
}

namespace {

// The plant type is not asked directly: a plant that is no inventory item cannot be marked removed
// and so still occupies its ridge.
bool plant_removed(const RidgePlant& plant) {
    const auto* item = dynamic_cast<const InventoryItem*>(&plant);
    return item && item->is_removed();
}

}  // namespace

// Besides answering, this lets go of the first removed plant it meets, so the ridge it reports
// really has no vegetation. It stops at that ridge; later ones keep theirs until another call.
bool Zeda::has_empty_ridge() {
    for (const std::shared_ptr<Ridge>& ridge : ridges_) {
        if (!ridge->vegetation()) return true;
        if (plant_removed(*ridge->vegetation())) {
            ridge->set_vegetation(nullptr);
            return true;
        }
    }
    return false;
}

// The same answer as has_empty_ridge, but without clearing a removed plant, so it can be asked on
// a const farm.
bool Zeda::any_ridge_free() const {
    return std::any_of(ridges_.begin(), ridges_.end(),
                       [](const auto& ridge) { return !ridge->vegetation() || plant_removed(*ridge->vegetation()); });
}

const std::shared_ptr<Obstacle>& Zeda::dynamic_obstacle(const std::string& name) const {
    const auto found = dynamic_obstacles_.find(name);
    if (found == dynamic_obstacles_.end()) {
        const std::string text = location_file(location_) + ": no dynamic obstacle \"" + name + "\".";
        throw LocationError(text.c_str());
    }
    return found->second;
}

// Taking the obstacle off first keeps repeated placing harmless: its rectangle is counted once,
// and one removal brings the cells back down. An unknown name is only logged here, whereas
// dynamic_obstacle throws for it.
void Zeda::place_dynamic_obstacle(const std::string& name) {
    remove_dynamic_obstacle(name);
    const auto found = dynamic_obstacles_.find(name);
    if (found == dynamic_obstacles_.end()) {
        warning_log.default_stream() << location_file(location_) << ": no dynamic obstacle \"" << name
                                     << "\" to place; the field stays as it is." << std::endl;
        return;
    }
    obstacles_.push_back(found->second);
    way_map_.add_rect(found->second->position(), found->second->dimensions());
}

bool Zeda::remove_dynamic_obstacle(const std::string& name) {
    const auto found = dynamic_obstacles_.find(name);
    if (found == dynamic_obstacles_.end()) return false;
    // Obstacles are compared by value, not by pointer, so an equal obstacle counts as the placed
    // one.
    const auto placed = std::find_if(obstacles_.begin(), obstacles_.end(),
                                     [&](const auto& obstacle) { return *obstacle == *found->second; });
    if (placed == obstacles_.end()) return false;
    // The rectangle comes off before the erase, which makes the iterator invalid.
    way_map_.remove_rect((*placed)->position(), (*placed)->dimensions());
    obstacles_.erase(placed);
    return true;
}

void Zeda::set_can_buy_well(bool enabled) {
    can_buy_well_ = enabled;
    if (!enabled) remove_well();
}

// Does nothing when a well is there or the location names none. This only hands the item to the
// game; the Well object itself comes from create_well_control.
void Zeda::add_well() {
    if (has_well() || well_name_.empty()) return;
    const std::shared_ptr<InventoryItem> well = game_.item_creator().create(well_name_);
    if (!well) {
        warning_log.default_stream() << location_file(location_) << ": the well \"" << well_name_
                                     << "\" is not in the item catalogue; the farm stays without a well." << std::endl;
        return;
    }
    game_.add_item(well);
}

void Zeda::remove_well() {
    if (well_name_.empty() || pail_name_.empty() || !has_well()) return;
    // A fresh item serves as the pattern for the one the game is to remove. If the catalogue
    // cannot make it, the method returns before anything has changed.
    const std::shared_ptr<InventoryItem> well = game_.item_creator().create(well_name_);
    if (!well) return;
    well_.reset();
    game_.remove_item(*well, 1);
    remove_dynamic_obstacle(well_name_);
    remove_dynamic_obstacle(pail_name_);
}

std::vector<StorageLevel> Zeda::storage_levels(const std::string& node) {
    const tandry::xml::NodePtr levels = location_document(location_)->find_node(node);
    return levels ? read_storage_levels(*levels, nullptr) : std::vector<StorageLevel>();
}

std::optional<std::int32_t> Zeda::products_held() {
    const InventorySection* products = inventory_.section("product");
    if (!products) return std::nullopt;
    return products->total_count();
}

void Zeda::remove_products(std::int32_t count) {
    InventorySection* products = inventory_.section("product");
    if (!products) return;
    // Items are only marked inside the loops, so the containers stay unchanged while they are
    // walked, and remove_taken follows at the end. Items already marked do not use up the count.
    // The break leaves just the inner loop, but with count at 0 each further name ends at once.
    for (const auto& [name, items] : products->items()) {
        for (const std::shared_ptr<InventoryItem>& item : items) {
            if (count <= 0) break;
            if (item->is_removed()) continue;
            item->mark_removed();
            --count;
        }
    }
    inventory_.remove_taken();
}

std::int32_t Zeda::water_held() { return inventory_.count(Water()); }

void Zeda::remove_water(std::int32_t count) {
    inventory_.remove(Water(), count);
    inventory_.remove_taken();
}

LevelStorage& Zeda::storage(StorageKind kind) {
    return kind == StorageKind::water ? static_cast<LevelStorage&>(water_storage_)
                                      : static_cast<LevelStorage&>(product_storage_);
}

const LevelStorage& Zeda::storage(StorageKind kind) const {
    return kind == StorageKind::water ? static_cast<const LevelStorage&>(water_storage_)
                                      : static_cast<const LevelStorage&>(product_storage_);
}

int Zeda::next_storage_price(StorageKind kind) const { return storage(kind).next_price(); }

bool Zeda::can_add_storage_level(StorageKind kind) const { return storage(kind).can_add(); }

void Zeda::add_storage_level(StorageKind kind) { storage(kind).add(); }

// The name is erased before it is added, so it stands in the list once and moves to the end:
// enabling a in a, b, c gives b, c, a.
void Zeda::enable_buy_vegetation(const std::string& name) {
    buyable_vegetations_.erase(std::remove(buyable_vegetations_.begin(), buyable_vegetations_.end(), name),
                               buyable_vegetations_.end());
    buyable_vegetations_.push_back(name);
}

void Zeda::disable_buy_vegetation(const std::string& name) {
    const auto found = std::find(buyable_vegetations_.begin(), buyable_vegetations_.end(), name);
    if (found != buyable_vegetations_.end()) buyable_vegetations_.erase(found);
}

void Zeda::install_ridge(const std::shared_ptr<Ridge>& ridge) {
    const auto found = std::find(uninstalled_ridges_.begin(), uninstalled_ridges_.end(), ridge);
    if (found == uninstalled_ridges_.end()) return;
    tandry::play_sound("data/sounds/ridge_install", false);
    // Installed before the erase because the ridge parameter is a reference and may refer to the
    // very list element that the erase destroys.
    install(ridge);
    uninstalled_ridges_.erase(found);
}

// Planted ridges are installed first, so plants are lost only when more ridges are planted than
// are to be installed. With five ridges, a call for 3 and 1 gives three installed, one uninstalled
// and one spare; a call for 4 and 2 asks for six and changes nothing.
void Zeda::set_ridges(std::int32_t installed, std::int32_t not_installed) {
    const std::size_t all = ridges_.size() + spare_ridges_.size() + uninstalled_ridges_.size();
    // Summed in 64 bits, since two large int32 counts could overflow.
    if (static_cast<std::int64_t>(all) < static_cast<std::int64_t>(installed) + not_installed) return;
    // Every installed ridge leaves the map here, because install counts its rectangle again for
    // those that stay.
    for (const std::shared_ptr<Ridge>& ridge : ridges_) {
        way_map_.remove_rect(ridge->obstacle()->position(), ridge->obstacle()->dimensions());
    }
    std::list<std::shared_ptr<Ridge>> gathered;
    // Splicing empties the three lists, so install and the last loop can refill them without
    // doubles. The order, installed before spare before uninstalled, decides which ridges are
    // chosen first.
    gathered.splice(gathered.end(), ridges_);
    gathered.splice(gathered.end(), spare_ridges_);
    gathered.splice(gathered.end(), uninstalled_ridges_);
    for (auto it = gathered.begin(); it != gathered.end() && installed > 0;) {
        if (!(*it)->vegetation()) {
            ++it;
            continue;
        }
        install(*it);
        it = gathered.erase(it);
        --installed;
    }
    // Places still open go to ridges without plants, from the front. The check at the top ensures
    // there are enough of them.
    while (installed > 0 && !gathered.empty()) {
        install(gathered.front());
        gathered.pop_front();
        --installed;
    }
    for (const std::shared_ptr<Ridge>& ridge : gathered) {
        ridge->remove_vegetation();
        ridge->set_on_way_map(false);
        if (not_installed > 0) {
            uninstalled_ridges_.push_back(ridge);
            --not_installed;
        } else {
            spare_ridges_.push_back(ridge);
        }
    }
    // Runs after the loop, once all leftover ridges have given up their vegetation, so one sweep
    // of the inventory and one of the game's items is enough.
    inventory_.remove_taken();
    game_.remove_taken_items();
}

void Zeda::create_well_control(const std::string& pail, std::int32_t delay, std::int32_t fill_time,
                               std::int32_t water_capacity, std::int32_t pail_height) {
    well_ = std::make_shared<Well>(pail, delay, fill_time, water_capacity, pail_height);
}

}  // namespace tovek::harvora
