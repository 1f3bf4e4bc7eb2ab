#pragma once
// The screen of the in-house layer: a stacked screen with a skin path whose resource group is
// loaded while the screen exists, a root control under which its controls are built, a
// dimming overlay that darkens what lies below a modal screen, and optional transitions when
// it is pushed and before it is popped. Its screen system puts its widgets into the widget
// manager on a push and takes them out on a pop.
//
//     class MenuScreen : public BasicScreen {
//         MenuScreen(ScreenSystem* system) : BasicScreen(system, "root/menu"), play_(control(), "root/menu/play") {}
//         void on_escape() override { screen_system()->pop_screen(); }
//         Control play_;
//     };
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "tandry/screens/screen_effect.h"
#include "tandry/screens/screen_stack.h"

namespace Lumo {
class Graphics;
class WidgetManager;
}  // namespace Lumo

namespace tovek::tandry {

class ScreenControl;
class ScreenSystem;
class StaticFillRect;

class BasicScreen : public screens::Screen {
public:
    BasicScreen(ScreenSystem* system, const std::string& skin_path);
    // Takes the given root control (the screen owns it).
    BasicScreen(ScreenSystem* system, const std::string& skin_path, ScreenControl* root);
    ~BasicScreen() override;

    // The root control; a screen without one is a logic error.
    ScreenControl* control() const;
    // Null once the system has gone.
    ScreenSystem* screen_system() const;
    const std::string& skin_path() const { return skin_path_; }
    math::Dimensions2I dimensions() const;
    // The overlay's alpha as a fraction of 255, rounded to whole steps.
    void set_overlay_alpha(float fraction);
    float overlay_alpha() const { return overlay_alpha_; }
    // The root control, and for a modal screen the overlay.
    void show(bool visible = true);
    void hide() { show(false); }
    // Transparent: the root control and the overlay let the mouse through to what lies below.
    void set_mouse_transparent(bool transparent);
    // Leaves with the pop effect; the pop is requested when it has finished.
    void start_pop_effect();
    // The overlay, for the system's tests and for screens that tint it.
    StaticFillRect* overlay() const { return overlay_.get(); }

    void on_activate() override;
    void on_deactivate() override;
    void on_become_top() override;
    void on_calculate() override;

    virtual void attach_overlay();
    virtual void start_push_effect();
    virtual void detach_overlay();
    // After the screen's widgets were taken out on a pop.
    virtual void on_popped() {}
    // Escape, Enter or a left press while the screen is the top and no control took it.
    virtual void on_escape() {}
    virtual void on_enter() {}
    virtual void on_select_press() {}
    // Above the background and below the controls.
    virtual void on_draw(Lumo::Graphics&) {}
    // Whether on_draw draws the same from one update to the next until the screen marks its
    // control (control()->invalidate()): the root control then marks only where its background
    // animation moved, not the whole screen every update (never while an effect runs).
    virtual bool draws_steadily() const { return false; }
    bool marks_own_changes() const { return !push_effect_ && !pop_effect_ && draws_steadily(); }
    // Whether on_draw depends only on what it draws and draws the same when drawn twice: the root
    // control then tells its look by its drawing (Control::look_by_drawing) and is redrawn only
    // when that changes, not at every update.
    virtual bool look_told_by_drawing() const { return false; }
    // Relative to the root control.
    virtual void on_mouse_move(int, int) {}
    virtual ScreenEffect* push_effect() { return nullptr; }
    virtual void on_push_effect_finished() {}
    virtual ScreenEffect* pop_effect() { return nullptr; }
    virtual void on_pop_effect_finished() {}

private:
    void start_effect(ScreenEffect* effect, ScreenEffect*& slot);
    // Takes the effect control out and finishes the effect.
    void end_effect(ScreenEffect*& slot);
    Lumo::WidgetManager* widget_manager() const;

    std::string skin_path_;
    std::unique_ptr<StaticFillRect> overlay_;
    std::unique_ptr<ScreenControl> root_;
    float overlay_alpha_ = 0.0f;
    ScreenEffect* push_effect_ = nullptr;
    std::unique_ptr<ScreenEffectControl> effect_control_;
    ScreenEffect* pop_effect_ = nullptr;
};

// The do-nothing transition, ended at the first update after it started; the base of the
// game's fades.
class PushScreenEffect : public ScreenEffect {
public:
    explicit PushScreenEffect(BasicScreen* screen) : ScreenEffect(screen) {}
};

}  // namespace tovek::tandry
