/*
 * Puts a text spot behind a control. Impl is the spot itself plus the typing state and, while
 * static texts are editable, the property holder whose updaters set font and colour; load fills it
 * from those properties or from the skin. Typing is driven from outside: set_typing arms it,
 * set_text and restart_typing rewind it, and each update_typing turns elapsed seconds into a
 * number of visible characters and a fade for the next step.
 */
#include "tandry/controls/static_text.h"

#include "foundation/value_updater.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {

class StaticText::Impl : public TextSpot {
public:
    explicit Impl(StaticText* owner) : owner_(owner) {}

    // Property-bound while static texts are editable (the owner then sets the text), else
    // from the skin.
    void load(const std::string& skin_path);

    bool typing = false;
    int per_step = 0;
    int shown = 0;
    int step_characters = 0;
    float fade = 0;
    float elapsed = 0;
    float step_time = 0;
    std::unique_ptr<PropertyControlHolder> holder;

private:
    StaticText* owner_;
};

void StaticText::Impl::load(const std::string& skin_path) {
    Skin* main_skin = skin();
    if (static_text_editable()) {
        holder.reset();
        holder = std::make_unique<PropertyControlHolder>(owner_, skin_path, false);
        StaticText* owner = owner_;
        // The updater may run during this call, and set_font_name reaches the spot through the
        // owner's impl_. So load has to run after impl_ is assigned, as it does from the
        // constructor bodies.
        holder->get_string("font", "",
                           properties::make_property_value_updater<const std::string&>(
                               [owner](const std::string& name) { owner->set_font_name(name); }));
        holder->get_color("color", Lumo::Color(0, 0, 0, 255),
                          properties::make_property_value_updater<const Lumo::Color&>(
                              [this](const Lumo::Color& color) { set_color(color); }));
        set_dimensions(holder->dimensions());
        owner_->set_dimensions(holder->dimensions());
        return;
    }
    if (!main_skin)
        return;
    const math::Dimensions2I size = main_skin->dimensions(skin_path);
    set_dimensions(size);
    owner_->set_dimensions(size);
    set_text(main_skin->text(skin_path));
    Lumo::Font* font = main_skin->font_from_id(skin_path + "/font");
    set_font(font ? font : main_skin->find_font(skin_path + "/font"));
    set_color(main_skin->color(skin_path));
}

StaticText::StaticText() : impl_(std::make_unique<Impl>(this)) {}

StaticText::StaticText(Control* parent) : BasicStatic(parent, ""), impl_(std::make_unique<Impl>(this)) {}

StaticText::StaticText(const std::string& skin_path) : BasicStatic(skin_path), impl_(std::make_unique<Impl>(this)) {
    // While the base constructor runs, a size change cannot reach this class's
    // on_dimensions_changing, so the spot is given the control's size here. It stays in force when
    // load finds no skin and returns early.
    impl_->set_dimensions(dimensions());
    if (!skin_path.empty())
        impl_->load(skin_path);
}

StaticText::StaticText(Control* parent, const std::string& skin_path)
    : BasicStatic(parent, skin_path), impl_(std::make_unique<Impl>(this)) {
    impl_->set_dimensions(dimensions());
    if (!skin_path.empty())
        impl_->load(skin_path);
}

// The holder's updaters call this control: it goes first.
StaticText::~StaticText() { impl_->holder.reset(); }

void StaticText::set_text(const std::wstring& text) {
    impl_->set_text(text);
    restart_typing();
}

const std::wstring& StaticText::text() const { return impl_->text(); }
void StaticText::set_font(Lumo::Font* font) { impl_->set_font(font); }

void StaticText::set_font_name(const std::string& name) {
    Skin* main_skin = skin();
    set_font(main_skin ? main_skin->find_font(name) : nullptr);
}

void StaticText::set_color(const Lumo::Color& color) { impl_->set_color(color); }
TextSpot& StaticText::spot() { return *impl_; }

void StaticText::fit_to_text() {
    impl_->set_dimensions(dimensions());
    impl_->fit_to_text();
    set_dimensions(impl_->dimensions());
}

void StaticText::set_typing(int characters_per_step, float step_time) {
    // update_typing divides by step_time and loops while subtracting it, so typing may be on only
    // with a positive value.
    impl_->typing = step_time > 0;
    impl_->per_step = characters_per_step;
    impl_->step_time = step_time;
    restart_typing();
}

void StaticText::restart_typing() {
    Impl& d = *impl_;
    if (!d.typing)
        return;
    d.elapsed = 0;
    d.fade = 0;
    d.shown = 0;
    d.step_characters = d.per_step;
    d.set_reveal_fade(d.step_characters, 0);
    d.set_visible_chars(0);
}

void StaticText::update_typing(float seconds) {
    Impl& d = *impl_;
    if (!d.typing)
        return;
    d.elapsed += seconds;
    // One long update can cover several steps. With step_time 0.5, per_step 3 and elapsed at 1.25,
    // two rounds add 6 characters and leave 0.25, which gives a fade of 0.5. The remainder never
    // exceeds step_time, so the fade stays at 1 or below.
    while (d.step_time < d.elapsed) {
        d.elapsed -= d.step_time;
        d.shown += d.per_step;
    }
    d.fade = d.elapsed / d.step_time;
    d.set_visible_chars(d.shown);
    d.set_reveal_fade(d.step_characters, d.fade);
}

// shown grows in whole steps and may pass the end: 7 characters at 3 per step finish when it
// reaches 9. An empty text counts as finished at once.
bool StaticText::typing_finished() const { return impl_->shown >= static_cast<int>(impl_->text().size()); }
bool StaticText::is_typing() const { return impl_->typing; }

void StaticText::on_draw(Lumo::Graphics& graphics) { impl_->draw(graphics); }

void StaticText::on_dimensions_changing(math::Dimensions2I& dimensions) { impl_->set_dimensions(dimensions); }

}  // namespace tovek::tandry
