#pragma once
// What the two storage shop items share (the water barrels and the product boxes): the bought
// levels drawn with their fill, the next level as a faded picture that fills up under the
// cursor, a buy group that follows it and opens the standard popup, a second group standing
// on its own (buying water, selling products), the purchase of the next level, and the
// backgrounds that follow the money. The kinds say what differs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shop/hover_fade.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_pictures.h"
#include "game/shop/shop_prices.h"

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class ChangeCapacityObject;
class LevelStorage;
class ShopGroup;

class StorageShopItem : public ShopItem {
public:
    struct Kind {
        float rest_level;
        const char* sound;
        // The level's name in the skin texts ("root/item_names/@barrel").
        const char* name;
        // The skin group of the level pictures and the pictures' names below a level.
        const char* skin_group;
        const char* container;
        const char* contents;
        // The mark that lets the shop sell the next level, and the tutorial hint it queues.
        const char* mark;
        const char* hint;
        // The groups' suffixes below ".../click_obj_buttons/", and their labels.
        const char* buy_group;
        const char* buy_label;
        PriceDigits buy_group_digits;
        const char* other_group;
        const char* other_label;
    };

    ~StorageShopItem() override;

    bool update(float dt) override;
    void draw(Lumo::Graphics& graphics) override;
    void on_mouse_move(const math::Point2I& point) override;
    void buy() override;
    void refresh() override;
    void attach(ShopHost& host) override;
    const std::wstring& title() const override { return title_; }
    int price() const override { return price_; }
    Lumo::Image* picture() const override;
    const std::wstring& description() const override { return description_; }
    bool is_busy() const override { return false; }
    bool hit_test(const math::Point2I& point) override;
    void on_deselected() override;

    // What the shop shows, for the shop's own checks.
    const std::vector<std::shared_ptr<ChangeCapacityObject>>& level_pictures() const { return pictures_; }
    ChangeCapacityObject* next_picture() const { return next_.get(); }
    ChangeCapacityObject* hovered() const { return hovered_; }
    bool next_hovered() const { return next_hovered_; }
    const HoverFade& fade() const { return fade_; }
    const std::shared_ptr<ShopGroup>& buy_group() const { return buy_group_; }
    const std::shared_ptr<ShopGroup>& other_group() const { return other_group_; }
    const FadedPicture& faded() const { return faded_; }

protected:
    StorageShopItem(Game& game, const Kind& kind);
    StorageShopItem(const StorageShopItem&) = delete;
    StorageShopItem& operator=(const StorageShopItem&) = delete;

    // The current farm's storage of the kind.
    virtual LevelStorage& storage() = 0;
    // Whether bought levels answer the cursor at all, and whether this one does.
    virtual bool levels_hot() = 0;
    virtual bool level_hot(const ChangeCapacityObject& picture) const = 0;
    // Whether attach builds the second group; its background and visibility.
    virtual bool wants_other_group() = 0;
    virtual bool other_group_can_buy() = 0;
    virtual bool other_group_visible() = 0;

    // The bought level under the point, tested from the last; null when none is hot.
    ChangeCapacityObject* level_at(const math::Point2I& point);
    // Opens this item's popup at the group's button, with the flag set meanwhile.
    void open_from_group(bool& flag, ShopGroup& group);
    // Each bought level's picture shows its storage's fill again.
    void show_level_fills();
    void build_other_group();

    Game& game_;
    ShopHost* host_ = nullptr;
    bool buy_click_ = false;
    bool other_click_ = false;

private:
    std::shared_ptr<ChangeCapacityObject> level_picture(std::int32_t level);
    void build_buy_group();
    void apply_pending_refresh();

    const Kind& kind_;
    std::wstring title_;
    std::wstring description_;
    int price_ = 0;
    ChangeCapacityObject* hovered_ = nullptr;
    bool next_hovered_ = false;
    bool needs_refresh_ = false;
    std::shared_ptr<ChangeCapacityObject> next_;
    std::vector<std::shared_ptr<ChangeCapacityObject>> pictures_;
    std::unique_ptr<Lumo::MemoryImage> popup_picture_;
    HoverFade fade_;
    FadedPicture faded_;
    std::shared_ptr<ShopGroup> buy_group_;
    std::shared_ptr<tandry::TandryPropertyHolder> buy_properties_;
    std::shared_ptr<ShopGroup> other_group_;
    std::shared_ptr<tandry::TandryPropertyHolder> other_properties_;
    std::int32_t last_money_;
};

}  // namespace tovek::harvora
