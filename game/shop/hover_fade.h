#pragma once
// The shop's hover fade: a level between a rest level r and 1 that rises while the cursor
// rests on a picture and sinks when it leaves. A fade starts from wherever the level stands:
// in over (1 − v) × 0.1 / (1 − r) seconds, out over (v − r) × 0.5 / (1 − r), so a full fade
// in takes 0.1 s and a full fade out 0.5 s.
//
//     HoverFade fade(0.75f);
//     fade.rest();             // the level sits at 0.75
//     fade.fade_in();
//     while (fade.update(0.01f)) draw_with_alpha(fade.alpha());
#include "game/zeda/float_tween.h"

namespace tovek::harvora {

class HoverFade {
public:
    // Fully shown (level 1), not moving.
    explicit HoverFade(float rest_level);

    // The level jumps to the value and stops.
    void reset(float level) { tween_.reset(level); }
    void rest() { tween_.reset(rest_); }
    void fade_in();
    void fade_out();
    // True while it was moving.
    bool update(float dt) { return tween_.update(dt); }

    float value() const { return tween_.value(); }
    bool active() const { return tween_.active(); }
    float rest_level() const { return rest_; }
    // How far the level stands from rest to full, (v − r) / (1 − r).
    float fill() const { return (tween_.value() - rest_) / (1.0f - rest_); }
    // The level as an alpha, integer part of (v × 255 + 0.5).
    int alpha() const { return static_cast<int>(tween_.value() * 255.0f + 0.5f); }
    // Drawn as it is, without fading.
    bool opaque() const { return tween_.value() == 1.0f; }

private:
    void fade_to(float target, float full_duration, float distance);

    FloatTween tween_;
    float rest_;
};

}  // namespace tovek::harvora
