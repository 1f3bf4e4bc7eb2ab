#pragma once
// The game screens' own tutorial balloons ("root/tutorial/baloon" frames around a text):
//   make_hint_balloon     the text in the look of the language group "root/tutorial"
//                         ("text_dim", "text_font", "text_color")
//   make_pointer_balloon  a one-line text (letting the mouse through unless asked not to),
//                         whose font ("font", a font of the game's "common" group) and colour
//                         ("color", followed live) come from a group of the caller's screen
// The caller places the balloon (place_tooltip) and adds it to its screen's root control.
//
//     auto balloon = make_hint_balloon(skin()->text("root/tutorial/@first_town"));
//     place_tooltip(*balloon, x, y, 20);
//     control()->add_child(balloon.get());
#include <memory>
#include <string>

namespace tovek::tandry {
class Control;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

struct BalloonFlips {
    bool horizontal = false;
    bool vertical = false;
};

// Whether a pointer balloon and its text let the mouse through or take it like any control.
enum class MouseThrough { yes, no };

std::shared_ptr<tandry::Tooltip> make_hint_balloon(const std::wstring& text, BalloonFlips flips = {});
std::shared_ptr<tandry::Tooltip> make_pointer_balloon(const std::wstring& text, const std::string& style_group,
                                                      BalloonFlips flips = {},
                                                      MouseThrough through = MouseThrough::yes);

// Takes the control and its children out of the mouse hit test.
void let_mouse_through(tandry::Control& control);

}  // namespace tovek::harvora
