#pragma once
// The farm's water barrels in the shop: the bought barrels with their water, the next barrel
// faded at half opacity until the cursor fills it, a buy-barrel group that follows it, and,
// once the farm sells water and the player has seen the hint about it, a buy-water group and
// the water popup for a barrel that is not full. Barrels are hot on day 0 too.
#include "game/shop/storage_shop_item.h"
#include "game/world/item_kinds.h"

namespace tovek::harvora {

class WaterStorageShopItem : public StorageShopItem {
public:
    explicit WaterStorageShopItem(Game& game);

    std::shared_ptr<tandry::Control> buy_control() override;
    std::shared_ptr<ShopItem> clone() const override;
    CursorKind cursor_kind() const override;

    // The farm sells water and the player has seen the hint "can_buy_water".
    bool water_buying_available() const;
    // The farm's water fills its barrels.
    bool water_full() const;
    // The money covers one water.
    bool one_water_affordable() const;

protected:
    LevelStorage& storage() override;
    bool levels_hot() override { return !water_full(); }
    bool level_hot(const ChangeCapacityObject& picture) const override;
    bool wants_other_group() override { return water_buying_available(); }
    bool other_group_can_buy() override { return one_water_affordable(); }
    bool other_group_visible() override { return !water_full(); }
    // Full barrels do not answer, nor barrels while the farm sells neither water nor a barrel.

private:
    Water water_;
};

}  // namespace tovek::harvora
