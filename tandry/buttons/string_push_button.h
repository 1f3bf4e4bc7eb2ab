#pragma once
// The lighter text button: a one-line label drawn with a font into four prepared looks
// (normal, active, selected = the active look scaled, disabled) from fixed skin values. The
// control takes the size of its text. Every setter renders at once. The button switches the
// application cursor itself, and the layout editor may move it.
//
// StringButton (string_button.h) is the other text button: its look lives in properties that
// the layout editor changes live, over a back image, aligned and optionally rotated. This one
// reads its look once and is bound to no property.
//
//     StringPushButton ok(&dialog, "root/dialog/ok", "root/styles/dialog_button");
//     ok.set_on_click([this] { close(); });
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "tandry/buttons/basic_button.h"

namespace Lumo {
class Font;
class MemoryImage;
}

namespace tovek::tandry {

class StringPushButton : public BasicButton {
public:
    // Nothing shows until a font and a label are set.
    explicit StringPushButton(Control* parent);
    // Style from the skin path itself ("/font" is required: a missing one is reported and
    // thrown); the label is the skin path's text.
    StringPushButton(Control* parent, const std::string& skin_path);
    // Style from the style path; position and the label ("/@label") from the skin path.
    StringPushButton(Control* parent, const std::string& skin_path, const std::string& style_path);
    // As above, with the label taken from the label path's "/@label".
    StringPushButton(Control* parent, const std::string& skin_path, const std::string& style_path,
                     const std::string& label_path);
    ~StringPushButton() override;

    void set_font(Lumo::Font* font);
    void set_active_font(Lumo::Font* font);
    void set_disabled_font(Lumo::Font* font);
    void set_normal_color(const Lumo::Color& color);
    void set_active_color(const Lumo::Color& color);
    void set_disabled_color(const Lumo::Color& color);
    void set_select_scale(float scale);
    void set_label(const std::wstring& label);
    const std::wstring& label() const;
    // The look drawn now (null before a render).
    Lumo::MemoryImage* current_image() const;

    bool is_layout_editable() const override { return true; }
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

private:
    struct Impl;
    void load_skin(const std::string& skin_path);
    void load_style(const std::string& skin_path, const std::string& style_path);
    void render();

    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
