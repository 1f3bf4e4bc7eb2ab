/*
 * Turns events into the two answers of a shop popup. A button click and its key run copies of the
 * same callback, and presses that match neither key are still taken.
 */
#include "game/controls/item_popup.h"

#include "tandry/buttons/string_push_button.h"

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
                     const std::string& title_font, const std::string& price_font, const std::string& accept_label_path)
    : face_(picture, title, price_text, title_font, price_font),
      accept_button_(make_popup_button(this, accept_label_path)),
      cancel_button_(make_popup_button(this, "root/button/cancel")) {}

ItemPopup::~ItemPopup() = default;

void ItemPopup::place_buttons(const math::Point2I& extent) {
    lay_out_popup_buttons(*this, *accept_button_, *cancel_button_, extent);
}

void ItemPopup::set_accept_callback(std::function<void()> callback) {
    // The button gets its copy before the move below; the other way round it would receive an
    // emptied callback.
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
    // The keys run the callbacks directly, not through the buttons, so the accepting button's
    // enabled state has to be checked here. A key without a callback does nothing.
    if (key == popup_escape_key && cancel_callback_)
        cancel_callback_();
    else if (key == popup_enter_key && accept_callback_ && accept_button_->is_enabled())
        accept_callback_();
    // The answer is the same whether or not a callback ran.
    return true;
}

void ItemPopup::on_draw(Lumo::Graphics& graphics) { face_.draw(graphics); }

}  // namespace tovek::harvora
