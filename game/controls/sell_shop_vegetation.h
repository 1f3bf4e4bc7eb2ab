#pragma once
// The sale popup of a ridge's vegetation: its picture, name and price with a sell and a
// cancel button, both shown from the start; there is no description. The name and the price
// are centred over a column that starts 20 pixels right of the picture's box and is as wide as
// the wider of the two; the buttons stand 10 pixels under the price line. Enter sells, Escape
// cancels; the popup takes every event that reaches it. The owner sells on the callback.
//
//     auto popup = std::make_shared<SellShopVegetation>(plant->image(), L"Rose", L"You get 12");
//     popup->set_sell_callback([&] { sell(plant); });
//     popup->set_cancel_callback([&] { close(); });
#include <functional>
#include <string>

#include "game/controls/item_popup.h"

namespace tovek::harvora {

class SellShopVegetation : public ItemPopup {
public:
    SellShopVegetation(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text);
    ~SellShopVegetation() override;

    void set_sell_callback(std::function<void()> callback) { set_accept_callback(std::move(callback)); }
    tandry::StringPushButton& sell_button() { return accept_button(); }
};

}  // namespace tovek::harvora
