#include "game/controls/buy_shop_item_control.h"

#include <algorithm>

#include "framework/display/Font.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

bool is_popup_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::PositionEvent*>(&event) || dynamic_cast<const tandry::SelectPressEvent*>(&event) ||
           dynamic_cast<const tandry::KeyPressEvent*>(&event);
}

int pressed_key(const tandry::events::Event& event) {
    const auto* key = dynamic_cast<const tandry::KeyPressEvent*>(&event);
    return key ? key->key_code() : 0;
}

BuyShopItemControl::BuyShopItemControl(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                                       const std::wstring& description)
    : face_(picture, title, price_text, "root/font/default", "root/font/default"),
      buy_button_(make_popup_button(this, "root/button/buy")),
      cancel_button_(make_popup_button(this, "root/button/cancel")) {
    tandry::Skin& skin = popup_skin();
    const std::string text_rect = std::string(PopupItemFace::skin_root) + "item_desc_text";
    const math::Point2I text_at = skin.position(text_rect);
    const math::Dimensions2I text_box = skin.dimensions(text_rect);
    const int column = std::max({text_box.width, face_.title_width(), face_.price_width()});
    face_.set_anchor_x(text_at.x + column / 2);

    description_.set_position(text_at);
    description_.set_dimensions({column, text_box.height});
    description_.set_font(skin.font("root/font/default_text"));
    description_.set_text(description);
    description_.set_color(Lumo::Color(255, 255, 255, 255));
    description_.fit_to_text();

    lay_out_popup_buttons(*this, *buy_button_, *cancel_button_,
                          {text_at.x + column, text_at.y + description_.dimensions().height});
    buy_button_->disable();
    buy_button_->hide();
}

BuyShopItemControl::~BuyShopItemControl() = default;

void BuyShopItemControl::set_buy_callback(std::function<void()> callback) {
    buy_button_->set_visible(true);
    buy_button_->set_enabled(true);
    buy_button_->set_on_click(callback);
    buy_callback_ = std::move(callback);
}

void BuyShopItemControl::set_cancel_callback(std::function<void()> callback) {
    cancel_button_->set_on_click(callback);
    cancel_callback_ = std::move(callback);
}

tandry::EventFilterResult BuyShopItemControl::wants_event(const tandry::events::Event& event) {
    return is_popup_event(event);
}

tandry::EventResult BuyShopItemControl::on_event(const tandry::events::Event& event) {
    const int key = pressed_key(event);
    if (key == popup_escape_key && cancel_callback_)
        cancel_callback_();
    else if (key == popup_enter_key && buy_callback_ && buy_button_->is_enabled())
        buy_callback_();
    return true;
}

void BuyShopItemControl::on_draw(Lumo::Graphics& graphics) {
    face_.draw(graphics);
    description_.draw(graphics);
}

}  // namespace tovek::harvora
