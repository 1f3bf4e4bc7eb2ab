#include "game/controls/item_popup.h"

#include <algorithm>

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

ItemPopup::ItemPopup(Lumo::Image* picture, const std::wstring& title, const std::wstring& price_text,
                     const std::wstring& description, const std::string& title_font, const std::string& price_font,
                     const std::string& accept_label_path)
    : face_(picture, title, price_text, title_font, price_font),
      accept_button_(make_popup_button(this, accept_label_path)),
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

    // A picture taller than the texts keeps the buttons below it.
    const int texts_bottom = text_at.y + description_.dimensions().height;
    const int picture_bottom = face_.drawn_picture_position().y + face_.drawn_picture_size().height;
    lay_out_popup_buttons(*this, *accept_button_, *cancel_button_,
                          {text_at.x + column, std::max(texts_bottom, picture_bottom)});
}

ItemPopup::~ItemPopup() = default;

void ItemPopup::set_accept_callback(std::function<void()> callback) {
    accept_button_->set_on_click(callback);
    accept_callback_ = std::move(callback);
}

void ItemPopup::set_cancel_callback(std::function<void()> callback) {
    cancel_button_->set_on_click(callback);
    cancel_callback_ = std::move(callback);
}

tandry::EventFilterResult ItemPopup::wants_event(const tandry::events::Event& event) { return is_popup_event(event); }

tandry::EventResult ItemPopup::on_event(const tandry::events::Event& event) {
    const int key = pressed_key(event);
    if (key == popup_escape_key && cancel_callback_)
        cancel_callback_();
    else if (key == popup_enter_key && accept_callback_ && accept_button_->is_enabled())
        accept_callback_();
    return true;
}

void ItemPopup::on_draw(Lumo::Graphics& graphics) {
    face_.draw(graphics);
    description_.draw(graphics);
}

}  // namespace tovek::harvora
