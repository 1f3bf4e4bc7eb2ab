/*
 * Keeps a garden bed's centre, size, obstacle and way map counts in step while its property group
 * changes, and saves and restores the bed with its plant. Attaching hooks up live updaters that
 * call back into the ridge; a move or resize sets the centre, then swaps the obstacle's old
 * rectangle for the new one on the way map. Reading cuts the ties to farm and map, so the ridge
 * must be attached again before it follows its group.
 */
#include "game/zeda/ridge.h"

#include <utility>

#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "foundation/stream_operators.h"
#include "foundation/value_updater.h"
#include "game/world/record_checks.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/ridge_plant.h"
#include "game/zeda/way_map.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

constexpr const char* ridge_record = "Ridge";

// Whole-number halves: 25 x 15 gives (12, 7). Corner and centre convert into each other exactly
// because both directions use this same rounding.
math::Vector2I half_of(const math::Dimensions2I& dimensions) {
    return math::Vector2I(dimensions.width / 2, dimensions.height / 2);
}

math::Point2I minus(const math::Point2I& point, const math::Vector2I& offset) {
    return math::Point2I(point.x - offset.x, point.y - offset.y);
}

}  // namespace

Ridge::Ridge() = default;

Ridge::Ridge(const math::Point2I& position, const math::Dimensions2I& dimensions, std::shared_ptr<Obstacle> obstacle,
             const std::string& property_path)
    : position_(position), dimensions_(dimensions), obstacle_(std::move(obstacle)), property_path_(property_path) {}

Ridge::~Ridge() = default;

void Ridge::attach(Zeda* farm, WayMap& way_map) {
    farm_ = farm;
    way_map_ = &way_map;
    if (!obstacle_) {
        obstacle_ = std::make_shared<Obstacle>(minus(position_, half_of(dimensions_)), dimensions_, std::string(),
                                               math::Vector2I(0, 0));
        obstacle_->set_draw_priority_offset(bed_draw_priority_offset);
    }
    // Drops the updaters of an earlier attach before new ones are made, also when there is no
    // property manager to follow.
    holder_.reset();
    if (!tandry::lang_property_manager()) return;
    // The group holds the top-left corner, so the bed's top-left is its default: the centre as
    // default would move a ridge whose group lacks the key by half its size at every attach.
    const math::Point2I top_left = obstacle_->position();
    holder_ = std::make_shared<tandry::RectanglePropertyHolder>(property_path_, top_left, dimensions_, false);
    holder_->get_point("position", top_left,
                       properties::make_property_value_updater<const math::Point2I&>(
                           [this](const math::Point2I& top_left) { move_to(top_left); }));
    holder_->get_dimensions("dimensions", dimensions_,
                            properties::make_property_value_updater<const math::Dimensions2I&>(
                                [this](const math::Dimensions2I& size) { resize(size); }));
    holder_->get_string("image", obstacle_->image_name(),
                        properties::make_property_value_updater<const std::string&>(
                            [this](const std::string& name) { obstacle_->set_image_name(name); }));
    holder_->get_vector("image_offset", math::Vector2I(0, 0),
                        properties::make_property_value_updater<const math::Vector2I&>(
                            [this](const math::Vector2I& offset) { obstacle_->set_image_offset(offset); }));
}

// Takes the rectangle from the obstacle, so it must run while the obstacle still has the one that
// was counted; count_bed follows once the new one is set. Both do nothing while the ridge is off
// the way map or has none.
void Ridge::uncount_bed() {
    if (on_way_map_ && way_map_) way_map_->remove_rect(obstacle_->position(), obstacle_->dimensions());
}

void Ridge::count_bed() {
    if (on_way_map_ && way_map_) way_map_->add_rect(obstacle_->position(), obstacle_->dimensions());
}

void Ridge::move_to(const math::Point2I& top_left) {
    position_ = top_left + half_of(dimensions_);
    uncount_bed();
    obstacle_->set_position(top_left);
    count_bed();
}

// Keeps the top-left corner fixed, so the old corner is worked out before the size changes: centre
// (100, 100) with 50 x 50 has corner (75, 75), and a new size of 60 x 40 moves the centre to (105,
// 95).
void Ridge::resize(const math::Dimensions2I& dimensions) {
    const math::Point2I top_left = minus(position_, half_of(dimensions_));
    dimensions_ = dimensions;
    position_ = top_left + half_of(dimensions_);
    uncount_bed();
    obstacle_->set_dimensions(dimensions);
    count_bed();
}

void Ridge::remove_vegetation() {
    if (!vegetation_) return;
    // The plant is marked first, since the ridge may hold the last reference to it.
    vegetation_->mark_removed_from_ridge();
    vegetation_.reset();
}

void write_ridge(io::OStream& out, const Ridge& ridge) {
    out << std::int32_t(0) << ridge.position() << ridge.dimensions() << ridge.on_way_map() << ridge.property_path();
    std::shared_ptr<io::Object> plant;
    if (const std::shared_ptr<RidgePlant>& vegetation = ridge.vegetation()) {
        auto* object = dynamic_cast<io::Object*>(vegetation.get());
        if (!object) {
            out.fail("Ridge: its plant cannot be saved.");
            return;
        }
        // Shares ownership with the plant but points at its io::Object part, the type the stream
        // writes.
        plant = std::shared_ptr<io::Object>(vegetation, object);
    }
    io::write_shared_ptr(out, plant);
    // A ridge without a bed writes a default obstacle, because the reader expects one in every
    // record.
    write_obstacle(out, ridge.obstacle() ? *ridge.obstacle() : Obstacle());
}

void read_ridge(io::IStream& in, Ridge& ridge) {
    std::int32_t version = 0;
    if (!read_record_version(in, ridge_record, 0, version)) return;
    math::Point2I position(0, 0);
    math::Dimensions2I dimensions(0, 0);
    bool on_way_map = false;
    in >> position >> dimensions >> on_way_map;
    if (in.failed()) return;
    std::string path;
    if (!read_record_string(in, "Ridge property path", Ridge::max_property_path, path)) return;
    std::shared_ptr<io::Object> object;
    io::read_shared_ptr(in, object);
    if (in.failed()) return;
    std::shared_ptr<RidgePlant> plant;
    if (object) {
        auto* typed = dynamic_cast<RidgePlant*>(object.get());
        if (!typed) {
            refuse_record(in, ridge_record, "its plant is not a plant.");
            return;
        }
        plant = std::shared_ptr<RidgePlant>(object, typed);
    }
    auto obstacle = std::make_shared<Obstacle>();
    read_obstacle(in, *obstacle);
    if (in.failed()) return;

    // The ridge changes only from here on, after the last check. The old updaters go first because
    // they act on this ridge; with no way map, the counting methods do nothing until the next
    // attach.
    ridge.holder_.reset();
    ridge.farm_ = nullptr;
    ridge.way_map_ = nullptr;
    ridge.position_ = position;
    ridge.dimensions_ = dimensions;
    ridge.on_way_map_ = on_way_map;
    ridge.property_path_ = std::move(path);
    ridge.vegetation_ = std::move(plant);
    ridge.obstacle_ = std::move(obstacle);
}

}  // namespace tovek::harvora
