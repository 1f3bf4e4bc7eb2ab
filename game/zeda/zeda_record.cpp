// The farm's record in the saved game, and what brings a read farm back to life.
#include <algorithm>
#include <cmath>
#include <list>
#include <ostream>

#include "foundation/log.h"
#include "foundation/shared_objects.h"
#include "game/base/common_param.h"
#include "game/base/data_paths.h"
#include "game/world/game.h"
#include "game/base/resource_cache.h"
#include "game/zeda/well.h"
#include "game/world/item_kinds.h"
#include "game/zeda/location_numbers.h"
#include "game/zeda/obstacle.h"
#include "game/world/record_checks.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

const char* const farm_record = "Zeda";
// Caps on what a record may hold.
constexpr std::int32_t max_location_name = 256;
constexpr std::int32_t max_name = 4096;
constexpr std::int32_t max_bouquet_orders = 4;
constexpr std::int32_t max_list = 4096;
constexpr std::int32_t max_ridges = 1024;

// The count goes out as 32 bits ahead of the entries, which is the layout read_list takes back.
template <class List, class Write>
void write_list(io::OStream& out, const List& list, Write write) {
    out << static_cast<std::int32_t>(list.size());
    for (const auto& entry : list)
        write(entry);
}

// Reads a count and that many entries through read_one; false when the stream failed.
template <class ReadOne>
bool read_list(io::IStream& in, const char* what, std::int32_t cap, std::int32_t min_bytes_each, ReadOne read_one) {
    std::int32_t count = 0;
    if (!read_record_count(in, what, cap, min_bytes_each, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        // An entry's reader may return true after the stream broke, so the stream is checked after
        // each entry and a damaged list ends at once instead of running to its count.
        if (!read_one() || in.failed())
            return false;
    }
    return true;
}

// Fills the list with ridges not yet attached to a farm; after_read attaches them and gives each
// plant its ridge.
bool read_ridges(io::IStream& in, const char* what, std::list<std::shared_ptr<Ridge>>& ridges) {
    ridges.clear();
    return read_list(in, what, max_ridges, 4, [&] {
        auto ridge = std::make_shared<Ridge>();
        read_ridge(in, *ridge);
        ridges.push_back(std::move(ridge));
        return true;
    });
}

}  // namespace

// The order of the writes is the record's format, and read_zeda must take the values in the same
// order. A new value needs a higher record_version and a version test in the reader, as the well
// and water flags have.
void write_zeda(io::OStream& out, const Zeda& farm) {
    out << Zeda::record_version << farm.location_ << farm.day_length_ << farm.time_left_ << farm.reserved_[0]
        << farm.reserved_[1];
    write_way_map(out, farm.way_map_);
    write_list(out, farm.bouquet_orders_, [&](const Bouquet& order) { write_bouquet(out, order); });
    out << farm.bouquet_counter_;
    write_bug_arriver(out, farm.bug_arriver_);
    farm.inventory_.write(out);
    write_controller_list(out, farm.controllers_);
    write_list(out, farm.flying_products_, [&](const FlyingProduct& flying) { write_flying_product(out, flying); });
    farm.water_storage_.write(out);
    farm.product_storage_.write(out);
    out << static_cast<std::int32_t>(farm.dropped_items_.size());
    for (const auto& [occupant, item] : farm.dropped_items_) {
        out << occupant;
        io::write_shared_ptr(out, item);
    }
    write_day_weather(out, farm.weather_);
    write_list(out, farm.buyable_vegetations_, [&](const std::string& name) { out << name; });
    // The last flag tells the reader whether a well follows.
    out << farm.can_buy_well_ << farm.buy_water_enabled_ << farm.manual_work_enabled_ << farm.has_well();
    if (farm.well_)
        farm.well_->write(out);
    write_list(out, farm.bugs_, [&](const std::shared_ptr<Bug>& bug) { write_bug(out, *bug); });
    write_list(out, farm.obstacles_,
               [&](const std::shared_ptr<Obstacle>& obstacle) { write_obstacle(out, *obstacle); });
    out << static_cast<std::int32_t>(farm.dynamic_obstacles_.size());
    for (const auto& [name, obstacle] : farm.dynamic_obstacles_) {
        out << name;
        write_obstacle(out, *obstacle);
    }
    // The reader expects the installed ridges first, then those not installed, then the spare
    // ones, which records below version 2 lack.
    for (const auto* ridges : {&farm.ridges_, &farm.uninstalled_ridges_, &farm.spare_ridges_}) {
        write_list(out, *ridges, [&](const std::shared_ptr<Ridge>& ridge) { write_ridge(out, *ridge); });
    }
}

