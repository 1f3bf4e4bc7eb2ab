/*
 * Adds a description to an item popup, sets it in one column with the title and price, and keeps
 * the buy button hidden and disabled until a buy callback is set.
 */
#include "game/controls/buy_shop_item_control.h"

#include <algorithm>

#include "tandry/buttons/string_push_button.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

BuyShopItemControl::BuyShopItemControl(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                                       const std::wstring& description)
    : ItemPopup(picture, title, price_text, "root/font/default", "root/font/default", "root/button/buy") {
    tandry::Skin& skin = popup_skin();
    const std::string text_rect = std::string(PopupItemFace::skin_root) + "item_desc_text";
    const math::Point2I text_at = skin.position(text_rect);
    const math::Dimensions2I text_box = skin.dimensions(text_rect);
    // With widths 200, 240 and 90 the column is 240 wide, and a description box at x 100 puts the
    // anchor at 220, the column's middle.
    const int column = std::max({text_box.width, face().title_width(), face().price_width()});
    mutable_face().set_anchor_x(text_at.x + column / 2);

    description_.set_position(text_at);
    description_.set_dimensions({column, text_box.height});
    description_.set_font(skin.font("root/font/default_text"));
    description_.set_text(description);
    description_.set_color(Lumo::Color(255, 255, 255, 255));
    description_.fit_to_text();

    // Has to follow fit_to_text(): the buttons are placed from the description's fitted height,
    // not from the height of the skin's box.
    place_buttons({text_at.x + column, text_at.y + description_.dimensions().height});
    buy_button().disable();
    buy_button().hide();
}

BuyShopItemControl::~BuyShopItemControl() = default;

void BuyShopItemControl::set_buy_callback(std::function<void()> callback) {
    buy_button().set_visible(true);
    buy_button().set_enabled(true);
    set_accept_callback(std::move(callback));
}

void BuyShopItemControl::on_draw(Lumo::Graphics& graphics) {
    ItemPopup::on_draw(graphics);
    description_.draw(graphics);
}

}  // namespace tovek::harvora
