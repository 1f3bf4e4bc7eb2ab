#pragma once
// A static control showing a TextSpot that fills it. Made from a skin path it takes its text,
// font ("/font": its "id" names a font resource, else the path itself does), colour and size
// from the main skin; while static texts are editable (set_static_text_editable) the font and
// colour are instead the live "font" and "color" properties of the skin path's group, and the
// owner sets the text. It can type its text out: a few characters per step, the next step's
// characters fading in.
//
//     StaticText hint(&hud, "root/hud/hint");
//     hint.set_typing(3, 0.1f);
//     ... each update: hint.update_typing(seconds);
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "tandry/controls/static_controls.h"

namespace Lumo {
class Font;
}

namespace tovek::tandry {

class TextSpot;

class StaticText : public BasicStatic {
public:
    StaticText();
    explicit StaticText(Control* parent);
    explicit StaticText(const std::string& skin_path);
    StaticText(Control* parent, const std::string& skin_path);
    ~StaticText() override;

    // Also restarts the typing.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(Lumo::Font* font);
    // The main skin's font resource of that name; none when the skin has no such font.
    void set_font_name(const std::string& name);
    void set_color(const Lumo::Color& color);
    TextSpot& spot();
    // The text wraps at the control's width and the control takes the text's size.
    void fit_to_text();

    // A step time of 0 or less turns typing off.
    void set_typing(int characters_per_step, float step_time);
    void restart_typing();
    // The owner calls it once per update while typing.
    void update_typing(float seconds);
    // Every character of the text has been revealed.
    bool typing_finished() const;
    bool is_typing() const;

    void on_draw(Lumo::Graphics& graphics) override;
    void on_dimensions_changing(math::Dimensions2I& dimensions) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
