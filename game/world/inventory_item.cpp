/*
 * Supplies the behaviour an item has unless its class overrides it: the hooks do nothing, no
 * holding limit applies and shops may list it. The base state saved and restored here is just the
 * removed mark.
 */
#include "game/world/inventory_item.h"

#include <string>

#include "game/world/record_checks.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

void InventoryItem::write(io::OStream& out) const { out << base_version << removed_; }

void InventoryItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "inventory item", base_version, version)) return;
    // Read into a local first, so a failed stream leaves the mark unchanged.
    bool removed = false;
    in >> removed;
    if (!in.failed()) removed_ = removed;
}

void InventoryItem::on_added(Game&) {}

void InventoryItem::on_new_day(Game&) {}

bool InventoryItem::is_max_reached(Game&) const { return false; }

bool InventoryItem::is_available(Game&) const { return true; }

std::shared_ptr<tandry::AnimationSpot> make_item_picture(const std::string& skin_path) {
    auto picture = std::make_shared<tandry::AnimationSpot>();
    tandry::load_animation_spot(*picture, skin_path);
    return picture;
}

}  // namespace tovek::harvora
