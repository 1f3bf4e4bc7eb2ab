#pragma once
// A float moved in a straight line to a target over a duration, step by step; the shop items
// animate the levels they show with it.
//
//     FloatTween shown;
//     shown.reset(0.2f);
//     shown.start(0.8f, 0.5f);
//     while (shown.update(dt)) draw_level(shown.value());
namespace tovek::harvora {

class FloatTween {
public:
    // Value, start and target become x; inactive, no duration.
    void reset(float x);
    // From the current value to the target over the duration; ignored unless the duration is
    // above 0.
    void start(float target, float duration);
    // False when inactive. Otherwise the time moves on: at or past the duration the value is
    // the target and the tween ends; before it the value is start + (target - start) x elapsed
    // / duration. True (it was active).
    bool update(float dt);
    // When active: the value jumps to the target and the tween ends.
    void finish();
    // The value alone; a running tween goes on from its own start.
    void set_value(float x) { value_ = x; }

    float value() const { return value_; }
    bool active() const { return active_; }

private:
    float value_ = 0.0f;
    bool active_ = false;
    float start_ = 0.0f;
    float target_ = 0.0f;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
};

}  // namespace tovek::harvora
