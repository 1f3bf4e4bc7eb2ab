#pragma once
// The sale popup of a ridge's vegetation: its picture, name, price and what the plant is good
// for (what a sale gives up), with a sell and a cancel button, both shown from the start.
// Enter sells, Escape cancels; the popup takes every event that reaches it. The owner sells on
// the callback.
//
//     auto popup = std::make_shared<SellShopVegetation>(plant->image(), L"Rose", L"You get 12", L"Grows roses.");
//     popup->set_sell_callback([&] { sell(plant); });
//     popup->set_cancel_callback([&] { close(); });
#include <functional>
#include <string>

#include "game/controls/item_popup.h"

namespace tovek::harvora {

class SellShopVegetation : public ItemPopup {
public:
    SellShopVegetation(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                       const std::wstring& description);
    ~SellShopVegetation() override;

    void set_sell_callback(std::function<void()> callback) { set_accept_callback(std::move(callback)); }
    tandry::StringPushButton& sell_button() { return accept_button(); }
};

}  // namespace tovek::harvora
