/*
 * Prepares pictures of a text label and draws the one for the button's current state, over an
 * optional back image. Setters and property updaters store their values in the shared Impl and
 * mostly just clear its rendered flag; on_draw and refresh_looks then render through
 * render_if_stale, while set_label and refresh render at once. The listener at the end edits the
 * skin text at the label path, and reload_label carries the result through set_label into new
 * pictures. Edit position and editing flag live in the button, so the listener and end_edit agree
 * on where the marker stands.
 */
#include "tandry/buttons/string_button.h"

#include "foundation/value_updater.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/DrawnLook.h"
#include "tandry/buttons/button_images.h"
#include "tandry/config/config_values.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {

namespace {

// A real character in the skin text while an edit runs, so the text is one longer then. It is
// taken out by its index, not by searching for it, so the cursor must stay on it.
constexpr wchar_t edit_marker = L'_';
constexpr const char* default_button_sound = "data/sounds/buttons/simple_button_%state%";
// The widest label box of a left-aligned button.
constexpr int label_box_width = 800;

class ResourceFontLoader : public StringButtonFontLoader {
public:
    using StringButtonFontLoader::StringButtonFontLoader;
    void load_normal_font(const std::string& name) override { button_->set_normal_font(find(name)); }
    void load_active_font(const std::string& name) override { button_->set_active_font(find(name)); }
    void load_disabled_font(const std::string& name) override { button_->set_disabled_font(find(name)); }

private:
    // Without a main skin the font is null, and a null normal font makes render_state_images draw
    // nothing.
    static Lumo::Font* find(const std::string& name) {
        Skin* main_skin = skin();
        return main_skin ? main_skin->find_font(name) : nullptr;
    }
};

// T is named by the caller and may be a reference type, such as const std::string&; F is deduced,
// so a plain lambda can be passed.
template <class T, class F>
properties::PropertyValueUpdaterPtr updater(F function) {
    return properties::make_property_value_updater<T>(std::function<void(T)>(std::move(function)));
}

}  // namespace

// The button's own property group, as the layout editor sees it.
class StringButton::Holder : public RectanglePropertyHolder {
public:
    Holder(StringButton* button, const std::string& group)
        : RectanglePropertyHolder(group, false), button_(button) {}
    math::Point2I absolute_position() const override { return button_->Control::absolute_position(); }
    // The qualified call takes Control's own answer, past an override in a derived class.
    bool is_visible() const override {
        return button_->Control::is_visible() && is_on_top_screen(button_) && !button_->is_multi_instance();
    }

private:
    StringButton* button_;
};

struct StringButton::Impl {
    RenderedLooks looks;
    std::shared_ptr<Lumo::Image> back_image_share;  // keeps a back image from a file alive
    // Either the image held by back_image_share or one given to set_back_image, which the button
    // does not own.
    Lumo::Image* back_image = nullptr;
    math::Vector2I back_offset{0, 0};
    float select_scale = 0.95f;
    TextSpot label;
    // False while the pictures lag behind the values. Anything that goes into the pictures or the
    // size must clear it.
    bool rendered = false;
    bool write_dimensions = true;
    // The font updaters keep a raw pointer to the loader, so it has to outlive the style holder.
    std::shared_ptr<StringButtonFontLoader> font_loader;
    std::unique_ptr<Holder> holder;
    std::shared_ptr<TandryPropertyHolder> style;
    std::string align;
    float angle = 0;
    std::string label_path;
    // Index of the marker in the skin text during an edit; -1 until the button is first selected
    // with a label path.
    int edit_cursor = -1;
    // True while the marker is in the skin text; it stops a second one from being inserted.
    bool editing = false;
};

StringButton::StringButton(Control* parent, const std::string& skin_path, const std::string& style_path,
                           std::shared_ptr<StringButtonFontLoader> loader)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    // load_style binds its properties through the holder, so the holder has to exist first.
    impl_->holder = std::make_unique<Holder>(this, skin_path);
    load_style(skin_path, style_path, std::move(loader));
}

