/*
 * Shows a titled note with an OK button, laid out from the skin positions of the item popups. The
 * constructor fixes the whole layout, each part standing below the one before it. The OK button,
 * Enter and Escape all end in the same close callback.
 */
#include "game/controls/shop_note_control.h"

#include <algorithm>

#include "framework/display/Font.h"
#include "game/controls/item_popup.h"
#include "game/controls/popup_item_face.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

ShopNoteControl::ShopNoteControl(const std::wstring& title, const std::wstring& text)
    : title_(title), ok_button_(make_popup_button(this, "root/button/ok")) {
    // The places of the buy popups: the note is as wide as one, its title at the height of
    // theirs and its text where their price line starts.
    tandry::Skin& skin = popup_skin();
    const std::string root = PopupItemFace::skin_root;
    // Loaded before the width is worked out, because title_width gives 0 without a font.
    title_font_ = skin.font("root/font/default");
    const math::Point2I picture_at = skin.position(root + "image_rect");
    const math::Point2I text_column = skin.position(root + "item_desc_text");
    const int column_width = skin.dimensions(root + "item_desc_text").width;
    // With the picture at x 20 and a 200 wide column at x 150 the note is 330 wide; a title of 360
    // widens it to 360.
    const int width = std::max(text_column.x + column_width - picture_at.x, title_width());
    title_anchor_ = {width / 2, skin.position(root + "item_name_text").y};

    text_.set_position({0, skin.position(root + "item_price_text").y});
    text_.set_dimensions({width, 0});
    text_.set_font(skin.font("root/font/default_text"));
    text_.set_alignment(1);
    text_.set_color(Lumo::Color(255, 255, 255, 255));
    text_.set_text(text);
    text_.fit_to_text();
    // The fit is used for its height; the width is set again so that the text keeps the full width
    // of the note.
    text_.set_dimensions({width, text_.dimensions().height});

    const math::Dimensions2I button = ok_button_->dimensions();
    // Text at y 60 and 48 high puts the button at 118; a button 30 high then makes the note 158
    // high, with 10 pixels left below.
    const int button_y = text_.position().y + text_.dimensions().height + 10;
    ok_button_->set_position({(width - button.width) / 2, button_y});
    set_dimensions({width, button_y + button.height + 10});
}

ShopNoteControl::~ShopNoteControl() = default;

int ShopNoteControl::title_width() const { return title_font_ ? title_font_->MeasureString(title_) : 0; }

void ShopNoteControl::set_close_callback(std::function<void()> callback) {
    // The button takes a copy first; after the move below, callback can no longer be relied on.
    ok_button_->set_on_click(callback);
    close_callback_ = std::move(callback);
}

tandry::EventFilterResult ShopNoteControl::wants_event(const tandry::events::Event& event) {
    return is_popup_event(event);
}

tandry::EventResult ShopNoteControl::on_event(const tandry::events::Event& event) {
    const int key = pressed_key(event);
    if ((key == popup_escape_key || key == popup_enter_key) && close_callback_)
        close_callback_();
    // Taken whatever the key was, so an event that reaches the note goes no further.
    return true;
}

void ShopNoteControl::on_draw(Lumo::Graphics& graphics) {
    draw_popup_text(graphics, title_font_, title_, title_anchor_);
    text_.draw(graphics);
}

}  // namespace tovek::harvora
