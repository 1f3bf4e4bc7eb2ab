// The level-up panel: the random pre-selection and its preview, the helper's skills without a
// helper, a skill at its last level, the point spent once (also with nothing selectable), the
// two-colour bar in pixels and the description of the hovered skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/level_up_control.h"
#include "game/world/game_parts.h"
#include "game/world/skill_table.h"
#include "tests/game/controls/field_controls_world.h"

namespace {

using tovek::harvora::LevelUpControl;
using tovek::harvora::ProgressSpot;

// Pixels lie row by row, so the index is y times the width plus x: in a picture 60 wide, (5, 3) is
// element 185. The mask drops the alpha byte, leaving the colour alone to compare. Nothing checks
// the range, so x and y must lie inside the picture.
std::uint32_t level_up_rgb(Lumo::MemoryImage& picture, int x, int y) {
    return picture.GetBits()[static_cast<std::size_t>(y) * picture.GetWidth() + x] & 0xFFFFFFu;
}

// Shared ground for the panel tests. googletest makes a new fixture, and so a new world, for each
// test, and SetUp puts pictures and layout in place before a test builds its panel or bar. The
// tests then call the panel's handlers directly or move the driver's mouse, and read the outcome
// from the game, the panel or the pixels.
class LevelUpControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own pictures over the sample's; the other icons and the glass hidden.
        world_.picture_over_shipped("data/game/level_up/level_up_back", 300, 200, 0xFF306030u);
        // The width of 40 is what the pixel tests count on: a value of 0.25 fills 10 columns, 0.5
        // fills 20.
        world_.picture_over_shipped("data/game/level_up/progress", 40, 6, 0xFFFFFFFFu);
        world_.picture_over_shipped("data/game/level_up/selected", 60, 20, 0xFFFFFF00u);
        world_.picture_over_shipped("data/game/level_up/overed", 60, 20, 0xFF00FFFFu);
        world_.picture_over_shipped("data/game/level_up/fighting", 16, 16, 0xFF800000u);
        world_.picture_over_shipped("data/game/level_up/helper_attack", 16, 16, 0xFF008000u);
        // A grey unlike the green of the enabled icon, so a single pixel tells which of the two
        // forms the panel chose.
        world_.picture_over_shipped("data/game/level_up/helper_attack_disabled", 16, 16, 0xFF404040u);
        world_.picture_over_shipped("data/game/level_up/glass", 1, 1, 0x00000000u);
        // The bars one under the other, 30 pixels apart, in name order.
        int y = 10;
        // The tops run 10, 40, 70, 100, 130, 160, each bar 20 high, so 10 free pixels lie between
        // neighbours and the last ends at 180, within the 200 of the back. The hover test relies
        // on these places.
        for (const char* skill : {"fighting", "gardening", "helper_attack", "helper_pour", "helper_product", "trade"}) {
            const std::string group = std::string("root/level_up/progresses/") + skill;
            world_.driver().set_language_property(group, "position", "100; " + std::to_string(y));
            world_.driver().set_language_property(group, "dimensions", "60; 20");
            world_.driver().set_language_property(group + "/progress", "position", "0; 0");
            y += 30;
        }
    }

    tovek::harvora::Game& game() { return world_.game(); }
    // Names of the selecters that are enabled.
    static std::vector<std::string> selectable(const LevelUpControl& panel) {
        // Names keep the order in which the panel's selecters are walked. The caller compares
        // whole vectors, so a different order fails as surely as a missing name.
        std::vector<std::string> names;
        for (const auto& [name, selecter] : panel.selecters())
            if (selecter->is_enabled()) names.push_back(name);
        return names;
    }
    // Levels enough for a few points.
    void earn_points() {
        game().add_experience(200);
        // Two points, not one: after the first is spent another is left, so a second click that
        // wrongly spent again would show in the count. A failed ASSERT here only leaves this
        // helper; the calling test runs on.
        ASSERT_GE(game().skill_points(), 2);
    }

    field_controls_test::ControlsWorld world_;
};

