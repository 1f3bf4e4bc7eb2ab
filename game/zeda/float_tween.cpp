/*
 * Interpolates a float linearly from the value it had at start() to a target, driven by update().
 */
#include "game/zeda/float_tween.h"

namespace tovek::harvora {

void FloatTween::reset(float x) {
    value_ = start_ = target_ = x;
    active_ = false;
    duration_ = elapsed_ = 0.0f;
}

void FloatTween::start(float target, float duration) {
    // Written as a negation so that a NaN duration is refused along with 0 and negative ones.
    if (!(duration > 0.0f)) return;
    active_ = true;
    start_ = value_;
    target_ = target;
    duration_ = duration;
    elapsed_ = 0.0f;
}

bool FloatTween::update(float dt) {
    if (!active_) return false;
    elapsed_ += dt;
    if (elapsed_ >= duration_) {
        active_ = false;
        // Setting the target itself avoids overshoot on a long step and rounding at the end.
        value_ = target_;
    } else {
        value_ = start_ + (target_ - start_) * elapsed_ / duration_;
    }
    return true;
}

void FloatTween::finish() {
    if (!active_) return;
    active_ = false;
    value_ = target_;
}

}  // namespace tovek::harvora
