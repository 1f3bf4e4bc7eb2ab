// The level-up screen around a scripted panel: Escape and Enter close it only when the panel
// just shows the progress, the panel's report of a spent point or of its OK closes it, the
// panel sits in the middle, a missing panel is refused, and the balloon is shown once per
// user and only while the screen is the top screen.
#include "game/screens/level_up_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/exception.h"
#include "game/base/user_list.h"
#include "game/controls/level_up_panel.h"
#include "tandry/controls/static_text.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/root_control.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;

// A panel whose reports the test sets.
class ScriptedLevelUpPanel : public LevelUpPanel {
public:
    explicit ScriptedLevelUpPanel(bool view_only) : view_only_(view_only) {
        set_dimensions(tovek::math::Dimensions2I(300, 200));
    }
    bool is_view_only() const override { return view_only_; }
    bool level_applied() const override { return applied; }
    bool closed() const override { return ok_pressed; }

    bool applied = false;
    bool ok_pressed = false;

private:
    bool view_only_;
};

class LevelUpScreenTest : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        start_new_adventure("Ann");
    }
    LevelUpScreen& open(bool view_only) {
        auto panel = std::make_unique<ScriptedLevelUpPanel>(view_only);
        panel_ = panel.get();
        screen_ = std::make_unique<LevelUpScreen>(session(), std::move(panel));
        show_modal(*screen_);
        return *screen_;
    }
    bool closed() {
        update(3);
        return only_first_screen();
    }

    ScriptedLevelUpPanel* panel_ = nullptr;
    std::unique_ptr<LevelUpScreen> screen_;
};

TEST_F(LevelUpScreenTest, EscapeAndEnterCloseOnlyAViewOnlyPanel) {
    const struct {
        bool view_only;
        std::uint8_t key;
        bool closes;
    } cases[] = {
        {true, platform::vk::Escape, true},   {true, platform::vk::Return, true},   {true, platform::vk::Space, false},
        {false, platform::vk::Escape, false}, {false, platform::vk::Return, false}, {false, platform::vk::Space, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view only " << c.view_only << " key " << int(c.key));
        open(c.view_only);
        game_.press(c.key);
        EXPECT_EQ(closed(), c.closes);
        if (!c.closes) {
            panel_->ok_pressed = true;
            ASSERT_TRUE(closed());
        }
    }
}

TEST_F(LevelUpScreenTest, ThePanelsReportsCloseTheScreenOnce) {
    for (bool applied : {true, false}) {
        SCOPED_TRACE(applied ? "level applied" : "ok pressed");
        open(false);
        (applied ? panel_->applied : panel_->ok_pressed) = true;
        EXPECT_TRUE(closed());
        // The report stays set: nothing more is popped.
        update(3);
        EXPECT_EQ(game_.stack_size(), 1u);
    }
}

TEST_F(LevelUpScreenTest, ThePanelSitsInTheMiddle) {
    LevelUpScreen& screen = open(true);
    EXPECT_EQ(screen.control()->dimensions(), tovek::math::Dimensions2I(800, 600));
    EXPECT_EQ(panel_->position(), tovek::math::Point2I(250, 200));
}

TEST_F(LevelUpScreenTest, AMissingPanelIsRefused) {
    try {
        LevelUpScreen screen(session(), nullptr);
        ADD_FAILURE() << "made without a panel";
    } catch (const tovek::Exception& e) {
        EXPECT_STREQ(e.what(), "the level-up panel is not built yet");
    }
}

TEST_F(LevelUpScreenTest, TheBalloonIsShownOncePerUserWhileTheScreenIsOnTop) {
    User& ann = *session().user();
    ASSERT_FALSE(ann.has_seen_hint("level_up_tt_showed"));
    // Covered from the start: no balloon until the cover goes.
    auto panel = std::make_unique<ScriptedLevelUpPanel>(true);
    screen_ = std::make_unique<LevelUpScreen>(session(), std::move(panel));
    auto cover = std::make_unique<game_app_test::FillScreen>(app(), 0xFF000000u);
    screens().push_modal_screen(screen_.get());
    screens().push_modal_screen(cover.get());
    update(5);
    EXPECT_EQ(screen_->balloon(), nullptr);
    EXPECT_FALSE(ann.has_seen_hint("level_up_tt_showed"));
    screens().pop_screen();
    update(3);
    ASSERT_NE(screen_->balloon(), nullptr);
    EXPECT_TRUE(ann.has_seen_hint("level_up_tt_showed"));
    auto* text = dynamic_cast<tovek::tandry::StaticText*>(screen_->balloon()->content());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), L"A new level! Choose a skill to learn.");
    EXPECT_EQ(screen_->balloon()->parent(), screen_->control());
    update(30);
    game_.press(platform::vk::Escape);
    ASSERT_TRUE(closed());

    LevelUpScreen& again = open(true);
    EXPECT_EQ(again.balloon(), nullptr);
}

}  // namespace
