/*
 * Turns cursor and select events into the active and selected flags, a stored look, sounds and the
 * owner's callbacks. Position events drive the active flag, a press toggles the selected flag, and
 * a release ends the press and may click; set_selected reaches the same notifications from code.
 * The look is brought up to date before a notification runs, so handlers see the new one. Hit
 * tests go through contains, which also applies the input mask. When the button handles the
 * application cursor itself, it remembers whether it switched it and puts the arrow back when
 * hidden, disabled or destroyed.
 */
#include "tandry/buttons/basic_button.h"

#include "framework/app/LumoAppBase.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/skin/skin.h"
#include "tandry/audio/sound_functions.h"

namespace tovek::tandry {

namespace {

constexpr int arrow_cursor = 0;
constexpr int hand_cursor = 1;

void set_app_cursor(int number) {
    if (Lumo::gApplication)
        Lumo::gApplication->SetCursor(number);
}

int app_cursor() { return Lumo::gApplication ? Lumo::gApplication->GetCursor() : arrow_cursor; }

}  // namespace

// cursor_switched records that this button put up the hand, so it resets a cursor it changed
// itself and leaves one set elsewhere alone. own_cursor turns that handling on.
struct BasicButton::Impl {
    std::function<void()> on_click;
    std::function<void(bool)> on_active_changed;
    bool selected = false;
    bool active = false;
    Look look = Look::normal;
    std::shared_ptr<Lumo::MemoryImage> input_mask;
    std::string sound_path;
    std::function<void(const std::string&)> sound_player;
    bool own_cursor = false;
    bool cursor_switched = false;
};

std::string expand_state_sound(const std::string& sound_path, const std::string& state_name) {
    static const std::string marker = "%state%";
    std::string result = sound_path;
    // The search resumes behind the inserted name, so a name that itself held the marker could not
    // loop forever. With "a%state%b%state%" and "selected", the first hit is at 1 and the next
    // search starts at 9, on the "b".
    for (std::size_t at = result.find(marker); at != std::string::npos;
         at = result.find(marker, at + state_name.size())) {
        result.replace(at, marker.size(), state_name);
    }
    return result;
}

BasicButton::BasicButton() : impl_(std::make_unique<Impl>()) { set_hand_cursor(true); }

BasicButton::BasicButton(Control* parent, const std::string& skin_path)
    : Control(parent, skin_path), impl_(std::make_unique<Impl>()) {
    load_skin(skin_path);
    set_hand_cursor(true);
}

BasicButton::~BasicButton() { restore_cursor(); }

void BasicButton::load_skin(const std::string& skin_path) {
    Skin* main_skin = skin();
    if (!main_skin || skin_path.empty())
        return;
    // The mask is drawn into a memory image of the button's own because contains reads its pixels
    // directly. It is stored without set_input_mask, so own_cursor stays false here.
    if (Lumo::Image* mask = main_skin->find_image(skin_path + "/input_mask")) {
        auto copy = std::make_shared<Lumo::MemoryImage>();
        copy->CreateEmpty(mask->GetWidth(), mask->GetHeight());
        Lumo::Graphics graphics(copy.get());
        graphics.DrawImage(mask, 0, 0);
        impl_->input_mask = std::move(copy);
    }
    if (main_skin->key_exist(skin_path + "/sound", "path"))
        impl_->sound_path = main_skin->get_path(skin_path + "/sound");
}

void BasicButton::set_on_click(std::function<void()> callback) { impl_->on_click = std::move(callback); }

void BasicButton::set_on_active_changed(std::function<void(bool)> callback) {
    impl_->on_active_changed = std::move(callback);
}

void BasicButton::set_sound_path(const std::string& path) { impl_->sound_path = path; }

const std::string& BasicButton::sound_path() const { return impl_->sound_path; }

void BasicButton::set_sound_player(std::function<void(const std::string&)> player) {
    impl_->sound_player = std::move(player);
}

void BasicButton::set_input_mask(std::shared_ptr<Lumo::MemoryImage> mask) {
    if (!mask)
        set_hand_cursor(true);
    else
        use_own_cursor();
    impl_->input_mask = std::move(mask);
}

// The widget's hand cursor is cleared first, so that two mechanisms do not both set the cursor.
// From here on position events run update_own_cursor.
void BasicButton::use_own_cursor() {
    clear_hand_cursor();
    impl_->own_cursor = true;
}

// Computed from the flags at the time of the call, so it can differ from look(): with the button
// held and the cursor moved off, this gives 2 while the look is normal.
int BasicButton::state() const {
    if (!is_enabled())
        return disabled_state;
    if (impl_->selected)
        return selected_state;
    return impl_->active ? active_state : normal_state;
}

bool BasicButton::is_selected() const { return impl_->selected; }

bool BasicButton::is_active() const { return impl_->active; }

BasicButton::Look BasicButton::look() const { return impl_->look; }

void BasicButton::set_look(Look look) { impl_->look = look; }

BasicButton::Look BasicButton::hover_look() const { return impl_->active ? Look::active : Look::normal; }

// Pictures are refreshed before the look is stored, so the redraw finds them current. There is no
// test for an unchanged look: a redraw is requested on every call.
void BasicButton::change_look(Look look) {
    refresh_looks();
    set_look(look);
    invalidate();
}

void BasicButton::set_selected(bool selected) {
    // An unchanged value stops here, so neither notifications nor the click repeat. The flag is
    // stored before the calls below, which lets a handler read the new value.
    if (selected == impl_->selected)
        return;
    impl_->selected = selected;
    if (selected) {
        change_look(Look::selected);
        on_selected();
        if (impl_->on_click)
            impl_->on_click();
    } else {
        change_look(hover_look());
        on_deselected();
    }
}

bool BasicButton::contains(math::Point2I point) const {
    if (!Control::contains(point))
        return false;
    Lumo::MemoryImage* mask = impl_->input_mask.get();
    if (!mask)
        return true;
    const math::Point2I origin = absolute_position();
    const int x = point.x - origin.x;
    const int y = point.y - origin.y;
    if (x < 0 || y < 0 || x >= mask->GetWidth() || y >= mask->GetHeight())
        return false;
    // Pixels lie row by row: x 3, y 2 in a mask 16 wide is element 35. Points beyond the mask were
    // refused above, even where the control is larger than its mask.
    const std::uint32_t pixel = mask->GetBits()[static_cast<std::size_t>(y) * mask->GetWidth() + x];
    // Alpha is the top byte, so the comparison is true from alpha 1 upwards: 0x01000000 hits,
    // 0x00FFFFFF misses.
    return pixel > 0x00FFFFFFu;
}

std::shared_ptr<Control> BasicButton::tooltip() const { return impl_->active ? Control::tooltip() : nullptr; }

EventFilterResult BasicButton::wants_event(const events::Event& event) {
    return dynamic_cast<const events::CursorEvent*>(&event) != nullptr;
}

EventResult BasicButton::on_event(const events::Event& event) {
    const bool taken = event.processed_by() != nullptr;
    if (const auto* position = dynamic_cast<const PositionEvent*>(&event)) {
        const bool inside = contains(position->cursor_position());
        bool handled = false;
        // Entering runs the notification once, but a position event over the button is reported as
        // handled each time. The event that leaves it is not.
        if (inside && !taken) {
            if (!impl_->active) {
                impl_->active = true;
                change_look(impl_->selected ? Look::selected : Look::active);
                on_activated();
            }
            handled = true;
        } else if (impl_->active) {
            impl_->active = false;
            // The selected flag is kept when the cursor leaves, so a held button still gets its
            // release handled and shows the selected look on return.
            change_look(Look::normal);
            on_deactivated();
        }
        if (impl_->own_cursor)
            update_own_cursor(taken, inside);
        return handled;
    }
    if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
        if (taken || !contains(press->cursor_position()))
            return false;
        const bool was_selected = impl_->selected;
        // A press on a button already selected through set_selected(true) deselects it. The
        // release that follows then finds the flag clear and makes no click.
        impl_->selected = !was_selected;
        if (was_selected) {
            change_look(hover_look());
            on_deselected();
        } else {
            change_look(Look::selected);
            on_selected();
        }
        return true;
    }
    // Unlike a press, a release is not tested for being taken or for its position first: a held
    // button must end its press wherever the cursor went. The position decides only whether it
    // counts as a click.
    if (const auto* release = dynamic_cast<const SelectReleaseEvent*>(&event)) {
        if (!impl_->selected)
            return false;
        // A click often closes what holds the button: it may be gone after each call.
        LivenessRef<Control> self(this);
        change_look(hover_look());
        on_deselected();
        if (self.alive() && contains(release->cursor_position()) && impl_->on_click)
            impl_->on_click();
        // Cleared last, so is_selected() is still true inside on_deselected and the click
        // callback, and a set_selected(true) made there returns early.
        if (self.alive())
            impl_->selected = false;
        return true;
    }
    return false;
}

