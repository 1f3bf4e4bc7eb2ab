#pragma once
// The shop's prices and price texts. A price is the integer part of (base × factor + 0.5) in
// double precision, with the character's skill factor "buy_goods" for buying and
// "sell_goods" for selling (skill_prices.h); a price text is a skin text whose "%price%" is
// filled with the number, with the skin's delimiter ("root/delimiter/@text") before every
// group of three digits, or as plain digits.
//
//     int cost = purchase_price(game, storage.next_box_price());
//     group->set_price_text(price_text("root/shop_screen_zeda/price/@text", cost));
#include <string>

#include "game/world/skill_prices.h"

namespace tovek::harvora {

enum class PriceDigits { delimited, plain };

// The number as the shop writes it.
std::wstring price_number(int price, PriceDigits digits = PriceDigits::delimited);
// The main skin's text at the path with "%price%" filled.
std::wstring price_text(const std::string& skin_path, int price, PriceDigits digits = PriceDigits::delimited);

}  // namespace tovek::harvora