TEST_F(LevelUpControlTest, PreselectsAtRandomAmongTheLearnableSkillsAndPreviewsIt) {
    for (std::uint32_t seed : {1u, 7u, 12345u}) {
        tovek::game_random().seed(seed);
        // A separate generator with the same seed foretells the panel's draw. That holds only
        // while nothing else draws from game_random() between the seeding and the making of the
        // panel.
        tovek::GameRandom expected(seed);
        const std::vector<std::string> candidates = {"fighting", "gardening", "trade"};
        // The draw is reduced modulo the three candidates, so their order matters: a draw of 7
        // gives 7 % 3 = 1, which is "gardening".
        const std::string chosen = candidates[static_cast<std::size_t>(expected.next()) % candidates.size()];
        LevelUpControl panel(&world_.session(), false);
        EXPECT_EQ(selectable(panel), candidates);
        ASSERT_NE(panel.selection(), nullptr);
        EXPECT_EQ(panel.selection()->name(), chosen) << "seed " << seed;
        const auto& record = panel.level_progress().at(chosen);
        EXPECT_LT(record.progress, record.next_progress);
        // The bar must carry the same two values as the skill's record: the share reached now and
        // the share one more level would give.
        EXPECT_FLOAT_EQ(panel.selection()->progress_spot().value(), record.progress);
        EXPECT_FLOAT_EQ(panel.selection()->progress_spot().next_value(), record.next_progress);
        EXPECT_EQ(panel.dimensions(), tovek::math::Dimensions2I(300, 200));
        EXPECT_TRUE(panel.level_up_button().is_visible());
        EXPECT_FALSE(panel.ok_button().is_visible());
    }
}

TEST_F(LevelUpControlTest, HelperSkillsNeedAHelperWhenSpending) {
    LevelUpControl spending(&world_.session(), false);
    for (const char* skill : {"helper_attack", "helper_pour", "helper_product"})
        EXPECT_FALSE(spending.selecter(skill)->is_enabled()) << skill;
    // The icons, in the skills' name order, show the helper's skills in their disabled form,
    // the others plainly (the test's two pictures stand over the sample's).
    std::vector<std::uint32_t> icon_colours;
    // An icon without a picture is entered as 0 rather than skipped, so that index 2 still means
    // the third skill by name.
    for (const auto& icon : spending.icons())
        icon_colours.push_back(icon->image ? icon->image->GetPixel(1, 1).ToInt() & 0xFFFFFFu : 0u);
    // Fatal on purpose, as the lines after it index into the vector.
    ASSERT_EQ(icon_colours.size(), 6u);
    EXPECT_EQ(icon_colours[0], 0x800000u) << "fighting";
    EXPECT_EQ(icon_colours[2], 0x404040u) << "helper_attack, disabled";

    LevelUpControl view(&world_.session(), true);
    EXPECT_TRUE(view.selecter("helper_attack")->is_enabled());
    EXPECT_FALSE(view.level_up_button().is_visible());
    EXPECT_TRUE(view.ok_button().is_visible());
    // Selectable for a look, with no preview.
    view.selecter("helper_attack")->select();
    EXPECT_EQ(view.selection(), view.selecter("helper_attack"));
    // Equal values mean that no previewed part is left to draw beyond the reached one.
    EXPECT_EQ(view.selecter("helper_attack")->progress_spot().next_value(),
              view.selecter("helper_attack")->progress_spot().value());
    view.on_ok_clicked();
    EXPECT_TRUE(view.closed());
}

// A hired helper that stays off every farm: the panel only asks whether there is one.
class IdleHelper : public tovek::harvora::HelperSite {
public:
    void enter_zeda(tovek::harvora::ZedaSite&) override {}
    void rejoin_zeda(tovek::harvora::ZedaSite&) override {}
    void leave_zeda() override {}
    void write(tovek::io::OStream&) const override {}
    void read(tovek::io::IStream&) override {}
};

TEST_F(LevelUpControlTest, TheHelpersHalfStaysEmptyUntilAHelperIsHired) {
    world_.driver().set_language_property("root/level_up/helper", "position", "250; 150");
    world_.driver().set_language_property("root/level_up/helper", "dimensions", "20; 20");
    world_.picture_over_shipped("data/game/level_up/helper", 20, 20, 0xFF0000FFu);
    // Both forms of the helper picture get the same blue, so the check does not depend on which
    // one is drawn.
    world_.picture_over_shipped("data/game/level_up/helper_highlight", 20, 20, 0xFF0000FFu);
    // Draws the panel on a fresh canvas of the back's size and reads one pixel. The helper is laid
    // out at 250 to 269 across and 150 to 169 down, so (260, 160) falls well inside it.
    const auto helper_place = [](LevelUpControl& panel) {
        Lumo::MemoryImage frame;
        frame.CreateEmpty(300, 200);
        Lumo::Graphics graphics(&frame);
        panel.on_draw(graphics);
        return level_up_rgb(frame, 260, 160);
    };
    const struct {
        bool hired;
        bool view_only;
        std::uint32_t shown;
        const char* what;
    } cases[] = {
        {false, false, 0x306030u, "spending without a helper: the alcove stays empty, the back shows"},
        {false, true, 0x0000FFu, "the view shows the helper"},
        {true, false, 0x0000FFu, "spending with a helper: the helper"},
    };
    for (const auto& c : cases) {
        // The helper is set or removed before the panel is made, and each panel is gone before the
        // next case changes it.
        game().set_helper(c.hired ? std::make_shared<IdleHelper>() : nullptr);
        LevelUpControl panel(&world_.session(), c.view_only);
        // Selects a skill only where the panel has not preselected one, so that all three cases
        // are drawn with a selection.
        if (!panel.selection())
            panel.selecter("fighting")->select();
        const std::uint32_t shown = helper_place(panel);
        EXPECT_TRUE(field_controls_test::near_rgb(shown, c.shown)) << c.what << ": " << std::hex << shown;
    }
    game().set_helper(nullptr);
}

