#pragma once
// The working area of the farm shop between two days: the location's shop picture with the
// shop items of the location over it. The item under the cursor is selected and names the
// cursor; a press opens the item's popup (its own, or the standard buy popup), which grows out
// of the click point and shrinks back into it when closed (0.15 s each, the shop's input
// blocked meanwhile). A press on an item that has neither a popup of its own nor a picture
// opens nothing. Three tutorial balloons point at the empty ridge to plant until the first
// vegetation is bought, at the box of products to sell and at the water barrels; each is
// checked on its own, in that order, at every refresh. The HUD's statistics bar and the day
// clock (in its small form, showing the farm's weather) sit over the picture. The shop never
// takes an event: other controls still get every one.
//
//     ShopControl shop(&screen_root, &farm, screens);
//     shop.update(dt);                      // every frame
//     shop.blink_first_vegetation_hint();   // on the screen's hint timer
//     if (shop.menu_requested()) { shop.clear_menu_request(); open_menu(); }
#include <array>
#include <memory>
#include <vector>

#include "foundation/math_types.h"
#include "game/shop/shop_host.h"
#include "game/shop/shop_item_list.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/whether_time_control.h"
#include "game/zeda/controller.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class ShopControl : public tandry::Control, public ShopHost {
public:
    static constexpr float popup_time = 0.15f;
    static constexpr int balloon_offset = 20;
    enum Balloon { first_vegetation_balloon, sell_balloon, water_balloon };

    // Centred in the parent over the location's shop picture, with the items of the location.
    ShopControl(tandry::Control* parent, Zeda* farm, tandry::ScreenSystem& screens);
    ~ShopControl() override;

    // Rebuilds the items and the balloons.
    void refresh();
    // One frame: the items, the popup animations, the balloons, the first one's blinking.
    void update(float dt);
    ShopItem* item_at(const math::Point2I& point) const;
    void hide_first_vegetation_hint();
    bool first_vegetation_done() const;
    // Blinks the first-vegetation balloon ("blink_time", "blink_count" of
    // "root/tutorial/first_vegetation").
    void blink_first_vegetation_hint();
    // The statistics bar's menu button was pressed; the shop screen polls and clears it.
    bool menu_requested() const { return stat_bar_.menu_requested(); }
    void clear_menu_request() { stat_bar_.clear_menu_request(); }
    ItemStatControl& stat_bar() { return stat_bar_; }
    WhetherTimeControl& whether_time_control() { return clock_; }
    // The popup shrinks back into the click point and leaves the shop.
    void close_popup();
    // The item is bought, then the popup closes as close_popup closes it.
    void buy_and_close_popup(ShopItem& item);

    const std::vector<std::shared_ptr<ShopItem>>& items() const { return list_.items(); }
    ShopItem* hovered() const { return list_.selected(); }
    RidgesShopItem* ridges() const { return list_.ridges(); }
    tandry::Tooltip* popup() const { return popup_.get(); }
    tandry::Tooltip* balloon(Balloon which) const { return balloons_[which].get(); }
    const math::Point2I& click_point() const { return click_point_; }
    const ControllerList& controllers() const { return controllers_; }
    // The cursor kind the shop asked for last.
    CursorKind cursor_kind() const { return cursor_kind_; }
    Lumo::Image* background() const { return background_.get(); }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

    // ShopHost.
    tandry::Control& control() override { return *this; }
    tandry::ScreenSystem& screens() override { return screens_; }
    void open_item_popup(ShopItem& item, const math::Point2I& point) override;
    void clear_tutorial_balloon() override { hide_first_vegetation_hint(); }
    std::shared_ptr<ShopGroup> add_group(const ShopGroupSpec& spec) override;
    std::shared_ptr<tandry::Control> make_buy_content(Lumo::Image* picture, const std::wstring& title,
                                                      const std::wstring& price_line, const std::wstring& description,
                                                      std::function<void()> on_buy,
                                                      std::function<void()> on_cancel) override;
    std::shared_ptr<tandry::Control> make_sell_content(Lumo::Image* picture, const std::wstring& title,
                                                       const std::wstring& price_line, std::function<void()> on_sell,
                                                       std::function<void()> on_cancel) override;
    std::shared_ptr<VegetationChooser> make_vegetation_chooser(
        Zeda& farm, std::function<void(std::shared_ptr<Vegetation>)> on_choice, std::function<void()> on_close) override;
    std::shared_ptr<tandry::Control> make_water_popup(Game& game, std::function<void()> on_bought) override;

private:
    void set_cursor(CursorKind kind);
    // The popup with the content, grown out of the click point.
    void show_popup(std::shared_ptr<tandry::Control> content, const math::Point2I& point);
    void check_first_vegetation_balloon();
    void check_sell_balloon();
    void check_water_balloon();
    // A balloon with the skin text pointing at the point, a child of the shop.
    std::unique_ptr<tandry::Tooltip> make_balloon(const std::string& text_path, const math::Point2I& point,
                                                  bool flipped_vertically);
    // A picture of the popup frame as it looks now.
    std::shared_ptr<Lumo::Image> popup_snapshot();

    Zeda* farm_;
    tandry::ScreenSystem& screens_;
    ItemStatControl stat_bar_;
    WhetherTimeControl clock_;
    ControllerList controllers_;
    ShopItemList list_;
    std::shared_ptr<Lumo::Image> background_;
    std::shared_ptr<tandry::Tooltip> popup_;
    std::shared_ptr<tandry::Control> popup_content_;
    std::array<std::unique_ptr<tandry::Tooltip>, 3> balloons_;
    math::Point2I click_point_{0, 0};
    float blink_timer_ = 0.0f;
    float blink_interval_ = 0.0f;
    int blink_count_ = 0;
    CursorKind cursor_kind_;
};

}  // namespace tovek::harvora