// Values go straight into the farm as they are read. A failure returns at once with the farm
// partly filled and without after_read, so its ridges stay unattached and its bouquet set unbound.
void read_zeda(io::IStream& in, Zeda& farm) {
    std::int32_t version = 0;
    if (!read_record_version(in, farm_record, Zeda::record_version, version))
        return;
    // Read into a local, so that a refused name never reaches farm.location_, from which
    // after_read picks the document.
    std::string location;
    if (!read_record_string(in, "Zeda location name", max_location_name, location))
        return;
    // The name picks the location's document file.
    if (location.empty() || !is_safe_folder_name(location)) {
        refuse_record(in, farm_record, ("'" + location + "' is not a valid location name.").c_str());
        return;
    }
    farm.location_ = location;
    if (!read_finite_float(in, "Zeda day length", farm.day_length_) ||
        !read_finite_float(in, "Zeda time left", farm.time_left_)) {
        return;
    }
    in >> farm.reserved_[0] >> farm.reserved_[1];
    read_way_map(in, farm.way_map_);
    if (in.failed())
        return;

    farm.bouquet_orders_.clear();
    const float price_k = farm.game_.common_param().bouquet_price_k();
    if (!read_list(in, "Zeda bouquet orders", max_bouquet_orders, 4, [&] {
            Bouquet order;
            read_bouquet(in, order, price_k);
            farm.bouquet_orders_.push_back(std::move(order));
            return true;
        })) {
        return;
    }
    in >> farm.bouquet_counter_;
    read_bug_arriver(in, farm.bug_arriver_);
    if (in.failed())
        return;
    farm.inventory_.read(in);
    if (in.failed())
        return;
    read_controller_list(in, farm.controllers_);
    if (in.failed())
        return;
    farm.flying_products_.clear();
    if (!read_list(in, "Zeda flying products", max_list, 4, [&] {
            FlyingProduct flying;
            read_flying_product(in, flying);
            // The stream is asked first, since a failed read can leave the product empty too. An
            // entry without a product would count as not taken in update_field and stay in the
            // list until the next start_day.
            if (!in.failed() && !flying.product())
                return refuse_record(in, farm_record, "a flying product carries nothing.");
            farm.flying_products_.push_back(std::move(flying));
            return true;
        })) {
        return;
    }
    farm.water_storage_.read(in);
    farm.product_storage_.read(in);
    if (in.failed())
        return;
    farm.dropped_items_.clear();
    if (!read_list(in, "Zeda dropped items", max_list, 8, [&] {
            std::int32_t occupant = -1;
            std::shared_ptr<io::Object> object;
            in >> occupant;
            io::read_shared_ptr(in, object);
            if (in.failed())
                return false;
            // The stream hands back a general object; null or an object of another type gives a
            // null item here and is refused.
            auto item = std::dynamic_pointer_cast<QuestItem>(object);
            if (!item)
                return refuse_record(in, farm_record, "a dropped item is no quest item.");
            // emplace keeps the first item for a repeated occupant number and reports false in
            // second, so a duplicate refuses the record instead of silently losing an item.
            if (!farm.dropped_items_.emplace(occupant, std::move(item)).second) {
                return refuse_record(in, farm_record, "two dropped items hold one cell.");
            }
            return true;
        })) {
        return;
    }
    read_day_weather(in, farm.weather_);
    if (in.failed())
        return;
    farm.buyable_vegetations_.clear();
    if (!read_list(in, "Zeda buyable vegetations", max_list, 4, [&] {
            std::string name;
            if (!read_record_string(in, "Zeda buyable vegetation", max_name, name))
                return false;
            farm.buyable_vegetations_.push_back(std::move(name));
            return true;
        })) {
        return;
    }
    // A record of a lower version lacks the flag, and the farm keeps the value it had. A version 2
    // record, for example, holds can_buy_well_ and the spare ridges but neither of the next two
    // flags.
    if (version >= 1)
        in >> farm.can_buy_well_;
    if (version >= 3)
        in >> farm.buy_water_enabled_;
    if (version >= 4)
        in >> farm.manual_work_enabled_;
    bool has_well = false;
    in >> has_well;
    if (in.failed())
        return;
    farm.well_.reset();
    if (has_well) {
        // The well reaches the farm only when read whole; a failure leaves the farm without one.
        auto well = std::make_shared<Well>();
        well->read(in);
        if (in.failed())
            return;
        farm.well_ = std::move(well);
    }

    farm.bugs_.clear();
    if (!read_list(in, "Zeda bugs", max_list, 4, [&] {
            auto bug = std::make_shared<Bug>(&farm);
            try {
                read_bug(in, *bug);
            } catch (const std::exception& failure) {
                // A bug whose type no longer loads is left out; its cells are freed.
                warning_log.default_stream()
                    << "A saved bug \"" << bug->name() << "\" is left out: " << failure.what() << std::endl;
                bug->release_cells();
                // True goes on to the next bug, though read_list still stops if the stream itself
                // has failed.
                return true;
            }
            if (in.failed())
                return false;
            farm.bugs_.push_back(std::move(bug));
            return true;
        })) {
        return;
    }
    farm.obstacles_.clear();
    if (!read_list(in, "Zeda obstacles", max_list, 4, [&] {
            auto obstacle = std::make_shared<Obstacle>();
            read_obstacle(in, *obstacle);
            farm.obstacles_.push_back(std::move(obstacle));
            return true;
        })) {
        return;
    }
    farm.dynamic_obstacles_.clear();
    if (!read_list(in, "Zeda dynamic obstacles", max_list, 8, [&] {
            std::string name;
            if (!read_record_string(in, "Zeda dynamic obstacle name", max_name, name))
                return false;
            auto obstacle = std::make_shared<Obstacle>();
            read_obstacle(in, *obstacle);
            // A name that comes twice keeps the later obstacle.
            farm.dynamic_obstacles_[name] = std::move(obstacle);
            return true;
        })) {
        return;
    }
    if (!read_ridges(in, "Zeda installed ridges", farm.ridges_) ||
        !read_ridges(in, "Zeda ridges not installed", farm.uninstalled_ridges_)) {
        return;
    }
    // Cleared for every version, so that a record without spare ridges leaves none from before.
    farm.spare_ridges_.clear();
    if (version >= 2 && !read_ridges(in, "Zeda spare ridges", farm.spare_ridges_))
        return;
    farm.after_read();
}

