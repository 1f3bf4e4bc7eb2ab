#pragma once
// The base of every skinned push button. It tracks two flags, active (the cursor is over it)
// and selected (the select button went down on it and is not up yet), turns cursor events
// into the four notifications on_selected / on_deselected / on_activated / on_deactivated,
// plays a sound for each, can hit-test through an input-mask image and calls its owner's
// callbacks. It draws nothing: derived buttons change their look in the notifications after
// calling the base version.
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

private:
    struct Impl;
    void load_skin(const std::string& skin_path);
    void update_own_cursor(bool taken, bool inside);
    void restore_cursor();

    std::unique_ptr<Impl> impl_;
};

// The look a push button shows after each notification: pressed shows the selected look,
// hovered the active one, and a release returns to the look of the hover.
template <class Picture>
struct PushButtonLooks {
    Picture* normal = nullptr;
    Picture* active = nullptr;
    Picture* selected = nullptr;

    Picture* after_selected() const { return selected; }
    Picture* after_deselected(const BasicButton& button) const { return button.is_active() ? active : normal; }
    Picture* after_activated(const BasicButton& button) const { return button.is_selected() ? selected : active; }
    Picture* after_deactivated() const { return normal; }
};

// The template with every "%state%" replaced by the name (inserted text is not scanned again).
std::string expand_state_sound(const std::string& sound_path, const std::string& state_name);

}  // namespace tovek::tandry
