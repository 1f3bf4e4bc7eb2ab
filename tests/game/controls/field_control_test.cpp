// The farm field control on the sample's location_1: the events it turns into farm actions (a
// table of cases, the developer keys with and without cheats), the cursor kinds it passes on,
// its hint layer's registration, and the obstacle outlines in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/controls/field_control.h"
#include "game/controls/hint_layer.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/zeda/bug.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/zeda.h"
#include "tests/game/controls/field_controls_world.h"

namespace {

using tovek::harvora::FieldControl;

// Takes every left press: a HUD control lying above the field.
class PressTaker : public tovek::tandry::Control {
public:
    // Covers the same 800 x 600 area as the field, so no click in the window can miss it.
    explicit PressTaker(tovek::tandry::Control* parent) : Control(parent, std::string()) {
        set_position({0, 0});
        set_dimensions({800, 600});
    }
    // Asks only for select presses, by the event's type; other events are not claimed.
    tovek::tandry::EventFilterResult wants_event(const tovek::tandry::events::Event& event) override {
        return dynamic_cast<const tovek::tandry::SelectPressEvent*>(&event) != nullptr;
    }
    // Returning true reports the press as handled, which keeps it from the field below.
    tovek::tandry::EventResult on_event(const tovek::tandry::events::Event&) override { return true; }
};

game_screens_test::DriverConfiguration field_configuration(bool cheats) {
    game_screens_test::DriverConfiguration configuration;
    configuration.cheats_enabled = cheats;
    return configuration;
}

// Each test runs twice, the parameter telling whether cheats are enabled, so expectations about
// developer keys compare with cheats() instead of a fixed value.
class FieldControlTest : public ::testing::TestWithParam<bool> {
protected:
    // The cheats setting has to be passed here, because the world starts its driver with the
    // configuration in its own constructor.
    FieldControlTest() : world_(field_configuration(GetParam())) {}
    void SetUp() override {
        // The first call of farm() enters location_1 and starts its day, so every test begins with
        // a running farm.
        field_ = std::make_unique<FieldControl>(world_.root(), &farm());
    }
    // The field goes while its root control and the farm still exist. The member order gives the
    // same: field_ is declared after world_ and so destroyed before it.
    void TearDown() override { field_.reset(); }

    tovek::harvora::Zeda& farm() { return world_.farm(); }
    bool cheats() const { return GetParam(); }
    // An update for the queued input, and one more for what it queued.
    void settle() { world_.driver().run(2); }

    field_controls_test::ControlsWorld world_;
    std::unique_ptr<FieldControl> field_;
};

TEST_P(FieldControlTest, ListensToTheGamesEventsWhileItExists) {
    // A reference, not a copy: the second count must see the list as it is after the field has
    // gone.
    auto& listeners = world_.game().events().listeners();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), field_->hint_layer().listener()), 1);
    EXPECT_EQ(field_->dimensions(), tovek::math::Dimensions2I(800, 600));
    // Fetched before the reset, since the field cannot be asked afterwards. The pointer is then
    // only compared, never followed.
    auto* listener = field_->hint_layer().listener();
    field_.reset();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), listener), 0);
}

TEST_P(FieldControlTest, EmptyGroundShowsTheNormalCursor) {
    EXPECT_EQ(field_->cursor_kind(), tovek::harvora::cursor_none);
    // Makes sure that the farm itself has nothing to show at this point; otherwise the check below
    // would not test the change from none to normal.
    ASSERT_EQ(farm().cursor_kind_at({5, 595}), tovek::harvora::cursor_none);
    world_.driver().move_mouse(5, 595);
    settle();
    EXPECT_EQ(field_->cursor_kind(), tovek::harvora::cursor_normal) << "kind 0 is shown as the normal cursor";
    EXPECT_EQ(world_.driver().app().cursor_manager().kind(), 1);
}

TEST_P(FieldControlTest, ClicksHitBugsUnlessAControlAboveTookThem) {
    ASSERT_TRUE(farm().spawn_bug("snail", {400, 300}));
    tovek::harvora::Bug* snail = farm().bugs().back().get();
    const float life = snail->life();
    {
        // Made after the field on the same root, so it lies above it. The click is settled inside
        // the block, while the control still exists; after the block the same click at the same
        // point reaches the snail.
        PressTaker hud(world_.root());
        world_.driver().click(400, 300);
        settle();
        EXPECT_EQ(snail->life(), life) << "the HUD above took the press";
    }
    world_.driver().click(400, 300);
    settle();
    EXPECT_LT(snail->life(), life);
}

TEST_P(FieldControlTest, DeveloperKeysActOnlyWithCheats) {
    // Pairs a key with the getter of the display it switches, so one loop can check them all.
    struct KeyCase {
        std::uint8_t key;
        bool (FieldControl::*flag)() const;
    };
    const KeyCase cases[] = {
        {'O', &FieldControl::shows_obstacles},
        {'W', &FieldControl::shows_way_map},
        {'B', &FieldControl::shows_routes},
        {'I', &FieldControl::shows_wave_info},
    };
    for (const KeyCase& entry : cases) {
        world_.driver().press(entry.key);
        settle();
        // The getter is called through the raw pointer because unique_ptr has no ->* operator.
        // With cheats the first press turns the display on and the second off; without them it
        // stays off both times.
        EXPECT_EQ((field_.get()->*entry.flag)(), cheats()) << entry.key;
        world_.driver().frame();  // every display drawn once
        world_.driver().press(entry.key);
        settle();
        EXPECT_FALSE((field_.get()->*entry.flag)()) << entry.key << " pressed twice";
    }
    // A day already over would make the last check fail without cheats, whatever the key did. 'F'
    // is kept out of the table because it ends the day instead of switching a display.
    ASSERT_GT(farm().time_left(), 0.0f);
    world_.driver().press('F');
    settle();
    EXPECT_EQ(farm().day_over(), cheats());
}

TEST_P(FieldControlTest, ObstacleOutlinesInBlack) {
    ASSERT_FALSE(farm().obstacles().empty());
    const auto& obstacle = *farm().obstacles().front();
    const tovek::math::Point2I corner = obstacle.position();
    const tovek::math::Dimensions2I size = obstacle.dimensions();
    world_.driver().press('O');
    settle();
    const auto frame = world_.driver().frame();
    // Without cheats no outline is drawn, so there are no pixels to compare.
    if (!cheats()) {
        EXPECT_FALSE(field_->shows_obstacles());
        return;
    }
    // The outline's corners and an edge's middle, where the field's pictures are not black.
    EXPECT_EQ(world_.driver().pixel(frame, corner.x, corner.y), 0u);
    // The far corner lies at position plus size, not one pixel less: an obstacle at (100, 50) of
    // 40 x 20 is checked at (140, 70).
    EXPECT_EQ(world_.driver().pixel(frame, corner.x + size.width, corner.y + size.height), 0u);
    EXPECT_EQ(world_.driver().pixel(frame, corner.x + size.width / 2, corner.y), 0u);
    world_.driver().press('O');
    settle();
    const auto plain = world_.driver().frame();
    // The same pixel must not be black once the outlines are off, which proves that the black came
    // from the outline and not from the picture beneath.
    EXPECT_NE(world_.driver().pixel(plain, corner.x + size.width / 2, corner.y), 0u);
}

// Bool() supplies false and true, and the names end in "Off" and "On", so a failure tells which
// setting it came from.
INSTANTIATE_TEST_SUITE_P(Cheats, FieldControlTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
