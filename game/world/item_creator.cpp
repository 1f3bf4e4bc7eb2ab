/*
 * Builds a map of prototypes and answers requests with clones of them. Vegetation comes from a
 * list of names through the maker, weapons, wells and farm upgrades from nodes of the items
 * document, and water and the storage items are made directly. Each of them passes through add,
 * which keys the map by the clone's own name. The property callback also runs load_vegetations on
 * this object, so the map can change after load has returned.
 */
#include "game/world/item_creator.h"

#include <ostream>
#include <vector>

#include "foundation/log.h"
#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "game/base/resource_cache.h"
#include "game/world/inventory_item.h"
#include "game/world/item_kinds.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

const char* const default_vegetations = "romashka";

// The element names under a node of the items document, in document order.
std::vector<std::string> child_names(const tandry::xml::XmlNodeReader& document, const char* path) {
    std::vector<std::string> names;
    if (const auto node = document.find_node(path))
        for (const auto& child : node->children) names.push_back(child->name);
    return names;
}

}  // namespace

ItemCreator::ItemCreator(VegetationMaker make_vegetation) : make_vegetation_(std::move(make_vegetation)) {
    if (tandry::common_property_manager() != nullptr)
        holder_ = std::make_unique<tandry::TandryPropertyHolder>("root/vegetations", true);
}

// Defaulted here because the header only forward-declares the property holder, and unique_ptr
// needs the complete type to delete it. Members go in reverse order, so the holder is destroyed
// before the map its callback fills.
ItemCreator::~ItemCreator() = default;

void ItemCreator::load(const std::shared_ptr<GameHolder>& holder) {
    if (holder_) {
        holder_->get_string("vegetations", default_vegetations,
                            properties::make_property_value_updater<const std::string&>(
                                [this](const std::string& list) { load_vegetations(list); }));
    } else {
        load_vegetations(default_vegetations);
    }
    const auto document = items_document();
    for (const std::string& name : child_names(*document, "weapons")) {
        // A fresh weapon for each name: Weapon::load keeps the current value of an absent
        // attribute, so a reused object would pass one weapon's price on to the next.
        Weapon weapon;
        weapon.load(name);
        add(weapon);
    }
    add(Water());
    add(WaterStorageItem(holder));
    add(ProductStorageItem(holder));
    for (const std::string& name : child_names(*document, "items/wells")) {
        WellItem well;
        well.load(name);
        add(well);
    }
    for (const std::string& name : child_names(*document, "items/upgrade_zeda_items")) {
        UpgradeZedaItem upgrade;
        upgrade.load(name);
        add(upgrade);
    }
}

void ItemCreator::add(const InventoryItem& item) {
    std::shared_ptr<InventoryItem> prototype = item.clone();
    // An item that gives no clone is ignored, and a prototype already stored stays.
    if (!prototype) return;
    const std::string name = prototype->name();
    prototypes_.insert_or_assign(name, std::move(prototype));
}

std::shared_ptr<InventoryItem> ItemCreator::create(const std::string& name) const {
    const auto found = prototypes_.find(name);
    // Weapons, wells and farm upgrades clone by loading their node again, so this can raise
    // ItemNotFound even for a name in the map.
    return found == prototypes_.end() ? std::shared_ptr<InventoryItem>() : found->second->clone();
}

void ItemCreator::load_vegetations(const std::string& list) {
    std::vector<std::string> names;
    properties::split_semicolon_list(names, list);
    for (const std::string& name : names) {
        if (name.empty()) continue;
        std::shared_ptr<InventoryItem> vegetation = make_vegetation_ ? make_vegetation_(name) : nullptr;
        // A failed name is logged and skipped; the rest of the list still loads.
        if (!vegetation) {
            error_log.default_stream() << "The vegetation '" << name << "' has no prototype: "
                                       << (make_vegetation_ ? "it cannot be made" : "this build makes no vegetation")
                                       << std::endl;
            continue;
        }
        add(*vegetation);
    }
}

}  // namespace tovek::harvora
