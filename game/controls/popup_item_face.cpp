/*
 * Supplies the pieces shared by the shop's popups: text lines, skinned buttons, the picture with
 * its two texts, and the placing of a button pair. The face reads its boxes, anchors and fonts
 * from the main skin once, when constructed, so a later skin change does not reach it. A popup
 * then sets the text column, measures the texts to find its own extent, and lays out its buttons
 * below that.
 */
#include "game/controls/popup_item_face.h"

#include <algorithm>

#include "foundation/exception.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const popup_button_style = "root/button/normal";
const Lumo::Color popup_text_colour(255, 255, 0, 255);

}  // namespace

// The text starts half its measured width left of the anchor: a 61 pixel line at anchor x 200
// starts at 170, as the half is cut to 30.
void draw_popup_text(Lumo::Graphics& graphics, Lumo::Font* font, const std::wstring& text, const math::Point2I& anchor) {
    if (!font || text.empty())
        return;
    const Lumo::Rect no_clip;
    font->DrawString(&graphics, anchor.x - font->MeasureString(text) / 2, anchor.y + font->GetAscent(), text,
                     popup_text_colour, no_clip);
}

tandry::Skin& popup_skin() {
    tandry::Skin* skin = tandry::skin();
    if (!skin)
        throw Exception("The shop's popups need the main skin, and there is none.");
    return *skin;
}

std::unique_ptr<tandry::StringPushButton> make_popup_button(tandry::Control* parent, const std::string& label_path) {
    tandry::Skin& skin = popup_skin();
    auto button = std::make_unique<tandry::StringPushButton>(parent);
    const std::string style = popup_button_style;
    button->set_font(skin.font(style + "/font"));
    button->set_active_font(skin.find_font(style + "/active_font"));
    button->set_disabled_font(skin.find_font(style + "/disabled_font"));
    button->set_normal_color(skin.color(style + "/normal"));
    button->set_active_color(skin.color(style + "/active"));
    button->set_disabled_color(skin.color(style + "/disabled"));
    button->set_label(skin.text(label_path + "/@label"));
    return button;
}

// The picture is kept as a bare pointer, so it has to outlive the face; null is allowed and draws
// no picture.
PopupItemFace::PopupItemFace(Lumo::Image* picture, std::wstring title, std::wstring price,
                             const std::string& title_font, const std::string& price_font)
    : picture_(picture), title_(std::move(title)), price_(std::move(price)) {
    tandry::Skin& skin = popup_skin();
    const std::string root = skin_root;
    picture_position_ = skin.position(root + "image_rect");
    picture_box_ = skin.dimensions(root + "image_rect");
    title_font_ = skin.font(title_font);
    title_anchor_ = skin.position(root + "item_name_text");
    price_font_ = skin.font(price_font);
    price_anchor_ = skin.position(root + "item_price_text");
}

void PopupItemFace::set_anchor_x(int x) {
    title_anchor_.x = x;
    price_anchor_.x = x;
}

// Measuring uses the font without a check, while drawing skips a null one.
int PopupItemFace::title_width() const { return title_font_->MeasureString(title_); }
int PopupItemFace::price_width() const { return price_font_->MeasureString(price_); }

// Each axis is limited by itself, so proportions can change: a 150 by 60 picture in a 100 by 80
// box is drawn 100 by 60, and the position below then moves it 10 pixels down to centre it.
math::Dimensions2I PopupItemFace::drawn_picture_size() const {
    if (!picture_)
        return {0, 0};
    return {std::min(picture_->GetWidth(), picture_box_.width), std::min(picture_->GetHeight(), picture_box_.height)};
}

math::Point2I PopupItemFace::drawn_picture_position() const {
    const math::Dimensions2I size = drawn_picture_size();
    return {picture_position_.x + (picture_box_.width - size.width) / 2,
            picture_position_.y + (picture_box_.height - size.height) / 2};
}

void PopupItemFace::draw(Lumo::Graphics& graphics) {
    if (picture_) {
        const math::Point2I at = drawn_picture_position();
        const math::Dimensions2I size = drawn_picture_size();
        graphics.DrawImageStretched(picture_, at.x, at.y, size.width, size.height);
    }
    draw_popup_text(graphics, title_font_, title_, title_anchor_);
    draw_popup_text(graphics, price_font_, price_, price_anchor_);
}

// Here extent.x is the popup's width and extent.y the bottom of its content. With extent (300,
// 200) and buttons 80 by 30, the left one goes to (35, 210), the right one to (185, 210), and the
// popup becomes 300 by 250, leaving 10 pixels under the buttons.
void lay_out_popup_buttons(tandry::Control& popup, tandry::Control& left, tandry::Control& right,
                           const math::Point2I& extent) {
    const math::Dimensions2I left_size = left.dimensions();
    const math::Dimensions2I right_size = right.dimensions();
    left.set_position({extent.x / 4 - left_size.width / 2, extent.y + 10});
    right.set_position({(extent.x / 4) * 3 - right_size.width / 2, extent.y + 10});
    popup.set_dimensions({extent.x, extent.y + std::max(left_size.height, right_size.height) + 20});
}

}  // namespace tovek::harvora
