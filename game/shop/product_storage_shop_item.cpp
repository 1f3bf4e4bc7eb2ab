/*
 * Fits the general storage shop item to the farm's product boxes. The table supplies the sounds,
 * pictures and text keys, and the overrides supply the storage, the conditions for reacting and
 * the click that leads to the bouquets screen. The current farm is looked up on each call, so the
 * item follows a change of farm.
 */
#include "game/shop/product_storage_shop_item.h"

#include "foundation/exception.h"
#include "game/base/cursor_kinds.h"
#include "game/shop/shop_groups.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/zeda/zeda.h"

namespace tovek::harvora {

namespace {

const StorageShopItem::Kind boxes = {
    0.75f,
    "data/sounds/box_buy",
    "box",
    "root/product_storage/",
    "storage",
    "content",
    "shop_box",
    "box",
    "product_storage/buy_box",
    "root/button/buy_box/@label",
    PriceDigits::delimited,
    "product_storage/sell_prod",
    "root/button/shop_button_sell_prod/@label",
};

}  // namespace

ProductStorageShopItem::ProductStorageShopItem(Game& game) : StorageShopItem(game, boxes) {}

// The copy shares only the game; it starts without a bouquets screen.
std::shared_ptr<ShopItem> ProductStorageShopItem::clone() const {
    return std::make_shared<ProductStorageShopItem>(game_);
}

LevelStorage& ProductStorageShopItem::storage() { return current_farm(game_).product_storage(); }

bool ProductStorageShopItem::levels_hot() { return game_.day() != 0; }

bool ProductStorageShopItem::other_group_visible() {
    // Products are farm items: they lie in the current farm's inventory.
    const InventorySection* products = game_.current_zeda()->inventory().section("product");
    return products && !products->items().empty();
}

CursorKind ProductStorageShopItem::cursor_kind() const { return next_hovered() || hovered() ? cursor_buy : cursor_normal; }

bool ProductStorageShopItem::on_click(ShopHost&) {
    // Only a click on the other group, or on a hovered box outside the buy button, goes on to the
    // bouquets screen. For the rest, false while a next box exists leaves the shop to open its
    // standard popup, and true with none left prevents that.
    if (!other_click_ && (!hovered() || buy_click_))
        return next_picture() == nullptr;
    const auto& open = game_.parts().open_bouquets_screen;
    if (!open)
        throw Exception("The bouquets screen cannot be opened: this build has no game screens yet.");
    bouquets_screen_ = open(game_);
    return true;
}

}  // namespace tovek::harvora
