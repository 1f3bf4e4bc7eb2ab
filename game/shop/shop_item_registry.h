#pragma once
// The game's table of shop item prototypes by kind name: "well", "water_storage",
// "product_storage" and "ridges". Prototypes are never refreshed nor attached; create gives a
// fresh, refreshed clone each time.
//
//     ShopItemRegistry items(game);
//     std::shared_ptr<ShopItem> ridges = items.create("ridges");
//     std::shared_ptr<ShopItem> none = items.create("rocket");   // null: no such kind
#include <map>
#include <memory>
#include <string>

#include "game/world/game_parts.h"

namespace tovek::harvora {

class Game;
class ShopItem;

class ShopItemRegistry : public ShopCatalogue {
public:
    // Registers the four kinds for the game; touches no skin and no picture.
    explicit ShopItemRegistry(Game& game);
    ~ShopItemRegistry() override;
    ShopItemRegistry(const ShopItemRegistry&) = delete;
    ShopItemRegistry& operator=(const ShopItemRegistry&) = delete;

    // A new clone of the kind's prototype, refreshed; null for a kind not registered.
    std::shared_ptr<ShopItem> create(const std::string& kind) const override;
    bool contains(const std::string& kind) const { return prototypes_.count(kind) != 0; }
    const std::map<std::string, std::shared_ptr<ShopItem>>& prototypes() const { return prototypes_; }

private:
    std::map<std::string, std::shared_ptr<ShopItem>> prototypes_;
};

}  // namespace tovek::harvora
