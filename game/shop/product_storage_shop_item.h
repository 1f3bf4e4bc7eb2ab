#pragma once
// The farm's product boxes in the shop: the bought boxes with their fill, the next box faded
// to 75 % until the cursor fills it, a buy-box group that follows it, and a sell-products
// group shown while products are held. Clicking a bought box (not on day 0) or the sell
// group opens the bouquets screen, where products are sold.
#include "game/shop/storage_shop_item.h"

namespace tovek::tandry::screens {
class Screen;
}

namespace tovek::harvora {

class ProductStorageShopItem : public StorageShopItem {
public:
    explicit ProductStorageShopItem(Game& game);

    bool on_click(ShopHost& host) override;
    std::shared_ptr<ShopItem> clone() const override;
    CursorKind cursor_kind() const override;

    // The bouquets screen this item opened last.
    const std::shared_ptr<tandry::screens::Screen>& bouquets_screen() const { return bouquets_screen_; }

protected:
    LevelStorage& storage() override;
    bool levels_hot() override;
    bool level_hot(const ChangeCapacityObject&) const override { return true; }
    bool wants_other_group() override { return true; }
    bool other_group_can_buy() override { return true; }
    bool other_group_visible() override;
    // Before the first day the boxes hold nothing to sell and do not answer.

private:
    std::shared_ptr<tandry::screens::Screen> bouquets_screen_;
};

}  // namespace tovek::harvora