TEST_F(LevelUpControlTest, SkillAtItsLastLevelCannotBeSelected) {
    std::map<std::string, tovek::harvora::SkillLevelProgress> progress;
    for (int level = 0; level < 3; ++level) {
        // The records are read again before each step, so every level is applied from the state
        // the one before it left.
        game().skills().level_progress(progress);
        game().skills().apply_level(progress.at("fighting"));
    }
    for (bool view_only : {false, true}) {
        LevelUpControl panel(&world_.session(), view_only);
        EXPECT_FALSE(panel.selecter("fighting")->is_enabled()) << view_only;
        // Being disabled must also keep the skill out of the preselection, whatever else is
        // selected or if nothing is.
        EXPECT_NE(panel.selection(), panel.selecter("fighting"));
    }
}

TEST_F(LevelUpControlTest, SpendsOnePointOnceOnTheSelectedSkill) {
    earn_points();
    const std::int32_t points = game().skill_points();
    LevelUpControl panel(&world_.session(), false);
    panel.selecter("trade")->select();
    panel.on_level_up_clicked();
    EXPECT_TRUE(panel.level_applied());
    EXPECT_EQ(game().skill_points(), points - 1);
    EXPECT_EQ(game().skills().level("trade"), 1);
    // The same panel is clicked again while the game still has a point, so it is the panel's own
    // level_applied state, not an empty purse of points, that is put to the test.
    panel.on_level_up_clicked();
    EXPECT_EQ(game().skill_points(), points - 1) << "a second click does nothing";
    EXPECT_EQ(game().skills().level("trade"), 1);
}

TEST_F(LevelUpControlTest, WithNothingSelectedThePointIsUsedUpAlone) {
    earn_points();
    const std::int32_t points = game().skill_points();
    LevelUpControl panel(&world_.session(), false);
    ASSERT_NE(panel.selection(), nullptr);
    // A spending panel starts with a random selection, which has to be cleared first to reach the
    // case with none.
    panel.selection()->deselect();
    ASSERT_EQ(panel.selection(), nullptr);
    // Plain auto makes a copy, so this is a snapshot from before the click and not a view that
    // would change with it.
    const auto levels = game().skills().levels_taken();
    panel.on_level_up_clicked();
    EXPECT_TRUE(panel.level_applied());
    EXPECT_EQ(game().skill_points(), points - 1);
    EXPECT_EQ(game().skills().levels_taken(), levels);
}

TEST_F(LevelUpControlTest, WithoutAPointNothingIsLearned) {
    // Guards the premise: with a point in hand the click below would learn the skill.
    ASSERT_EQ(game().skill_points(), 0);
    LevelUpControl panel(&world_.session(), false);
    panel.selecter("trade")->select();
    panel.on_level_up_clicked();
    EXPECT_FALSE(panel.level_applied());
    EXPECT_EQ(game().skills().level("trade"), 0);
}