StringButton::StringButton(Control* parent, const std::string& skin_path, const std::string& label_path)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    impl_->holder = std::make_unique<Holder>(this, skin_path);
    impl_->label_path = label_path;
    Skin* main_skin = skin();
    // An empty style path, also the result without a skin, makes load_style ask the button's own
    // "button_style" property. The label is reloaded after this, so the text at the label path
    // replaces one found under "/@label".
    load_style(skin_path, main_skin ? main_skin->string_value(skin_path, "button_style") : std::string(), nullptr);
    if (!label_path.empty())
        reload_label();
}

StringButton::~StringButton() {
    // Takes a marker left by a running edit out of the skin text. This reloads the label and may
    // write the new size to the holder, so it must run while the holder still exists.
    end_edit();
    // The updaters call this button: they go first.
    impl_->style.reset();
    impl_->holder.reset();
}

void StringButton::load_style(const std::string& skin_path, const std::string& style_path,
                              std::shared_ptr<StringButtonFontLoader> loader) {
    Impl& d = *impl_;
    // Stored before any updater is made, because the font updaters below capture the raw pointer.
    d.font_loader = loader ? std::move(loader) : std::make_shared<ResourceFontLoader>(this);
    Holder& own = *d.holder;
    if (TandryVisualHoldersManager* editor = TandryVisualHoldersManager::instance())
        editor->add_listener(&own, std::make_shared<StringButtonPropEventListener>(this));
    // The offset is read at each draw and is no part of the pictures, so the updater leaves the
    // rendered flag alone. The same goes for "angle" below.
    own.get_vector("back_offset", d.back_offset,
                   updater<const math::Vector2I&>([this](const math::Vector2I& v) { impl_->back_offset = v; }));
    // Only "center" centres; any other value, "right" included, is treated as "left".
    own.get_string("align", "left", updater<const std::string&>([this](const std::string& value) {
                       impl_->align = value;
                       impl_->label.set_alignment(value == "center" ? 1 : 0);
                       impl_->rendered = false;
                   }));
    // An empty path or a missing skin removes the back image, including one given to
    // set_back_image. The flag is cleared because the image's size goes into the button's size.
    own.get_string("back_image", "", updater<const std::string&>([this](const std::string& path) {
                       Skin* main_skin = skin();
                       impl_->back_image_share =
                           path.empty() || !main_skin ? nullptr : main_skin->shared_image(path);
                       impl_->back_image = impl_->back_image_share.get();
                       impl_->rendered = false;
                   }));
    own.get_float("angle", 0.0f, updater<float>([this](float value) { impl_->angle = value; }));
    if (style_path.empty())
        d.style = own.create_linked_holder("button_style", own.get_string("button_style", ""));
    else
        d.style = own.create_linked_holder("button_style", style_path);
    // Without a linked style holder the style properties are bound in the button's own group.
    TandryPropertyHolder& style = d.style ? *d.style : static_cast<TandryPropertyHolder&>(own);
    style.get_string("sound_path", default_button_sound,
                     updater<const std::string&>([this](const std::string& path) { set_sound_path(path); }));
    StringButtonFontLoader* fonts = d.font_loader.get();
    style.get_string("normal_font", "",
                     updater<const std::string&>([fonts](const std::string& name) { fonts->load_normal_font(name); }));
    style.get_string("active_font", "",
                     updater<const std::string&>([fonts](const std::string& name) { fonts->load_active_font(name); }));
    style.get_string("disabled_font", "", updater<const std::string&>([fonts](const std::string& name) {
                         fonts->load_disabled_font(name);
                     }));
    const Lumo::Color white(255, 255, 255, 255);
    // Makes one updater for each look. The look is captured by value, since the updater lives on
    // after this call.
    auto colour_setter = [this](RenderedLooks::Look look) {
        return updater<const Lumo::Color&>([this, look](const Lumo::Color& color) {
            impl_->looks.colors[look] = color;
            impl_->rendered = false;
        });
    };
    style.get_color("normal_color", white, colour_setter(RenderedLooks::normal_look));
    style.get_color("active_color", white, colour_setter(RenderedLooks::active_look));
    style.get_color("disabled_color", white, colour_setter(RenderedLooks::disabled_look));
    style.get_float("on_select_scale", 0.95f, updater<float>([this](float scale) {
                        impl_->select_scale = scale;
                        impl_->rendered = false;
                    }));
    // Comes last because set_label renders at once and should find the fonts and colours already
    // bound. Without such a text the first render waits until the button is used.
    Skin* main_skin = skin();
    if (main_skin && main_skin->text_exist(skin_path + "/@label"))
        set_label(main_skin->text(skin_path + "/@label"));
}

