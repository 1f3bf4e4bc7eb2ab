/*
 * Measures a label in the normal font, draws it into prepared pictures and shows the one for the
 * button's current state. The constructors with a skin path fill the shared Impl from the main
 * skin, either directly with one render afterwards or through the setters. Each setter stores its
 * value and calls render(), which does nothing until there is a normal font, so setters may be
 * called in any order. Without a main skin the defaults in Impl stay and nothing is rendered.
 */
#include "tandry/buttons/string_push_button.h"

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/DrawnLook.h"
#include "tandry/buttons/button_images.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

struct StringPushButton::Impl {
    RenderedLooks looks;
    float select_scale = 0.95f;
    std::wstring label;
};

StringPushButton::StringPushButton(Control* parent) : BasicButton(parent, ""), impl_(std::make_unique<Impl>()) {
    use_own_cursor();
}

StringPushButton::StringPushButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    use_own_cursor();
    // load_skin writes straight into Impl without rendering, hence the single render after it.
    load_skin(skin_path);
    render();
}

StringPushButton::StringPushButton(Control* parent, const std::string& skin_path, const std::string& style_path)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    use_own_cursor();
    load_style(skin_path, style_path);
}

StringPushButton::StringPushButton(Control* parent, const std::string& skin_path, const std::string& style_path,
                                   const std::string& label_path)
    : StringPushButton(parent, skin_path, style_path) {
    // The delegated constructor has already set the label from the skin path; this one replaces it
    // and renders again. Without a skin there is no text to fetch.
    if (Skin* main_skin = skin())
        set_label(main_skin->text(label_path + "/@label"));
}

// Defined here, where Impl is complete, as the unique_ptr needs the whole type to delete it.
StringPushButton::~StringPushButton() = default;

void StringPushButton::load_skin(const std::string& skin_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    // Only the normal font is required; the other two are looked up with find_font, because a
    // style may do without them.
    impl_->looks.fonts[RenderedLooks::normal_look] = main_skin->font(skin_path + "/font");
    impl_->looks.fonts[RenderedLooks::active_look] = main_skin->find_font(skin_path + "/active_font");
    impl_->looks.fonts[RenderedLooks::disabled_look] = main_skin->find_font(skin_path + "/disabled_font");
    impl_->looks.colors[RenderedLooks::normal_look] = main_skin->color(skin_path + "/normal");
    impl_->looks.colors[RenderedLooks::active_look] = main_skin->color(skin_path + "/active");
    impl_->looks.colors[RenderedLooks::disabled_look] = main_skin->color(skin_path + "/disabled");
    // Without the key the default scale of 0.95 stays.
    if (main_skin->key_exist(skin_path, "on_select_scale"))
        impl_->select_scale = main_skin->get_float(skin_path, "on_select_scale");
    // The label is the text at the skin path itself, whereas load_style reads it from "/@label"
    // below that path.
    impl_->label = main_skin->text(skin_path);
}

// Each setter renders: the last render, with every value in place, is the one that holds.
void StringPushButton::load_style(const std::string& skin_path, const std::string& style_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    // Position and label belong to the one button and come from the skin path; the values between
    // them come from the style path, which several buttons can share.
    set_position(main_skin->position(skin_path));
    set_font(main_skin->font(style_path + "/font"));
    set_active_font(main_skin->find_font(style_path + "/active_font"));
    set_disabled_font(main_skin->find_font(style_path + "/disabled_font"));
    set_normal_color(main_skin->color(style_path + "/normal"));
    set_active_color(main_skin->color(style_path + "/active"));
    set_disabled_color(main_skin->color(style_path + "/disabled"));
    if (main_skin->key_exist(style_path, "on_select_scale"))
        set_select_scale(main_skin->get_float(style_path, "on_select_scale"));
    set_label(main_skin->text(skin_path + "/@label"));
}

// With a null font render() returns early, so the size and the pictures stay as they were.
void StringPushButton::set_font(Lumo::Font* font) {
    impl_->looks.fonts[RenderedLooks::normal_look] = font;
    render();
}
void StringPushButton::set_active_font(Lumo::Font* font) {
    impl_->looks.fonts[RenderedLooks::active_look] = font;
    render();
}
void StringPushButton::set_disabled_font(Lumo::Font* font) {
    impl_->looks.fonts[RenderedLooks::disabled_look] = font;
    render();
}
void StringPushButton::set_normal_color(const Lumo::Color& color) {
    impl_->looks.colors[RenderedLooks::normal_look] = color;
    render();
}
void StringPushButton::set_active_color(const Lumo::Color& color) {
    impl_->looks.colors[RenderedLooks::active_look] = color;
    render();
}
void StringPushButton::set_disabled_color(const Lumo::Color& color) {
    impl_->looks.colors[RenderedLooks::disabled_look] = color;
    render();
}
void StringPushButton::set_select_scale(float scale) {
    impl_->select_scale = scale;
    render();
}
void StringPushButton::set_label(const std::wstring& label) {
    impl_->label = label;
    render();
}

const std::wstring& StringPushButton::label() const { return impl_->label; }

Lumo::MemoryImage* StringPushButton::current_image() const { return impl_->looks.push_looks().of(look()); }

// Redraws the pictures from the values in Impl, then resizes the button to the text. All setters
// end here, so it must cope with values that are only partly set.
void StringPushButton::render() {
    Impl& d = *impl_;
    Lumo::Font* font = d.looks.fonts[RenderedLooks::normal_look];
    if (!font)
        return;
    const int width = font->MeasureString(d.label);
    const int height = font->GetHeight();
    // Text is placed by its baseline; putting that one ascent down makes the top of the letters'
    // line fall at 0.
    const int baseline = font->GetAscent();
    // Every look has the normal font's size and baseline: a larger font is cut at the edges.
    d.looks.render(width, height, d.select_scale,
                   [&](Lumo::Graphics& graphics, Lumo::Font& look_font, const Lumo::Color& color) {
                       look_font.DrawString(&graphics, 0, baseline, d.label, color, Lumo::Rect(0, 0, width, height));
                   });
    set_dimensions({width, height});
    // New pictures start from the normal look.
    set_look(Look::normal);
    // The size may be unchanged while the pictures are new, so a repaint is asked for explicitly.
    invalidate();
}

// Only picks a finished picture: the setters have rendered already, so there is no stale state to
// check.
void StringPushButton::on_draw(Lumo::Graphics& graphics) {
    if (Lumo::MemoryImage* image = impl_->looks.shown(is_enabled(), look()))
        graphics.DrawImage(image, 0, 0);
}

// The parameter hides the method of the same name, hence this->look().
bool StringPushButton::describe_look(Lumo::DrawnLook& look) const {
    look.Add(impl_->looks.renders).Add(impl_->looks.shown(is_enabled(), this->look()));
    return true;
}

}  // namespace tovek::tandry
