/*
 * Sets the texts of a sale popup in a column right of the picture box, as wide as the longer text.
 */
#include "game/controls/sell_shop_vegetation.h"

#include <algorithm>

#include "framework/display/Font.h"

namespace tovek::harvora {

// With the box ending at 110, the column starts at 130; texts of 60 and 90 pixels give right 220
// and anchor 175.
SellShopVegetation::SellShopVegetation(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text)
    : ItemPopup(picture, title, price_text, "root/shop_large/font", "root/shop_medium/font", "root/button/sell") {
    const int start = face().picture_position().x + face().picture_box().width + 20;
    const int right = std::max(start + face().title_width(), start + face().price_width());
    mutable_face().set_anchor_x(start + (right - start) / 2);
    place_buttons({right, face().price_anchor().y + face().price_font()->GetHeight()});
}

SellShopVegetation::~SellShopVegetation() = default;

}  // namespace tovek::harvora
