#pragma once
// A skinned one-line text field: the framework's edit widget placed, coloured and given its
// font from the main skin, added to a widget container, with callbacks for Enter and for text
// changes (told once per update in which the text differs from the last one seen).
//
// Skin under path P: position and dimensions of P, P/font (cloned), the image whose id is P
// itself (a background; with it the fill and outline stay transparent), and the "color" of
// P/background, P/border, P/text, P/hilite, P/hilite_text.
//
//     EditBox name(root.widget(), "root/new_user/edit");
//     name.set_max_pixels(180);
//     name.set_on_enter([this](const std::wstring& text) { create_user(text); });
#include <functional>
#include <memory>
#include <string>

#include "framework/widgets/EditWidget.h"

namespace tovek::tandry {

class EditBox : public Lumo::EditWidget {
public:
    EditBox(Lumo::WidgetContainer* parent, const std::string& skin_path);
    // No skin: added to the parent at once.
    explicit EditBox(Lumo::WidgetContainer* parent);
    // Leaves the parent.
    ~EditBox() override;

    const std::wstring& edited_text() const { return text; }
    void set_text(const std::wstring& value);
    // A clone of the font (null: none, the widget's default font is made at its first draw).
    void set_font(Lumo::Font* new_font);
    void set_max_chars(int count);
    void set_max_pixels(int pixels);
    void set_on_enter(std::function<void(const std::wstring&)> callback);
    void set_on_change(std::function<void()> callback);
    void on_enter(const std::wstring& entered);
    void set_background_image(Lumo::Image* image);
    void set_background_color(const Lumo::Color& color);
    void set_border_color(const Lumo::Color& color);
    void set_text_color(const Lumo::Color& color);
    void set_hilite_color(const Lumo::Color& color);
    void set_hilite_text_color(const Lumo::Color& color);
    // Keyboard focus through the widget manager; the box must be in the tree.
    void focus();
    const std::string& skin_path() const;

    virtual bool accept_key(int key_code);
    virtual bool accept_char(wchar_t character);
    virtual bool accept_text(const std::wstring& value);

    void Update() override;
    void Draw(Lumo::Graphics* graphics) override;
    bool DescribeLook(Lumo::DrawnLook& look) const override;

    struct Impl;

private:
    void load_skin();
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