void Zeda::write(io::OStream& out) const { write_zeda(out, *this); }

void Zeda::read(io::IStream& in) { read_zeda(in, *this); }

// Links the ridges and plants that were read as separate values, then lets the location's document
// override the static obstacles and the day length, and then refreshes the dynamic obstacles. The
// static ones are settled first, so that fix_up_after_load appends placed obstacles behind them.
void Zeda::after_read() {
    for (const auto* ridges : {&ridges_, &uninstalled_ridges_, &spare_ridges_}) {
        for (const std::shared_ptr<Ridge>& ridge : *ridges) {
            ridge->attach(this, way_map_);
            // The plant gets a plain pointer; the shared pointer in the farm's list keeps the
            // ridge alive.
            if (auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation()))
                plant->set_ridge(ridge.get());
        }
    }
    // The record's orders stand: the set is bound for the orders to come.
    bind_bouquet_set(false);

    // The record holds every placed obstacle with its cells; the document's static obstacles
    // replace the record's, so an edited document takes effect and each is counted once.
    std::vector<const Obstacle*> dynamic;
    for (const auto& [name, obstacle] : dynamic_obstacles_)
        dynamic.push_back(obstacle.get());
    for (auto it = obstacles_.begin(); it != obstacles_.end();) {
        // An obstacle equal to a dynamic one is taken for it and stays; the rest count as static.
        const auto match = std::find_if(dynamic.begin(), dynamic.end(),
                                        [&](const Obstacle* candidate) { return candidate && *candidate == **it; });
        // Each dynamic obstacle is crossed off at its first match: with two equal obstacles and
        // one dynamic entry, the first stays and the second is dropped as static.
        if (match != dynamic.end()) {
            *match = nullptr;
            ++it;
            continue;
        }
        // The cells are freed by the record's own position and size, before the erase lets the
        // obstacle go.
        way_map_.remove_rect((*it)->position(), (*it)->dimensions());
        it = obstacles_.erase(it);
    }
    const tandry::xml::NodePtr node = location_document(location_)->find_node("zeda");
    if (node) {
        if (const tandry::xml::Attribute* time = node->find_attribute("time")) {
            const float length = time->as_float();
            // start_day copies day_length_ into time_left_, and a time of NaN or infinity would
            // never count down to zero, so the day would not end.
            if (std::isfinite(length))
                day_length_ = length;
        }
        // In front, where a new farm has them, so the draw order stays from load to load.
        std::list<std::shared_ptr<Obstacle>> statics;
        for (const tandry::xml::NodePtr& child : node->children) {
            if (child->name != "obstacle")
                continue;
            statics.push_back(obstacle_from(*child));
            way_map_.add_rect(statics.back()->position(), statics.back()->dimensions());
        }
        obstacles_.splice(obstacles_.begin(), statics);
    }
    // The time left may exceed the document's day: with a saved 150 and a document time of 120 the
    // day length becomes 150, so the time left is not longer than the day.
    if (day_length_ < time_left_)
        day_length_ = time_left_;
    fix_up_after_load();
    // A plant read thirsty has its water followed as a plant that turns thirsty has.
    for (const std::shared_ptr<Vegetation>& plant : planted())
        if (plant->is_hungry())
            if (FarmRewardsSite* rewards = game_.farm_rewards()) rewards->watch_thirst(plant.get());
}

