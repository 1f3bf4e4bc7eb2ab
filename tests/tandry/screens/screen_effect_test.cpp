/*
 * Checks that a ScreenEffectControl accepts press and key events even without an effect, and that
 * it passes drawing on to its effect once one is set.
 */
#include <gtest/gtest.h>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/controls/input.h"
#include "tandry/screens/screen_effect.h"

namespace {

using namespace tovek::tandry;

class CountingEffect : public ScreenEffect {
public:
    CountingEffect() : ScreenEffect(nullptr) {}
    void draw(Lumo::Graphics&) override { ++draws; }
    int draws = 0;
};

TEST(ScreenEffect, ControlTakesEveryEventAndDrawsItsEffect) {
    CountingEffect effect;
    EXPECT_FALSE(effect.is_running());
    EXPECT_FALSE(effect.is_active());
    ScreenEffectControl control;
    Input input;
    const SelectPressEvent press(&input);
    const KeyPressEvent key(&input, 27, false);
    EXPECT_TRUE(control.wants_event(press).value);
    EXPECT_TRUE(control.on_event(key).value);

    Lumo::MemoryImage target;
    target.CreateEmpty(4, 4);
    Lumo::Graphics graphics(&target);
    control.set_dimensions(tovek::math::Dimensions2I(4, 4));
    control.render_at(graphics, 0, 0);
    EXPECT_EQ(effect.draws, 0) << "no effect set yet";
    // The two links are set separately: this one gives the control something to draw, the next
    // tells the effect its control. Rendering before this call must simply draw nothing.
    control.set_effect(&effect);
    effect.set_control(&control);
    control.render_at(graphics, 0, 0);
    EXPECT_EQ(effect.draws, 1);
    EXPECT_EQ(effect.control(), &control);
}

}  // namespace