void StringButton::set_label(const std::wstring& label) {
    impl_->label.set_text(label);
    impl_->rendered = false;
    render_state_images();
}

const std::wstring& StringButton::label() const { return impl_->label.text(); }
// Renders whatever the flag says. A change made through label_spot() does not clear the flag, so
// it needs this call.
void StringButton::refresh() { render_state_images(); }

// The font setters only mark the pictures stale, so several changes in a row cost one render.
void StringButton::set_normal_font(Lumo::Font* font) {
    impl_->looks.fonts[RenderedLooks::normal_look] = font;
    impl_->rendered = false;
}
void StringButton::set_active_font(Lumo::Font* font) {
    impl_->looks.fonts[RenderedLooks::active_look] = font;
    impl_->rendered = false;
}
void StringButton::set_disabled_font(Lumo::Font* font) {
    impl_->looks.fonts[RenderedLooks::disabled_look] = font;
    impl_->rendered = false;
}
// Releases an image loaded by the "back_image" property, so that the share and the pointer never
// name different images. The caller keeps the given image alive; null removes the back image.
void StringButton::set_back_image(Lumo::Image* image) {
    impl_->back_image_share.reset();
    impl_->back_image = image;
    impl_->rendered = false;
}

// end_edit works on the stored path, so it has to run before the path is replaced.
void StringButton::set_label_path(const std::string& path) {
    if (!impl_->label_path.empty())
        end_edit();
    impl_->label_path = path;
    reload_label();
}

// Without a label path or a skin the present label stays.
void StringButton::reload_label() {
    Skin* main_skin = skin();
    if (impl_->label_path.empty() || !main_skin)
        return;
    set_label(main_skin->text(impl_->label_path));
}

const std::string& StringButton::label_path() const { return impl_->label_path; }
int StringButton::edit_cursor() const { return impl_->edit_cursor; }
void StringButton::set_edit_cursor(int cursor) { impl_->edit_cursor = cursor; }
bool StringButton::is_editing() const { return impl_->editing; }
void StringButton::set_editing(bool editing) { impl_->editing = editing; }
void StringButton::disable_dimensions_property() { impl_->write_dimensions = false; }
RectanglePropertyHolder& StringButton::holder() { return *impl_->holder; }
TextSpot& StringButton::label_spot() { return impl_->label; }
Lumo::MemoryImage* StringButton::current_image() const { return impl_->looks.push_looks().of(look()); }

// Takes the edit marker out of the skin text.
void StringButton::end_edit() {
    Impl& d = *impl_;
    Skin* main_skin = skin();
    if (!d.editing || d.label_path.empty() || !main_skin)
        return;
    // The marker stands at the cursor: "Pl_ay" with cursor 2 becomes "Play". The cursor itself is
    // kept, so a later selection can go on from there.
    std::wstring text = main_skin->text(d.label_path);
    if (d.edit_cursor >= 0 && static_cast<std::size_t>(d.edit_cursor) < text.size())
        text.erase(static_cast<std::size_t>(d.edit_cursor), 1);
    main_skin->set_text(d.label_path, text);
    d.editing = false;
    reload_label();
}