// Brings the dynamic obstacles and the well's names in line with the document. Dynamic obstacles
// that the document does not name are left alone, and one that was not placed stays unplaced.
void Zeda::fix_up_after_load() {
    const tandry::xml::NodePtr node = location_document(location_)->find_node("zeda");
    if (!node)
        return;
    for (const tandry::xml::NodePtr& child : node->children) {
        if (child->name == "dynamic_obstacle") {
            if (!child->find_attribute("name"))
                continue;
            const std::string name = location_text(*child, "name");
            // A placed one is taken off and the new one placed (appended), so that a changed
            // document takes effect.
            const bool placed = remove_dynamic_obstacle(name);
            std::shared_ptr<Obstacle> fresh = obstacle_from(*child);
            // Stored before placing, as place_dynamic_obstacle is given only the name.
            dynamic_obstacles_[name] = fresh;
            if (placed)
                place_dynamic_obstacle(name);
            if (!child->find_attribute("removed"))
                continue;
            // From now on it lives under the "removed" name; one that is not placed is kept
            // under neither name.
            const std::string renamed = location_text(*child, "removed");
            // The same object moves to the new name: with name "a" and removed "b", a placed "a"
            // is taken off and then placed as "b". Taking it off first keeps it from being placed
            // twice.
            if (placed) {
                remove_dynamic_obstacle(name);
                dynamic_obstacles_[renamed] = fresh;
                place_dynamic_obstacle(renamed);
            }
            dynamic_obstacles_.erase(name);
        } else if (child->name == "well_object") {
            // A missing attribute leaves the name as it was.
            if (child->find_attribute("well"))
                well_name_ = location_text(*child, "well");
            if (child->find_attribute("pail"))
                pail_name_ = location_text(*child, "pail");
        }
    }
}

}  // namespace tovek::harvora
