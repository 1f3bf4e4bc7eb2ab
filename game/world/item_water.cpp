/*
 * Prices water from the items document and compares the current farm's stock with its capacity;
 * Water has no fields of its own, so a clone is simply a new object.
 */
#include "game/base/item_documents.h"
#include "game/base/resource_cache.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

const tovek::Factory<Water> water_factory;

int Water::buy_price() const {
    const auto node = items_document()->find_node("items/water");
    // A missing node and a missing price both give 0.
    return node ? int_attribute(*node, "price").value_or(0) : 0;
}

std::shared_ptr<tandry::AnimationSpot> Water::make_picture() const { return make_item_picture("root/shop_items/water"); }

std::shared_ptr<InventoryItem> Water::clone() const { return std::make_shared<Water>(); }

bool Water::is_max_reached(Game& game) const {
    const std::shared_ptr<ZedaSite> zeda = game.current_zeda();
    // Reaching the capacity already counts as full: 10 of 10 is the maximum, 9 of 10 is not.
    return zeda->inventory().count(*this) >= zeda->water_capacity();
}

}  // namespace tovek::harvora
