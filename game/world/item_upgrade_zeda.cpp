/*
 * Loads a farm upgrade from the items document, and saves and restores its name and price. The
 * name is the key to everything else: clone passes it to load instead of copying the fields.
 */
#include "game/base/item_documents.h"
#include "game/base/resource_cache.h"
#include "game/world/item_errors.h"
#include "game/world/item_kinds.h"
#include "game/world/record_checks.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

const tovek::Factory<UpgradeZedaItem> upgrade_zeda_item_factory;

void UpgradeZedaItem::write(io::OStream& out) const {
    out << record_version;
    InventoryItem::write(out);
    out << name_ << price_;
}

void UpgradeZedaItem::read(io::IStream& in) {
    std::int32_t version = 0;
    if (!read_record_version(in, "farm upgrade", record_version, version)) return;
    InventoryItem::read(in);
    std::string name;
    std::int32_t price = 0;
    in >> name >> price;
    // Both values are assigned together or not at all.
    if (in.failed()) return;
    name_ = std::move(name);
    price_ = price;
}

void UpgradeZedaItem::load(const std::string& upgrade_name) {
    // Reset before the lookup, so after ItemNotFound the item has an empty name and price 0.
    name_.clear();
    price_ = 0;
    const auto node = items_document()->find_node("items/upgrade_zeda_items/" + upgrade_name);
    if (!node) throw ItemNotFound("Can't find product: ", upgrade_name);
    name_ = upgrade_name;
    price_ = int_attribute(*node, "price").value_or(price_);
}

std::shared_ptr<tandry::AnimationSpot> UpgradeZedaItem::make_picture() const {
    return make_item_picture("root/shop_items/upgrade_zeda");
}

std::shared_ptr<InventoryItem> UpgradeZedaItem::clone() const {
    auto copy = std::make_shared<UpgradeZedaItem>();
    // The clone takes the document's price: an item restored with price 50 gives a clone at 70 if
    // the node says 70. A missing node raises ItemNotFound.
    copy->load(name_);
    return copy;
}

}  // namespace tovek::harvora
