#include "game/controls/buy_shop_item_control.h"

#include "tandry/buttons/string_push_button.h"

namespace tovek::harvora {

BuyShopItemControl::BuyShopItemControl(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                                       const std::wstring& description)
    : ItemPopup(picture, title, price_text, description, "root/font/default", "root/font/default", "root/button/buy") {
    buy_button().disable();
    buy_button().hide();
}

BuyShopItemControl::~BuyShopItemControl() = default;

void BuyShopItemControl::set_buy_callback(std::function<void()> callback) {
    buy_button().set_visible(true);
    buy_button().set_enabled(true);
    set_accept_callback(std::move(callback));
}

}  // namespace tovek::harvora
