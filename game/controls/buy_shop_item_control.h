#pragma once
// The farm shop's buy popup of an item: its picture, title, price line and description, a buy
// and a cancel button. The title, the price and the description share a column at the skin's
// description box, as wide as the widest of the three; the buttons stand 10 pixels under the
// description, at a quarter and three quarters of the popup's width. The buy button stays
// hidden until the owner installs a buy callback, which it does only when the player can pay.
// Enter buys (while the button is there), Escape cancels; the popup takes every event that
// reaches it. It buys nothing itself.
//
//     auto popup = std::make_shared<BuyShopItemControl>(picture, title, L"Price: 1,500", description);
//     if (game.money() >= price) popup->set_buy_callback([&] { item.buy(); close(); });
//     popup->set_cancel_callback([&] { close(); });
#include <functional>
#include <string>

#include "game/controls/item_popup.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

class BuyShopItemControl : public ItemPopup {
public:
    BuyShopItemControl(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                       const std::wstring& description);
    ~BuyShopItemControl() override;

    // Shows and enables the buy button, which then calls the callback, as Enter does.
    void set_buy_callback(std::function<void()> callback);

    tandry::StringPushButton& buy_button() { return accept_button(); }
    tandry::TextSpot& description() { return description_; }

    void on_draw(Lumo::Graphics& graphics) override;

private:
    tandry::TextSpot description_;
};

}  // namespace tovek::harvora
