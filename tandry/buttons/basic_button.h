#pragma once
// The base of every skinned push button. It tracks two flags, active (the cursor is over it)
// and selected (the select button went down on it and is not up yet), turns cursor events
// into the four notifications on_selected / on_deselected / on_activated / on_deactivated,
// plays a sound for each, can hit-test through an input-mask image and calls its owner's
// callbacks. It draws nothing: it keeps the look the button shows (look()), which derived
// buttons read when they draw.
//
// A press or position event that a control above already took is left alone: a taken
// position event counts as "not over me".
//
//     ImagePushButton play(&menu, "root/menu/play");
//     play.set_on_click([this] { start_game(); });
#include <functional>
#include <memory>
#include <string>

#include "tandry/controls/control.h"

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {

class BasicButton : public Control {
public:
    enum State : int { normal_state = 0, active_state = 1, selected_state = 2, disabled_state = 3 };
    // A look follows the order things happened, not only the two flags: a press or
    // set_selected(true) shows the selected look, with or without the cursor over the button;
    // a release or an unselect returns to the look of the hover; the cursor leaving shows the
    // normal look and coming back while held the selected one. A disabled look is the drawing
    // button's own.
    enum class Look { normal, active, selected };

    BasicButton();
    // Reads "/input_mask" (an image) and "/sound" (its "path", a name holding "%state%") under
    // the skin path.
    BasicButton(Control* parent, const std::string& skin_path);
    ~BasicButton() override;

    void set_on_click(std::function<void()> callback);
    void set_on_active_changed(std::function<void(bool)> callback);
    // The sound name template; every "%state%" becomes the notification's name. Empty: silent.
    void set_sound_path(const std::string& path);
    const std::string& sound_path() const;
    // Plays the button's sounds instead of play_sound.
    void set_sound_player(std::function<void(const std::string&)> player);
    // Hit test through the mask's alpha; a mask also makes the button switch the application
    // cursor itself (the widget's hand cursor would ignore the mask). Null removes it.
    void set_input_mask(std::shared_ptr<Lumo::MemoryImage> mask);
    void use_own_cursor();

    // 3 disabled, 2 selected, 1 active, 0 normal, tested in that order.
    int state() const;
    bool is_selected() const;
    bool is_active() const;
    Look look() const;
    // True runs on_selected and then the click callback; false runs on_deselected.
    void set_selected(bool selected);
    void deselect() { set_selected(false); }

    bool contains(math::Point2I point) const override;
    // The installed tooltip while the button is active, else none.
    std::shared_ptr<Control> tooltip() const override;
    EventFilterResult wants_event(const events::Event& event) override;
    EventResult on_event(const events::Event& event) override;
    void on_visibility_changed() override;
    void on_enabled_changed() override;

    virtual void on_selected();
    virtual void on_deselected();
    virtual void on_activated();
    virtual void on_deactivated();

protected:
    void play_state_sound(const std::string& state_name);
    // Shows the look until the next notification (the caller asks for the redraw).
    void set_look(Look look);
    // The look of the hover alone: active while the cursor is over the button, else normal.
    Look hover_look() const;
    // Runs before each change of look: brings the pictures up to date.
    virtual void refresh_looks() {}

private:
    struct Impl;
    // Before each notification: the look the notification leads to, marked for redrawing.
    void change_look(Look look);
    void load_skin(const std::string& skin_path);
    void update_own_cursor(bool taken, bool inside);
    void restore_cursor();

    std::unique_ptr<Impl> impl_;
};

// The pictures of a push button's looks.
template <class Picture>
struct PushButtonLooks {
    Picture* normal = nullptr;
    Picture* active = nullptr;
    Picture* selected = nullptr;

    Picture* of(BasicButton::Look look) const {
        switch (look) {
        case BasicButton::Look::active:
            return active;
        case BasicButton::Look::selected:
            return selected;
        case BasicButton::Look::normal:
            break;
        }
        return normal;
    }
};

// The template with every "%state%" replaced by the name (inserted text is not scanned again).
std::string expand_state_sound(const std::string& sound_path, const std::string& state_name);

}  // namespace tovek::tandry
