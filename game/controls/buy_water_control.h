#pragma once
// The popup in which the player buys water for the farm's storage between days: a title, a
// description, the water count against the capacity, the money and the unit price, and three
// buttons: buy one unit, buy until the storage is full or the money runs out, and close. It
// buys by itself (water items added, money taken, a sound) and tells its owner after every
// purchase. A full storage disables both buy buttons and closes the popup.
//
//     auto popup = std::make_shared<BuyWaterControl>(&game, [&] { show_barrels(); });
//     popup->set_close_callback([&] { shop.close_popup(); });
#include <functional>
#include <memory>

#include "game/controls/shop_item_on_click_control.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {
class PropertySpotHolder;
class StringButton;
class TandryPropertyHolder;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Game;

class BuyWaterControl : public ShopItemOnClickControl {
public:
    static constexpr const char* group = "root/controls/buy_water";

    BuyWaterControl(Game* game, std::function<void()> on_change);
    ~BuyWaterControl() override;

    // The price of one unit at the skill-adjusted price, at least 1.
    int unit_price() const;
    // Whether the money covers a unit and the storage has room for it.
    bool can_buy() const;
    void update_buttons();
    void refresh_texts();
    // Nothing when no unit can be bought.
    void buy_one();
    // Units until the storage is full or the money runs out.
    void buy_all();

    tandry::StringButton& buy_button() { return *buy_button_; }
    tandry::StringButton& buy_all_button() { return *buy_all_button_; }
    tandry::StringButton& exit_button() { return *exit_button_; }
    tandry::TextSpot& title() { return title_; }
    tandry::TextSpot& description() { return description_; }
    tandry::StringSpot& water_line() { return water_line_; }
    tandry::StringSpot& money_line() { return money_line_; }
    tandry::TextSpot& price_line();

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    // Adds one unit and takes its price when the money covers it and the storage has room;
    // whether it did.
    bool add_unit();
    void after_purchase();

    Game* game_;
    std::function<void()> on_change_;
    tandry::TextSpot title_;
    tandry::TextSpot description_;
    tandry::StringSpot water_line_;
    tandry::StringSpot money_line_;
    std::unique_ptr<tandry::StringButton> buy_button_;
    std::unique_ptr<tandry::StringButton> buy_all_button_;
    std::unique_ptr<tandry::StringButton> exit_button_;
    std::unique_ptr<tandry::PropertySpotHolder> title_holder_;
    std::unique_ptr<tandry::PropertySpotHolder> description_holder_;
    std::unique_ptr<tandry::PropertySpotHolder> water_holder_;
    std::unique_ptr<tandry::PropertySpotHolder> money_holder_;
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
    std::unique_ptr<tandry::TextSpotProp> price_line_;
};

}  // namespace tovek::harvora