// Lays the label out in the normal font, renders the looks at that size and then gives the button
// the larger of label and back image. Without a normal font it changes nothing but the flag, so
// the attempt is not repeated at each draw; setting a font clears the flag again.
void StringButton::render_state_images() {
    Impl& d = *impl_;
    Lumo::Font* normal_font = d.looks.fonts[RenderedLooks::normal_look];
    if (normal_font) {
        TextSpot& label = d.label;
        // The render callback below leaves the font of the last look it drew in the label, so the
        // normal font is put back before measuring.
        label.set_font(normal_font);
        if (d.align == "center") {
            // Centred text needs a box to be centred in: the button's present size.
            label.set_dimensions(dimensions());
        } else {
            // Starts each fit from the full width instead of the width an earlier, perhaps
            // shorter, text was fitted to.
            label.set_dimensions({label_box_width, label.dimensions().height});
            label.fit_to_text();
        }
        const math::Dimensions2I box = label.dimensions();
        // Cleared before the size check: an empty box gets no new pictures, and the button's size
        // and look stay as they are.
        d.looks.clear();
        if (box.width > 0 && box.height > 0) {
            // The callback draws through the one shared label, switching it to the font and colour
            // it is handed for each picture.
            d.looks.render(box.width, box.height, d.select_scale,
                           [&](Lumo::Graphics& graphics, Lumo::Font& font, const Lumo::Color& color) {
                               label.set_font(&font);
                               label.set_color(color);
                               label.draw(graphics);
                           });
            // New pictures start from the normal look.
            set_look(Look::normal);
            // Width and height are compared separately: a 120 x 30 label over a 200 x 24 image
            // makes a 200 x 30 button.
            math::Dimensions2I size = box;
            if (d.back_image) {
                size.width = std::max(size.width, d.back_image->GetWidth());
                size.height = std::max(size.height, d.back_image->GetHeight());
            }
            set_dimensions(size);
            if (d.write_dimensions)
                d.holder->set_dimensions(size);
        }
    }
    d.rendered = true;
}

void StringButton::render_if_stale() {
    if (!impl_->rendered)
        render_state_images();
}

// A pending render happens here and may still change the button's size. Without a picture for the
// label the back image is not drawn either.
void StringButton::on_draw(Lumo::Graphics& graphics) {
    render_if_stale();
    Impl& d = *impl_;
    Lumo::MemoryImage* image = d.looks.shown(is_enabled(), look());
    if (!image)
        return;
    if (d.back_image)
        graphics.DrawImage(d.back_image, 0, 0);
    if (d.angle == 0)
        graphics.DrawImage(image, d.back_offset.x, d.back_offset.y);
    else
        graphics.DrawImageRotated(image, d.back_offset.x, d.back_offset.y, d.angle, d.back_offset.x, d.back_offset.y);
}

bool StringButton::describe_look(Lumo::DrawnLook& look) const {
    const Impl& d = *impl_;
    if (config_use_visual_property_holders())
        return false;
    // Being const, this cannot render, so a pending change shows up through the rendered flag.
    // Whatever else on_draw comes to depend on has to be added here too.
    look.Add(d.rendered).Add(d.looks.renders).Add(d.looks.shown(is_enabled(), this->look())).Add(d.back_image);
    look.Add(d.back_offset.x).Add(d.back_offset.y).Add(d.angle);
    return true;
}

void StringButton::refresh_looks() { render_if_stale(); }

// ---- in-place editing ----

namespace {

// Reads the label path's skin text, lets the change edit it, writes it back and reloads.
template <class Change>
void edit_label_text(StringButton& button, Change change) {
    Skin* main_skin = skin();
    if (!main_skin || button.label_path().empty())
        return;
    // The change works on a copy. Even when it returns early the text is written back and the
    // label reloaded.
    std::wstring text = main_skin->text(button.label_path());
    change(text);
    main_skin->set_text(button.label_path(), text);
    button.reload_label();
}

// An index equal to the size passes: it is valid for inserting at the end, but not for erasing a
// character there.
bool within(const std::wstring& text, int index) { return index >= 0 && static_cast<std::size_t>(index) <= text.size(); }

}  // namespace

