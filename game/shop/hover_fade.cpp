/*
 * Drives one tween between the rest level and 1, scaling each fade's time by the distance left.
 */
#include "game/shop/hover_fade.h"

namespace tovek::harvora {

namespace {

constexpr float full_fade_in = 0.1f;
constexpr float full_fade_out = 0.5f;

}  // namespace

HoverFade::HoverFade(float rest_level) : rest_(rest_level) { tween_.reset(1.0f); }

void HoverFade::fade_to(float target, float full_duration, float distance) {
    const float from = tween_.value();
    tween_.reset(from);
    // With rest 0.75 and level 0.9, fading in takes 0.1 × 0.1 / 0.25 = 0.04 s. The rest level must
    // stay below 1, or this divides by zero.
    tween_.start(target, distance * full_duration / (1.0f - rest_));
}

void HoverFade::fade_in() { fade_to(1.0f, full_fade_in, 1.0f - tween_.value()); }

void HoverFade::fade_out() { fade_to(rest_, full_fade_out, tween_.value() - rest_); }

}  // namespace tovek::harvora
