#include "game/controls/sell_shop_vegetation.h"

#include <algorithm>

#include "framework/display/Font.h"
#include "game/controls/buy_shop_item_control.h"
#include "tandry/buttons/string_push_button.h"

namespace tovek::harvora {

SellShopVegetation::SellShopVegetation(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text)
    : face_(picture, title, price_text, "root/shop_large/font", "root/shop_medium/font"),
      sell_button_(make_popup_button(this, "root/button/sell")),
      cancel_button_(make_popup_button(this, "root/button/cancel")) {
    const int start = face_.picture_position().x + face_.picture_box().width + 20;
    const int right = std::max(start + face_.title_width(), start + face_.price_width());
    face_.set_anchor_x(start + (right - start) / 2);
    lay_out_popup_buttons(*this, *sell_button_, *cancel_button_,
                          {right, face_.price_anchor().y + face_.price_font()->GetHeight()});
}

SellShopVegetation::~SellShopVegetation() = default;

void SellShopVegetation::set_sell_callback(std::function<void()> callback) {
    sell_button_->set_on_click(callback);
    sell_callback_ = std::move(callback);
}

void SellShopVegetation::set_cancel_callback(std::function<void()> callback) {
    cancel_button_->set_on_click(callback);
    cancel_callback_ = std::move(callback);
}

tandry::EventFilterResult SellShopVegetation::wants_event(const tandry::events::Event& event) {
    return is_popup_event(event);
}

tandry::EventResult SellShopVegetation::on_event(const tandry::events::Event& event) {
    const int key = pressed_key(event);
    if (key == popup_escape_key && cancel_callback_)
        cancel_callback_();
    else if (key == popup_enter_key && sell_callback_ && sell_button_->is_enabled())
        sell_callback_();
    return true;
}

void SellShopVegetation::on_draw(Lumo::Graphics& graphics) { face_.draw(graphics); }

}  // namespace tovek::harvora
