#pragma once
// Buttons drawn from ready-made skin images, one image per look. Images belong to the
// resource layer; the buttons never free them.
//   ImagePushButton  normal, active (hovered), selected (held) and disabled looks
//   ImageCheckButton the same looks twice, for unchecked and checked; a click toggles
//   Button           a plain control driven by the widget's mouse hooks (no sounds, no mask)
// Button is no BasicButton, despite its name: it reads no input events, plays no sound, has no
// input mask and leaves the cursor alone; its looks are normal, active, downed and disabled.
// The game's buttons are ImagePushButtons (or the text buttons StringButton and
// StringPushButton).
//
//     ImageCheckButton sound(&options, "root/options/sound");   // "/normal", "/checked-normal", ...
//     sound.set_on_check_changed([](bool on) { set_sound_volume(on ? 100 : 0); });
#include <functional>
#include <memory>
#include <string>

#include "tandry/buttons/basic_button.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {

class ImagePushButton : public BasicButton {
public:
    ImagePushButton();
    // Reads "/normal", "/active", "/selected" and "/disabled" (a missing image is none).
    ImagePushButton(Control* parent, const std::string& skin_path);
    ~ImagePushButton() override;

    // Also returns the button to its normal look.
    void set_normal_image(Lumo::Image* image);
    void set_active_image(Lumo::Image* image);
    void set_selected_image(Lumo::Image* image);
    void set_disabled_image(Lumo::Image* image);
    Lumo::Image* current_image() const;

    bool is_layout_editable() const override { return true; }
    // The look stretched over the control; a disabled button with a disabled image shows it.
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class ImageCheckButton : public BasicButton {
public:
    // Reads the four looks and "/checked-normal", "/checked-active", "/checked-selected",
    // "/checked-disabled".
    ImageCheckButton(Control* parent, const std::string& skin_path);
    ~ImageCheckButton() override;

    // A new image shows at once when its look is the one shown.
    void set_normal_image(Lumo::Image* image);
    void set_active_image(Lumo::Image* image);
    void set_selected_image(Lumo::Image* image);
    void set_disabled_image(Lumo::Image* image);
    void set_checked_normal_image(Lumo::Image* image);
    void set_checked_active_image(Lumo::Image* image);
    void set_checked_selected_image(Lumo::Image* image);
    void set_checked_disabled_image(Lumo::Image* image);
    Lumo::Image* current_image() const;

    void set_on_check_changed(std::function<void(bool)> callback);
    bool is_checked() const;
    // A change shows the matching look and tells the callback.
    void set_checked(bool checked);

    bool is_layout_editable() const override { return true; }
    // A disabled button shows "/disabled" at its own size, checked or not.
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    // The release of a click: toggles while the cursor is over the button.
    void on_deselected() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Button : public Control {
public:
    // Reads "/normal", "/active", "/downed" and "/disabled"; when one is missing (reported by
    // the skin) the button has no images and draws nothing, but still takes the mouse.
    Button(Control* parent, const std::string& skin_path);
    ~Button() override;

    void set_on_click(std::function<void()> callback);
    Lumo::Image* current_image() const;

    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    void on_mouse_enter() override;
    void on_mouse_leave() override;
    void on_select_press(int x, int y) override;
    // The release point comes relative to the control's parent; both far edges of the
    // rectangle count as inside.
    void on_select_release(int x, int y) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovek::tandry
