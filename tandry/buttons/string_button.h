#pragma once
// The text button of the game's screens, bound to properties (StringPushButton, in
// string_push_button.h, is the lighter one read once from fixed skin values, without back
// image, alignment or rotation): a BasicButton whose label (a TextSpot) is rendered
// in advance into four looks (normal, active, selected = the active look scaled, disabled),
// drawn over an optional back image and optionally rotated. Its look lives in properties:
// the button's own group (the skin path, language manager) holds "back_offset", "align",
// "back_image", "angle" and "button_style", the name of a style group shared by many buttons
// that holds "sound_path", "normal_font", "active_font", "disabled_font", "normal_color",
// "active_color", "disabled_color" and "on_select_scale". Every property is live: a change
// re-renders at the next use.
//
//     StringButton play(&menu, "root/menu/play", "root/styles/menu_button", nullptr);
//     play.set_on_click([this] { start_game(); });
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "tandry/buttons/basic_button.h"
#include "tandry/properties/visual_holders_manager.h"

namespace Lumo {
class Font;
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {

class RectanglePropertyHolder;
class StringButton;
class TextSpot;

// Resolves the style's font names for a button.
class StringButtonFontLoader {
public:
    explicit StringButtonFontLoader(StringButton* button) : button_(button) {}
    virtual ~StringButtonFontLoader() = default;
    virtual void load_normal_font(const std::string& name) = 0;
    virtual void load_active_font(const std::string& name) = 0;
    virtual void load_disabled_font(const std::string& name) = 0;

protected:
    StringButton* button_;
};

class StringButton : public BasicButton {
public:
    // Without a style path the group's "button_style" names the style; a stored
    // "button_style" wins over the style path. Without a loader fonts are the main skin's font
    // resources of the names.
    StringButton(Control* parent, const std::string& skin_path, const std::string& style_path,
                 std::shared_ptr<StringButtonFontLoader> loader);
    // The style path is the skin's "button_style" of the skin path; the label is the text at
    // the label path (when given), which the layout editor can edit in place.
    StringButton(Control* parent, const std::string& skin_path, const std::string& label_path);
    ~StringButton() override;

    // Renders at once.
    void set_label(const std::wstring& label);
    const std::wstring& label() const;
    void refresh();
    // The next use re-renders.
    void set_normal_font(Lumo::Font* font);
    void set_active_font(Lumo::Font* font);
    void set_disabled_font(Lumo::Font* font);
    void set_back_image(Lumo::Image* image);
    // Ends an in-place edit of the old path first.
    void set_label_path(const std::string& path);
    void reload_label();
    const std::string& label_path() const;
    int edit_cursor() const;
    void set_edit_cursor(int cursor);
    bool is_editing() const;
    void set_editing(bool editing);
    // Renders stop writing the button's "dimensions" property.
    void disable_dimensions_property();

    // The layout editor's rectangle of the button (its own property group).
    RectanglePropertyHolder& holder();
    TextSpot& label_spot();
    // The look drawn now (null before a render or without a font).
    Lumo::MemoryImage* current_image() const;

    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

protected:
    // A label or style changed since the last render renders before the look changes.
    void refresh_looks() override;

private:
    struct Impl;
    class Holder;
    void load_style(const std::string& skin_path, const std::string& style_path,
                    std::shared_ptr<StringButtonFontLoader> loader);
    void render_state_images();
    void render_if_stale();
    void end_edit();

    std::unique_ptr<Impl> impl_;
};

// The layout editor's in-place editing of a button's label: while the editor has the button
// selected, "_" marks the edit position in the skin text at the label path, typed characters
// go before it and Backspace, Left, Right and Enter edit around it. Every change is written
// back to the skin text and the label reloaded. Characters below 32 are never inserted.
// Keys are left alone while Shift is held (the editor's arrows then move the selection).
// StringButton attaches one to its holder while the layout editor is on.
class StringButtonPropEventListener : public TandryVisualHoldersEventListener {
public:
    explicit StringButtonPropEventListener(StringButton* button) : button_(button) {}

    void on_key_down(RectanglePropertyHolderBase* holder, int key_code) override;
    void on_char(RectanglePropertyHolderBase* holder, wchar_t character) override;
    void on_holder_selected(RectanglePropertyHolderBase* holder) override;
    void on_holder_deselected(RectanglePropertyHolderBase* holder) override;

private:
    StringButton* button_;
};

}  // namespace tovek::tandry
