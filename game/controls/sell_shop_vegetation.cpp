#include "game/controls/sell_shop_vegetation.h"

namespace tovek::harvora {

SellShopVegetation::SellShopVegetation(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                                       const std::wstring& description)
    : ItemPopup(picture, title, price_text, description, "root/shop_large/font", "root/shop_medium/font",
                "root/button/sell") {}

SellShopVegetation::~SellShopVegetation() = default;

}  // namespace tovek::harvora
