#include "game/shop/shop_prices.h"

#include <map>

#include "game/base/game_utils.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

std::wstring price_number(int price, PriceDigits digits) {
    if (digits == PriceDigits::plain)
        return std::to_wstring(price);
    // A skin without the delimiter text writes plain digits, not the first letter of the path
    // that a missing text stands for.
    const char* const delimiter = "root/delimiter/@text";
    const tandry::Skin* skin = tandry::skin();
    const bool known = skin && skin->text_exist(delimiter);
    return format_number(price, known ? skin->text(delimiter) : std::wstring());
}

std::wstring price_text(const std::string& skin_path, int price, PriceDigits digits) {
    const tandry::Skin* skin = tandry::skin();
    if (!skin)
        return price_number(price, digits);
    return skin->text_substituted(skin_path, {{L"%price%", price_number(price, digits)}});
}

}  // namespace tovek::harvora
