/*
 * Makes shop items by kind name from prototypes built once for the game. create clones the
 * matching prototype and refreshes the clone, so the prototypes are never handed out; an unknown
 * name gives null, which the caller must check.
 */
#include "game/shop/shop_item_registry.h"

#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"

namespace tovek::harvora {

namespace {

template <class Kind>
std::shared_ptr<ShopItem> prototype_of(Game& game) {
    // The local item is a temporary that dies with this statement; its clone is what the map
    // keeps.
    return Kind(game).clone();
}

}  // namespace

ShopItemRegistry::ShopItemRegistry(Game& game) {
    prototypes_.emplace("well", prototype_of<WellShopItem>(game));
    prototypes_.emplace("water_storage", prototype_of<WaterStorageShopItem>(game));
    prototypes_.emplace("product_storage", prototype_of<ProductStorageShopItem>(game));
    prototypes_.emplace("ridges", prototype_of<RidgesShopItem>(game));
}

ShopItemRegistry::~ShopItemRegistry() = default;

std::shared_ptr<ShopItem> ShopItemRegistry::create(const std::string& kind) const {
    const auto found = prototypes_.find(kind);
    if (found == prototypes_.end())
        return nullptr;
    std::shared_ptr<ShopItem> item = found->second->clone();
    item->refresh();
    return item;
}

}  // namespace tovek::harvora
