/*
 * Draws a text button from images made ahead of time: the label is rendered once per look (normal,
 * active, disabled), and the selected look is a scaled copy of the active one. Constructors and
 * setters store their values in the shared Impl and then call render(), which rebuilds all the
 * images and goes back to the normal look. After that the button events only switch which image is
 * current, and on_draw paints it. Nothing can be rendered until a font is set, so values given
 * earlier are just kept.
 */
#include "tandry/string_push_button.h"

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/button_images.h"
#include "tandry/skin.h"

namespace tovek::tandry {

struct StringPushButton::Impl {
    std::unique_ptr<Lumo::MemoryImage> normal;
    std::unique_ptr<Lumo::MemoryImage> active;
    std::unique_ptr<Lumo::MemoryImage> selected;
    std::unique_ptr<Lumo::MemoryImage> disabled;
    // Not owned: points at one of the images above, or is null before the first render. Replacing
    // those images leaves it stale, so render() has to set it again.
    Lumo::MemoryImage* current = nullptr;
    Lumo::Font* font = nullptr;
    Lumo::Font* active_font = nullptr;
    Lumo::Font* disabled_font = nullptr;
    Lumo::Color normal_color;
    Lumo::Color active_color;
    Lumo::Color disabled_color;
    // Stays in force when the skin has no "on_select_scale" key.
    float select_scale = 0.95f;
    std::wstring label;

    // Built afresh from the owned images on each call, so it can't keep pointers from before a
    // render. The disabled image is left out because on_draw chooses it by itself.
    PushButtonLooks<Lumo::MemoryImage> looks() const { return {normal.get(), active.get(), selected.get()}; }
};

// Has no font yet, so the button has no images and draws nothing until set_font() gets one.
StringPushButton::StringPushButton(Control* parent) : BasicButton(parent, ""), impl_(std::make_unique<Impl>()) {
    use_own_cursor();
}

StringPushButton::StringPushButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    use_own_cursor();
    // load_skin() writes the fields directly instead of going through the setters, so the single
    // render() after it is needed and is enough.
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
    // The delegated constructor has already set a label from the skin; this one replaces it and
    // renders again.
    if (Skin* main_skin = skin())
        set_label(main_skin->text(label_path + "/@label"));
}

StringPushButton::~StringPushButton() = default;

void StringPushButton::load_skin(const std::string& skin_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    impl_->font = main_skin->font(skin_path + "/font");
    // These two fonts are optional: when one is null, render() uses the normal font for that look.
    impl_->active_font = main_skin->find_font(skin_path + "/active_font");
    impl_->disabled_font = main_skin->find_font(skin_path + "/disabled_font");
    impl_->normal_color = main_skin->color(skin_path + "/normal");
    impl_->active_color = main_skin->color(skin_path + "/active");
    impl_->disabled_color = main_skin->color(skin_path + "/disabled");
    if (main_skin->key_exist(skin_path, "on_select_scale"))
        impl_->select_scale = main_skin->get_float(skin_path, "on_select_scale");
    // The label is the text of the skin entry itself, while load_style() takes it from the
    // "/@label" below the entry.
    impl_->label = main_skin->text(skin_path);
}

// Each setter renders: the last render, with every value in place, is the one that holds.
void StringPushButton::load_style(const std::string& skin_path, const std::string& style_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    // Position and label come from skin_path, fonts, colours and scale from style_path, so several
    // buttons can share one style.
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

void StringPushButton::set_font(Lumo::Font* font) {
    impl_->font = font;
    render();
}
void StringPushButton::set_active_font(Lumo::Font* font) {
    impl_->active_font = font;
    render();
}
void StringPushButton::set_disabled_font(Lumo::Font* font) {
    impl_->disabled_font = font;
    render();
}
void StringPushButton::set_normal_color(const Lumo::Color& color) {
    impl_->normal_color = color;
    render();
}
void StringPushButton::set_active_color(const Lumo::Color& color) {
    impl_->active_color = color;
    render();
}
void StringPushButton::set_disabled_color(const Lumo::Color& color) {
    impl_->disabled_color = color;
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

Lumo::MemoryImage* StringPushButton::current_image() const { return impl_->current; }

// Rebuilds every look from the stored values. With a label measured at 120 and a font height of
// 24, each drawn look is a 120 by 24 image and the button takes that size too.
void StringPushButton::render() {
    Lumo::Font* font = impl_->font;
    // Without a font the images, the size and the current look stay as they were.
    if (!font)
        return;
    const int width = font->MeasureString(impl_->label);
    const int height = font->GetHeight();
    const int baseline = font->GetAscent();
    // Every look has the normal font's size and baseline: a larger font is cut at the edges.
    auto draw_look = [&](Lumo::Font* look_font, const Lumo::Color& color) {
        auto image = blank_image(width, height);
        // The image may be null; that look then stays empty, and on_draw skips a null image.
        if (image) {
            Lumo::Graphics graphics(image.get());
            (look_font ? look_font : font)
                ->DrawString(&graphics, 0, baseline, impl_->label, color, Lumo::Rect(0, 0, width, height));
        }
        return image;
    };
    impl_->normal = draw_look(font, impl_->normal_color);
    impl_->active = draw_look(impl_->active_font, impl_->active_color);
    impl_->disabled = draw_look(impl_->disabled_font, impl_->disabled_color);
    // Has to come after the active image is replaced, since it is made from it; without an active
    // image there is no selected one.
    impl_->selected = impl_->active ? scaled_about_centre(*impl_->active, impl_->select_scale) : nullptr;
    set_dimensions({width, height});
    // The assignments above freed the image that current pointed at, so it must be set again
    // before the next draw. A button that was showing another look returns to normal here.
    show(impl_->normal.get());
}

void StringPushButton::show(Lumo::MemoryImage* image) {
    impl_->current = image;
    invalidate();
}

void StringPushButton::on_draw(Lumo::Graphics& graphics) {
    // The disabled image wins over current without changing it, so an enabled button goes on with
    // the look its last event chose. Without a disabled image, current is drawn for a disabled
    // button as well.
    Lumo::MemoryImage* image = !is_enabled() && impl_->disabled ? impl_->disabled.get() : impl_->current;
    if (image)
        graphics.DrawImage(image, 0, 0);
}

// In the four handlers the base class goes first, so its own handling is done before the next look
// is chosen; some choices are also given the button itself.
void StringPushButton::on_selected() {
    BasicButton::on_selected();
    show(impl_->looks().after_selected());
}

void StringPushButton::on_deselected() {
    BasicButton::on_deselected();
    show(impl_->looks().after_deselected(*this));
}

void StringPushButton::on_activated() {
    BasicButton::on_activated();
    show(impl_->looks().after_activated(*this));
}

void StringPushButton::on_deactivated() {
    BasicButton::on_deactivated();
    show(impl_->looks().after_deactivated());
}

}  // namespace tovek::tandry
