// The day-end screen: its button, Escape and Enter leave the farm and pop it together with the
// farm screen; other keys do nothing; its shutdown hook leaves the farm while it exists and
// is gone with it.
#include "game/screens/continue_day_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/screens/root_control.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/game/screens/readme_keys.h"

namespace {

using namespace tovek::harvora;

// Puts the day-end screen over a plain filled one that stands in for the farm, drives it by
// button, key, shutdown and direct call, then looks at the screen stack and at whether the game is
// still on the farm. open_over_farm enters the farm before it builds the day-end screen, and hands
// that screen to the test while the fixture keeps the one below. The stack is given bare pointers,
// so both screens have to be popped before either is destroyed.
class DayEndTest : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        start_new_adventure("Ann");
        // A fatal failure inside the helper returns from the helper only; without this check SetUp
        // would go on to use a game that may not have been started.
        ASSERT_FALSE(HasFatalFailure());
        session().game()->set_location_name("location_1");
    }
    Game& world() { return *session().game(); }

    // A stand-in farm screen with the day-end screen over it, the game on the farm.
    std::unique_ptr<ContinueDayScreen> open_over_farm() {
        farm_ = std::make_unique<game_app_test::FillScreen>(app(), 0xFF306030u);
        screens().push_screen(farm_.get());
        world().enter_zeda();
        auto day_end = std::make_unique<ContinueDayScreen>(session());
        show_modal(*day_end);
        return day_end;
    }

    std::unique_ptr<game_app_test::FillScreen> farm_;
};

TEST_F(DayEndTest, TheButtonEscapeAndEnterLeaveTheFarm) {
    readme_keys::expect_readme_row(readme_keys::escape_or_enter_at_the_day_end);
    const struct {
        const char* what;
        std::uint8_t key;  // 0: the button
        bool leaves;
    } cases[] = {
        {"button", 0, true},
        {"escape", platform::vk::Escape, true},
        {"enter", platform::vk::Return, true},
        {"space", platform::vk::Space, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto day_end = open_over_farm();
        ASSERT_TRUE(world().is_in_zeda());
        EXPECT_EQ(game_.stack_size(), 3u);
        if (c.key == 0) {
            click_centre(day_end->cancel_button());
        } else {
            game_.press(c.key);
        }
        update(4);
        EXPECT_EQ(only_first_screen(), c.leaves);
        EXPECT_EQ(world().is_in_zeda(), !c.leaves);
        // Space leaves both screens up and the game on the farm, so this case undoes by hand what
        // the others undo by leaving: the day-end screen is popped first, then the farm's, and the
        // next case starts from the first screen alone.
        if (!c.leaves) {
            screens().pop_screen();
            screens().pop_screen();
            update(2);
            world().leave_zeda();
        }
        ASSERT_TRUE(only_first_screen());
        day_end.reset();
        farm_.reset();
    }
}

// The hook is followed by count and by effect: one callback more while the screen lives, the old
// count once it is destroyed. The farm is then entered again, and a second shutdown call has to
// leave the game there.
TEST_F(DayEndTest, TheShutdownHookLeavesTheFarmWhileTheScreenExists) {
    const std::size_t before = app().shutdown_callback_count();
    auto day_end = open_over_farm();
    EXPECT_EQ(app().shutdown_callback_count(), before + 1);
    app().OnBeforeShutdown();
    EXPECT_FALSE(world().is_in_zeda());
    // Nothing asked to leave: the screens stay.
    update(2);
    EXPECT_EQ(game_.stack_size(), 3u);
    screens().pop_screen();
    screens().pop_screen();
    update(2);
    day_end.reset();
    EXPECT_EQ(app().shutdown_callback_count(), before);
    world().enter_zeda();
    app().OnBeforeShutdown();
    EXPECT_TRUE(world().is_in_zeda());
    world().leave_zeda();
}

TEST_F(DayEndTest, TheButtonShowsItsLabelAsWritten) {
    ContinueDayScreen day_end(session());
    EXPECT_EQ(day_end.cancel_button().label(), L"Back to town");
    EXPECT_FALSE(day_end.leave_requested());
}

TEST_F(DayEndTest, LooksAsItsGoldenPicture) {
    auto day_end = open_over_farm();
    expect_golden("continue_day");
    // Leaves the way the button does, with updates to carry it out, before the local screen is
    // destroyed.
    day_end->request_leave();
    update(3);
}

}  // namespace
