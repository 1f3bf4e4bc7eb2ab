#pragma once
// The farm's well in the shop. Until it is bought the well and its pail stand at half opacity
// and brighten under the cursor, the pail fills with water while the cursor rests on them
// (also after the purchase), and a buy-well group stands on the shop. The standard popup
// sells it: the money pays the price and a well item joins the inventory, which places the
// well on the farm.
//
// A location whose document lacks the well's data (the node "zeda/well_object" with "well"
// and "pail", the well's dynamic obstacle, or the well in the items document) has no well
// item: it is not available, and the reason is logged.
#include <cstdint>
#include <memory>
#include <string>

#include "game/shop/hover_fade.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_pictures.h"
#include "game/world/item_kinds.h"

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class ChangeCapacityObject;
class ShopGroup;

class WellShopItem : public ShopItem {
public:
    static constexpr float rest_level = 0.5f;

    explicit WellShopItem(Game& game);
    ~WellShopItem() override;
    WellShopItem(const WellShopItem&) = delete;
    WellShopItem& operator=(const WellShopItem&) = delete;

    bool update(float dt) override;
    void draw(Lumo::Graphics& graphics) override;
    void buy() override;
    void refresh() override;
    void attach(ShopHost& host) override;
    // The mark "shop_well", the farm's switch and the well's data; when available, the hint
    // "well" is queued.
    bool is_available(Game& game) override;
    const std::wstring& title() const override { return title_; }
    int price() const override { return price_; }
    Lumo::Image* picture() const override;
    const std::wstring& description() const override { return description_; }
    bool is_busy() const override { return bought_; }
    // An opaque pixel (alpha 255) of the well's picture, else of the pail's.
    bool hit_test(const math::Point2I& point) override;
    std::shared_ptr<ShopItem> clone() const override;
    CursorKind cursor_kind() const override;
    void on_selected() override;
    void on_deselected() override;

    bool is_bought() const { return bought_; }
    // Whether the location has the well's data (after refresh).
    bool has_well_data() const { return has_data_; }
    const HoverFade& alpha() const { return alpha_; }
    const HoverFade& pail_level() const { return pail_level_; }
    ChangeCapacityObject* pail() const { return pail_.get(); }
    const math::Point2I& well_position() const { return well_position_; }
    // The well's picture on the field (drawn at well_position); null before a refresh.
    Lumo::Image* well_picture() const { return well_picture_; }
    const math::Point2I& pail_position() const { return pail_position_; }
    const std::shared_ptr<ShopGroup>& buy_group() const { return group_; }

private:
    // The well's data, or false after logging what is missing.
    bool read_well_data();
    void render_popup_picture();

    Game& game_;
    WellItem well_item_;
    Lumo::Image* well_picture_ = nullptr;
    math::Point2I well_position_{0, 0};
    math::Point2I pail_position_{0, 0};
    HoverFade alpha_{rest_level};
    HoverFade pail_level_{0.0f};
    int price_ = 0;
    bool bought_ = false;
    bool has_data_ = false;
    std::wstring description_;
    std::wstring title_;
    std::unique_ptr<Lumo::MemoryImage> popup_picture_;
    std::unique_ptr<ChangeCapacityObject> pail_;
    FadedPicture faded_pail_;
    std::shared_ptr<ShopGroup> group_;
    std::shared_ptr<tandry::TandryPropertyHolder> group_properties_;
    std::unique_ptr<Lumo::MemoryImage> well_mask_;
    std::unique_ptr<Lumo::MemoryImage> pail_mask_;
    std::int32_t last_money_;
};

}  // namespace tovek::harvora