void BasicButton::update_own_cursor(bool taken, bool inside) {
    if (taken && impl_->cursor_switched) {
        set_app_cursor(arrow_cursor);
        impl_->cursor_switched = false;
    } else if (inside && !taken) {
        // The hand is set again if something else changed the cursor since this button switched
        // it.
        if (!(impl_->cursor_switched && app_cursor() == hand_cursor)) {
            set_app_cursor(hand_cursor);
            impl_->cursor_switched = true;
        }
    } else if (!inside && impl_->cursor_switched) {
        set_app_cursor(arrow_cursor);
        impl_->cursor_switched = false;
    }
}

// Needed wherever the button may stop getting position events, which would otherwise bring the
// arrow back. A second call does nothing, as the flag is cleared.
void BasicButton::restore_cursor() {
    if (impl_->own_cursor && impl_->cursor_switched) {
        set_app_cursor(arrow_cursor);
        impl_->cursor_switched = false;
    }
}

void BasicButton::on_visibility_changed() {
    Control::on_visibility_changed();
    if (!is_visible())
        restore_cursor();
}

void BasicButton::on_enabled_changed() {
    Control::on_enabled_changed();
    if (!is_enabled())
        restore_cursor();
}

void BasicButton::play_state_sound(const std::string& state_name) {
    if (impl_->sound_path.empty())
        return;
    const std::string name = expand_state_sound(impl_->sound_path, state_name);
    if (impl_->sound_player)
        impl_->sound_player(name);
    else
        play_sound(name, false);
}

void BasicButton::on_selected() { play_state_sound("selected"); }

void BasicButton::on_deselected() { play_state_sound("deselected"); }

// The sound comes before the owner's callback. An override that does not call this version loses
// both.
void BasicButton::on_activated() {
    play_state_sound("activated");
    if (impl_->on_active_changed)
        impl_->on_active_changed(true);
}

void BasicButton::on_deactivated() {
    play_state_sound("deactivated");
    if (impl_->on_active_changed)
        impl_->on_active_changed(false);
}

}  // namespace tovek::tandry
