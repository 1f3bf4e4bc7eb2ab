/*
 * Fits the shared storage item to water barrels: a constant table supplies the pictures, texts,
 * mark and groups, and the overrides point the base at the current farm's water storage. Whether
 * water can be bought depends on the farm and on a hint the player has seen; the buy cursor, the
 * creation of the second group in attach and the water popup all ask for it.
 */
#include "game/shop/water_storage_shop_item.h"

#include "game/base/cursor_kinds.h"
#include "game/shop/shop_groups.h"
#include "game/shop/shop_host.h"
#include "game/world/game.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

namespace {

const StorageShopItem::Kind barrels = {
    0.5f,
    "data/sounds/bochka_buy",
    "barrel",
    "root/water_storage/",
    "barrel",
    "water",
    "shop_barrel",
    "barrel",
    "water_storage/buy_barrel",
    "root/button/buy_barrel/@label",
    PriceDigits::plain,
    "water_storage/buy_water",
    "root/button/shop_button_buy_water/@label",
};

}  // namespace

WaterStorageShopItem::WaterStorageShopItem(Game& game) : StorageShopItem(game, barrels) {}

std::shared_ptr<ShopItem> WaterStorageShopItem::clone() const { return std::make_shared<WaterStorageShopItem>(game_); }

LevelStorage& WaterStorageShopItem::storage() { return current_farm(game_).water_storage(); }

bool WaterStorageShopItem::level_hot(const ChangeCapacityObject& picture) const { return picture.progress() < 1.0f; }

bool WaterStorageShopItem::water_buying_available() const {
    return current_farm(game_).buy_water_enabled() && player_has_seen(game_, "can_buy_water");
}

bool WaterStorageShopItem::water_full() const { return water_.is_max_reached(game_); }

bool WaterStorageShopItem::one_water_affordable() const {
    return game_.money() >= purchase_price(game_, water_.buy_price());
}

CursorKind WaterStorageShopItem::cursor_kind() const {
    return water_buying_available() && (next_hovered() || hovered()) ? cursor_buy : cursor_normal;
}

std::shared_ptr<tandry::Control> WaterStorageShopItem::buy_control() {
    if (!host_ || !water_buying_available())
        return nullptr;
    // A click on the water group is enough by itself. A hovered barrel counts only if the next
    // barrel is not under the cursor too and the buy-barrel group is not the one being clicked.
    const bool on_barrel = hovered() && !next_hovered() && !buy_click_;
    if (!other_click_ && !on_barrel)
        return nullptr;
    // The callback captures this item, so it must not run after the item is gone.
    return host_->make_water_popup(game_, [this] {
        show_level_fills();
        build_other_group();
    });
}

}  // namespace tovek::harvora
