#pragma once
// Transition effects of screens. A screen takes an effect from its push or pop hook, shows the
// effect's control above the whole widget tree, starts the effect and polls is_running on every
// update; when it stops, the screen takes the control away, marks the effect inactive and
// finishes it. While shown, the control takes every event first, so nothing below reacts.
#include "tandry/controls/control.h"

namespace tovek::tandry {

class BasicScreen;
class ScreenEffectControl;

class ScreenEffect {
public:
    explicit ScreenEffect(BasicScreen* screen) : screen_(screen) {}
    virtual ~ScreenEffect() = default;
    ScreenEffect(const ScreenEffect&) = delete;
    ScreenEffect& operator=(const ScreenEffect&) = delete;

    BasicScreen* screen() const { return screen_; }
    ScreenEffectControl* control() const { return control_; }
    void set_control(ScreenEffectControl* control) { control_ = control; }
    // Set by the screen while the effect runs; game screens read it to know a transition is under way.
    void set_active(bool active) { active_ = active; }
    bool is_active() const { return active_; }

    virtual void finish() {}
    virtual void start() {}
    virtual bool is_running() const { return false; }
    virtual void draw(Lumo::Graphics&) {}

private:
    BasicScreen* screen_;
    ScreenEffectControl* control_ = nullptr;
    bool active_ = false;
};

class ScreenEffectControl : public Control {
public:
    explicit ScreenEffectControl(ScreenEffect* effect = nullptr) : effect_(effect) {}
    void set_effect(ScreenEffect* effect) { effect_ = effect; }
    ScreenEffect* effect() const { return effect_; }

    EventFilterResult wants_event(const events::Event&) override { return true; }
    EventResult on_event(const events::Event&) override { return true; }
    void on_draw(Lumo::Graphics& graphics) override {
        if (effect_)
            effect_->draw(graphics);
    }

private:
    ScreenEffect* effect_;
};

}  // namespace tovek::tandry