void StringButtonPropEventListener::on_key_down(RectanglePropertyHolderBase*, int key_code) {
    StringButton& b = *button_;
    const int cursor = b.edit_cursor();
    if (cursor < 0 || shift_pressed())
        return;
    // The label was loaded from the skin text, so this length counts the marker.
    const int label_length = static_cast<int>(b.label().size());
    edit_label_text(b, [&](std::wstring& text) {
        const auto at = static_cast<std::size_t>(cursor);
        if (!within(text, cursor))
            return;
        if (key_code == 8 && cursor > 0) {
            // Backspace removes the character before the marker: "ab_" with cursor 2 becomes "a_"
            // with cursor 1.
            text.erase(at - 1, 1);
            b.set_edit_cursor(cursor - 1);
        } else if (key_code == 37 && cursor > 0 && at < text.size()) {
            // Left swaps the marker with the character before it: "ab_c" with cursor 2 becomes
            // "a_bc" with cursor 1.
            text.erase(at, 1);
            text.insert(at - 1, 1, edit_marker);
            b.set_edit_cursor(cursor - 1);
        } else if (key_code == 39 && cursor < label_length - 1 && at + 1 < text.size()) {
            // Right swaps it with the next character: "a_bc" with cursor 1 becomes "ab_c" with
            // cursor 2. The index at + 1 is right because the marker is erased first.
            text.erase(at, 1);
            text.insert(at + 1, 1, edit_marker);
            b.set_edit_cursor(cursor + 1);
        } else if (key_code == 13) {
            // The line break goes before the marker, so the cursor moves on by one with it.
            text.insert(at, 1, L'\n');
            b.set_edit_cursor(cursor + 1);
        }
    });
}

// The refused range 37 to 40 holds the arrow key codes; as characters these are %, &, ' and (,
// which are therefore not inserted.
void StringButtonPropEventListener::on_char(RectanglePropertyHolderBase*, wchar_t character) {
    StringButton& b = *button_;
    const int cursor = b.edit_cursor();
    // Control characters (the editor's undo key arrives as 26) never become label text.
    if (cursor < 0 || character < 32 || (character >= 37 && character <= 40))
        return;
    edit_label_text(b, [&](std::wstring& text) {
        if (!within(text, cursor))
            return;
        // Pushes the marker one place right, and the cursor follows: typing c into "ab_" with
        // cursor 2 gives "abc_" with cursor 3.
        text.insert(static_cast<std::size_t>(cursor), 1, character);
        b.set_edit_cursor(cursor + 1);
    });
}

void StringButtonPropEventListener::on_holder_selected(RectanglePropertyHolderBase*) {
    StringButton& b = *button_;
    Skin* main_skin = skin();
    if (!main_skin)
        return;
    // The first selection starts at the end of the text; later ones resume at the cursor kept from
    // the last edit.
    if (b.edit_cursor() == -1 && !b.label_path().empty())
        b.set_edit_cursor(static_cast<int>(main_skin->text(b.label_path()).size()));
    if (b.edit_cursor() < 0 || b.is_editing())
        return;
    edit_label_text(b, [&](std::wstring& text) {
        // A kept cursor may lie beyond a text that has since become shorter; it then moves to the
        // end.
        if (!within(text, b.edit_cursor()))
            b.set_edit_cursor(static_cast<int>(text.size()));
        text.insert(static_cast<std::size_t>(b.edit_cursor()), 1, edit_marker);
        // Set inside the change, so the flag is raised only when the marker really went in.
        b.set_editing(true);
    });
}

void StringButtonPropEventListener::on_holder_deselected(RectanglePropertyHolderBase*) {
    StringButton& b = *button_;
    if (b.edit_cursor() < 0)
        return;
    edit_label_text(b, [&](std::wstring& text) {
        // Erasing needs a strictly smaller index, so within() would not do here.
        if (static_cast<std::size_t>(b.edit_cursor()) < text.size())
            text.erase(static_cast<std::size_t>(b.edit_cursor()), 1);
        b.set_editing(false);
    });
}

}  // namespace tovek::tandry
