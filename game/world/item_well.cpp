/*
 * Loads a well from the items document, saves and restores it, and sets it up on the current farm
 * when it is added. The delay, fill time, capacity and pail height are only carried here; on_added
 * hands them to the farm's well control. A clone is loaded again by name.
 */
#include "game/base/item_documents.h"
#include "game/base/resource_cache.h"
#include "game/world/game.h"
#include "game/world/item_errors.h"
#include "game/world/item_kinds.h"
#include "game/world/record_checks.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

const tovek::Factory<WellItem> well_item_factory;

void WellItem::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    out << name_ << pail_ << pail_height_ << price_ << delay_ << fill_time_ << water_capacity_;
}

void WellItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "well", record_version, version)) return;
    InventoryItem::read(in);
    // Read into a separate item, so a failed stream leaves this well's own fields unchanged.
    WellItem read;
    in >> read.name_ >> read.pail_ >> read.pail_height_ >> read.price_ >> read.delay_ >> read.fill_time_ >>
        read.water_capacity_;
    if (in.failed()) return;
    read.clear_removed();
    // The assignment below replaces the base part too, so the removed mark this item has after the
    // base read is first carried over to the new one.
    if (is_removed()) read.mark_removed();
    *this = std::move(read);
}

void WellItem::load(const std::string& well_name) {
    const auto node = items_document()->find_node("items/wells/" + well_name);
    // Thrown before any field is touched, so an unknown name leaves the item as it was.
    if (!node) throw ItemNotFound("Can't find WellItem: ", well_name);
    name_ = well_name;
    // Back to the defaults, so a second load keeps nothing of the first: a node without a delay
    // gives 10, not the earlier well's delay.
    pail_.clear();
    pail_height_ = 0;
    price_ = 0;
    delay_ = 10;
    fill_time_ = 10;
    water_capacity_ = 0;
    price_ = int_attribute(*node, "price").value_or(price_);
    delay_ = int_attribute(*node, "delay").value_or(delay_);
    fill_time_ = int_attribute(*node, "fill_time").value_or(fill_time_);
    water_capacity_ = int_attribute(*node, "water_capacity").value_or(water_capacity_);
    pail_ = text_attribute(*node, "pail").value_or(pail_);
    pail_height_ = int_attribute(*node, "pail_height").value_or(pail_height_);
}

std::shared_ptr<tandry::AnimationSpot> WellItem::make_picture() const { return make_item_picture("root/shop_items/" + name_); }

std::shared_ptr<InventoryItem> WellItem::clone() const {
    auto copy = std::make_shared<WellItem>();
    copy->load(name_);
    return copy;
}

void WellItem::on_added(Game& game) {
    const std::shared_ptr<ZedaSite> zeda = game.current_zeda();
    zeda->place_dynamic_obstacle(name_);
    // A well without a pail is only an obstacle on the farm and gets no control.
    if (pail_.empty()) return;
    zeda->place_dynamic_obstacle(pail_);
    zeda->create_well_control(pail_, delay_, fill_time_, water_capacity_, pail_height_);
}

}  // namespace tovek::harvora