TEST_F(LevelUpControlTest, BarDrawsReachedAndPreviewedPartsInTwoColours) {
    world_.driver().set_language_property("root/level_up/progresses/probe/progress", "position", "5; 2");
    // Only the colour of the reached part is set; the red expected of the previewed part is what
    // the bar shows without a setting from this test.
    world_.driver().set_language_property("root/level_up/progresses/probe/progress", "progress_color", "0; 0; 255");
    ProgressSpot bar(world_.root(), "probe");
    Lumo::MemoryImage frame;
    frame.CreateEmpty(60, 10);
    Lumo::Graphics graphics(&frame);
    bar.set_value(0.25f);
    bar.set_next_value(0.5f);
    bar.draw(graphics);
    // 40 columns from x = 5: 10 in the first colour, 10 in the second, then nothing (the
    // hidden glass covers the bar's top left pixel).
    EXPECT_TRUE(field_controls_test::near_rgb(level_up_rgb(frame, 5, 3), 0x0000FFu));
    // The far corner of the reached part: columns 5 to 14, and rows 2 to 7 for a picture 6 high.
    EXPECT_TRUE(field_controls_test::near_rgb(level_up_rgb(frame, 14, 7), 0x0000FFu));
    EXPECT_TRUE(field_controls_test::near_rgb(level_up_rgb(frame, 15, 2), 0xFF0000u));
    EXPECT_TRUE(field_controls_test::near_rgb(level_up_rgb(frame, 24, 2), 0xFF0000u));
    // Column 25 is the first past the preview (5 + 20) and column 4 the last before the bar. The
    // whole value is compared, alpha included, so even a black pixel painted there would fail.
    EXPECT_EQ(frame.GetBits()[2 * 60 + 25], 0u);
    EXPECT_EQ(frame.GetBits()[2 * 60 + 4], 0u);

    Lumo::MemoryImage empty;
    empty.CreateEmpty(60, 10);
    Lumo::Graphics empty_graphics(&empty);
    bar.set_value(0.0f);
    // Without this the preview of 0.5 set above would still be drawn, although the value is 0.
    bar.reset_next_value();
    bar.draw(empty_graphics);
    EXPECT_EQ(empty.GetBits()[3 * 60 + 5], 0u) << "no part at 0";
}

// Drawn while part of the window is redrawn, the bar keeps to that part: there it paints what a
// whole draw paints, the rest keeps its pixels (so a covered screen's grey picture stays whole).
TEST_F(LevelUpControlTest, BarDrawnInARegionPaintsOnlyThere) {
    world_.driver().set_language_property("root/level_up/progresses/probe/progress", "position", "5; 2");
    ProgressSpot bar(world_.root(), "probe");
    bar.set_value(0.25f);
    bar.set_next_value(0.5f);
    // Fills the frame with one opaque grey, so any pixel that differs from it afterwards was
    // painted by the bar.
    const auto grey_frame = [](Lumo::MemoryImage& frame) {
        frame.CreateEmpty(60, 10);
        std::uint32_t* bits = frame.GetBits();
        std::fill(bits, bits + 60 * 10, 0xFF808080u);
        frame.MarkBitsChanged();
    };
    Lumo::MemoryImage whole;
    grey_frame(whole);
    Lumo::Graphics whole_graphics(&whole);
    bar.draw(whole_graphics);
    // Across the end of the reached part (x 15) into the previewed one.
    const Lumo::Rect region(12, 0, 8, 10);
    Lumo::MemoryImage part;
    grey_frame(part);
    Lumo::Graphics part_graphics(&part);
    part_graphics.SetRegion(region);
    bar.draw(part_graphics);
    // Counts the pixels that changed inside the region. Without it the test would also pass if
    // both draws painted nothing there.
    int painted = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t got = part.GetBits()[y * 60 + x];
            if (x >= region.x && x < region.x + region.width) {
                EXPECT_EQ(got, whole.GetBits()[y * 60 + x]) << x << ", " << y;
                painted += got != 0xFF808080u;
            } else {
                EXPECT_EQ(got, 0xFF808080u) << x << ", " << y;
            }
        }
    EXPECT_GT(painted, 0) << "the bar shows in the region";
}

TEST_F(LevelUpControlTest, DescribesTheHoveredSkillBeforeTheSelectedOne) {
    LevelUpControl panel(&world_.session(), false);
    world_.root()->add_child(&panel);
    panel.selecter("fighting")->select();
    // That bar spans 100 to 159 across and 40 to 59 down, so the point is inside it while
    // "fighting" stays the selected skill.
    world_.driver().move_mouse(120, 50);  // over "gardening", the second bar
    world_.driver().run(3);
    ASSERT_NE(panel.described(), nullptr);
    EXPECT_EQ(panel.described()->name(), "gardening");
    world_.driver().frame();
    EXPECT_EQ(panel.description().text(), L"Plants grow faster and thirst less.");
    // Away from every bar.
    world_.driver().move_mouse(20, 190);
    world_.driver().run(3);
    EXPECT_EQ(panel.described()->name(), "fighting");
    world_.driver().frame();
    EXPECT_EQ(panel.description().text(), L"Hit bugs harder.");
    // The panel is a local object hung under the root, so it leaves the tree before its scope
    // ends.
    panel.detach();
}

}  // namespace
