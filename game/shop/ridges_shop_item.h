#pragma once
// Every ridge place of the current farm in the shop, with three trades: buying a ridge place
// that is not installed, buying a vegetation for an empty installed ridge (chosen in a
// balloon), and selling the vegetation that grows on a ridge (in a sale popup). Each place is
// a ShopRidgeNode; three button groups follow the cursor from node to node, and the item opens
// its own popups instead of the shop's standard one.
//
// The groups' buttons are bound to the ridge their group stands at and look up that ridge's
// node when clicked, since every trade replaces the nodes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_ridge_node.h"
#include "game/zeda/controller.h"

namespace tovek::tandry {
class TandryPropertyHolder;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Ridge;
class ShopGroup;
class Vegetation;
class VegetationChooser;

class RidgesShopItem : public ShopItem {
public:
    // How far below a node's hot spot its group stands.
    static constexpr int group_drop = 20;
    // The window width a mirrored balloon must stay within.
    static constexpr int window_width = 800;

    explicit RidgesShopItem(Game& game);
    ~RidgesShopItem() override;
    RidgesShopItem(const RidgesShopItem&) = delete;
    RidgesShopItem& operator=(const RidgesShopItem&) = delete;

    bool update(float dt) override;
    void draw(Lumo::Graphics& graphics) override;
    // Opens the popup of the node under the cursor; always true, so no standard popup opens.
    bool on_click(ShopHost& host) override;
    // Buys the ridge place at which the buy-ridge group stands, when the money covers it.
    void buy() override;
    void refresh() override;
    void attach(ShopHost& host) override;
    const std::wstring& title() const override { return title_; }
    int price() const override { return ridge_price_; }
    Lumo::Image* picture() const override { return picture_; }
    const std::wstring& description() const override { return description_; }
    bool is_busy() const override { return false; }
    bool hit_test(const math::Point2I& point) override;
    std::shared_ptr<ShopItem> clone() const override;
    CursorKind cursor_kind() const override;
    void on_selected() override;
    void on_deselected() override;

    // The money covers the purchase price of one of the farm's buyable vegetation.
    bool can_buy_any_vegetation() const;
    // The ridge at which the buy-vegetation group stands (the first-vegetation hint points at
    // it); false when there is none.
    [[nodiscard]] bool buy_vegetation_target(math::Point2I& point) const;
    // The vegetation balloon is the screen system's popup.
    bool is_balloon_shown() const;
    // The trades the balloon and the sale popup call back. Buying needs an empty installed
    // ridge and the money for the vegetation; otherwise nothing happens.
    void buy_vegetation(const std::shared_ptr<Vegetation>& vegetation, ShopRidgeNode* node);
    void sell_vegetation(const std::shared_ptr<Vegetation>& vegetation);

    ShopRidgeNode* first_empty_node() const;
    ShopRidgeNode* first_vegetation_node() const;
    ShopRidgeNode* first_uninstalled_node() const;
    // The node of the ridge, or null.
    ShopRidgeNode* node_of(const Ridge* ridge) const;

    // The groups and popups (10.122's part of the item).
    void build_buy_vegetation_group(ShopHost& host);
    void build_sell_group(ShopHost& host);
    void build_buy_ridge_group(ShopHost& host);
    void on_buy_vegetation_button(ShopRidgeNode* node);
    void on_sell_button(ShopRidgeNode* node);
    void on_buy_ridge_button(ShopRidgeNode* node);
    void open_sell_popup(ShopRidgeNode* node, const math::Point2I& point, tandry::Control& parent);
    void open_ridge_popup(const math::Point2I& point, tandry::Control& parent);
    void open_vegetation_balloon(const math::Point2I& point);
    void close_popup();
    void close_balloon();
    math::Point2I cursor_point() const;

    const std::vector<std::shared_ptr<ShopRidgeNode>>& nodes() const { return nodes_; }
    ShopRidgeNode* current_node() const { return current_node_; }
    ShopRidgeNode* buy_node() const { return buy_node_; }
    const std::shared_ptr<ShopGroup>& buy_vegetation_group() const { return buy_vegetation_group_; }
    const std::shared_ptr<ShopGroup>& sell_group() const { return sell_group_; }
    const std::shared_ptr<ShopGroup>& buy_ridge_group() const { return buy_ridge_group_; }
    const std::shared_ptr<tandry::Tooltip>& popup() const { return popup_; }
    const std::shared_ptr<tandry::Tooltip>& balloon() const { return balloon_; }
    const ControllerList& controllers() const { return controllers_; }
    const math::Point2I& popup_origin() const { return popup_origin_; }

private:
    enum class GroupKind { buy_vegetation, sell, buy_ridge };
    void build_group(GroupKind kind, ShopHost& host);
    void place_group(ShopGroup& group, const ShopRidgeNode& node, bool at_once);
    // The frame centred in the parent, added to it, growing from the cursor.
    void show_popup(const math::Point2I& point, tandry::Control& parent);
    // The open popup's picture shrinking back into the point.
    void shrink_popup(const math::Point2I& point);
    std::shared_ptr<Lumo::Image> popup_picture() const;
    Vegetation* vegetation_on(const ShopRidgeNode& node) const;

    Game& game_;
    ShopHost* host_ = nullptr;
    ControllerList controllers_;
    ShopRidgeNode* current_node_ = nullptr;
    ShopRidgeNode* buy_node_ = nullptr;
    math::Point2I popup_origin_{0, 0};
    std::wstring title_;
    std::wstring description_;
    int ridge_price_ = 0;
    Lumo::Image* picture_ = nullptr;
    std::vector<std::shared_ptr<ShopRidgeNode>> nodes_;
    std::shared_ptr<tandry::Tooltip> popup_;
    std::shared_ptr<tandry::Tooltip> balloon_;
    std::shared_ptr<VegetationChooser> vegetation_chooser_;
    std::shared_ptr<ShopGroup> buy_vegetation_group_;
    Ridge* buy_vegetation_ridge_ = nullptr;
    std::shared_ptr<ShopGroup> sell_group_;
    Ridge* sell_ridge_ = nullptr;
    std::shared_ptr<ShopGroup> buy_ridge_group_;
    Ridge* buy_ridge_ridge_ = nullptr;
    std::shared_ptr<tandry::TandryPropertyHolder> group_properties_;
    std::int32_t last_money_;
};

// Places a balloon frame above the point with the point under the middle of its right
// border; mirrored to the right of the point when it would start left of the window, unless
// it would then end beyond the window width.
void place_popup_at(tandry::Tooltip& frame, const math::Point2I& point);

}  // namespace tovek::harvora
