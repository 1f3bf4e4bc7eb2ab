#pragma once
// What the shop's buy and sale popups show at their top: the item's picture in a box, and the
// title and the price centred on their anchors, all placed by the skin under
// "root/buy_shop_item_screen/". A picture larger than its box is squeezed to the box on that
// axis; a smaller one keeps its size. Both texts are yellow, baseline at anchor y + ascent.
//
//     PopupItemFace face(picture, L"Rose", L"Price: 20", "root/font/default", "root/font/default");
//     face.set_anchor_x(column_x + column_width / 2);
//     face.draw(graphics);
#include <memory>
#include <string>

#include "foundation/math_types.h"

namespace Lumo {
class Font;
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class Control;
class Skin;
class StringPushButton;
}  // namespace tovek::tandry

namespace tovek::harvora {

inline constexpr int popup_escape_key = 27;
inline constexpr int popup_enter_key = 13;

// The main skin; an Exception when there is none.
tandry::Skin& popup_skin();

// A popup's title or price line: yellow, centred on the anchor's x, its baseline at the
// anchor's y + the font's ascent; nothing without a font.
void draw_popup_text(Lumo::Graphics& graphics, Lumo::Font* font, const std::wstring& text, const math::Point2I& anchor);

// A popup button in the style "root/button/normal" ("/font", "/active_font" and the colours)
// labelled by the text of label_path + "/@label".
std::unique_ptr<tandry::StringPushButton> make_popup_button(tandry::Control* parent, const std::string& label_path);

class PopupItemFace {
public:
    static constexpr const char* skin_root = "root/buy_shop_item_screen/";

    PopupItemFace(Lumo::Image* picture, std::wstring title, std::wstring price, const std::string& title_font,
                  const std::string& price_font);

    // Both texts are centred on this x.
    void set_anchor_x(int x);
    void draw(Lumo::Graphics& graphics);

    int title_width() const;
    int price_width() const;
    Lumo::Font* price_font() const { return price_font_; }
    const math::Point2I& picture_position() const { return picture_position_; }
    const math::Dimensions2I& picture_box() const { return picture_box_; }
    const math::Point2I& title_anchor() const { return title_anchor_; }
    const math::Point2I& price_anchor() const { return price_anchor_; }
    const std::wstring& title() const { return title_; }
    const std::wstring& price() const { return price_; }
    // Where and how large the picture is drawn.
    math::Point2I drawn_picture_position() const;
    math::Dimensions2I drawn_picture_size() const;

private:
    Lumo::Image* picture_;
    math::Point2I picture_position_;
    math::Dimensions2I picture_box_;
    Lumo::Font* title_font_;
    std::wstring title_;
    math::Point2I title_anchor_;
    Lumo::Font* price_font_;
    std::wstring price_;
    math::Point2I price_anchor_;
};

// The two buttons of a popup side by side under its content: at a quarter and three quarters
// of the width, 10 pixels below `bottom`; the popup takes the width and the height below
// the taller button plus 20.
void lay_out_popup_buttons(tandry::Control& popup, tandry::Control& left, tandry::Control& right,
                           const math::Point2I& extent);

}  // namespace tovek::harvora
