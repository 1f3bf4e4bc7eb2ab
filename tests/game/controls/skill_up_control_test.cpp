// The notice of a special skill: its text and bar family by the skill's name, the gain applied
// to the table once, the bar's two parts in pixels, the one-second fade and the picture
// rendered once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/skill_up_control.h"
#include "game/world/skill_table.h"
#include "tests/game/controls/field_controls_world.h"

namespace {

using tovek::harvora::SkillTable;
using tovek::harvora::SkillUpControl;

struct SkillUpFamilyCase {
    const char* skill;
    const char* family;
    const wchar_t* text;
};

// The pixel of a picture without its alpha.
std::uint32_t skill_up_rgb(Lumo::MemoryImage& picture, int x, int y) {
    return picture.GetBits()[static_cast<std::size_t>(y) * picture.GetWidth() + x] & 0xFFFFFFu;
}

// The control drawn alone on black.
std::unique_ptr<Lumo::MemoryImage> skill_up_frame(SkillUpControl& notice) {
    auto frame = std::make_unique<Lumo::MemoryImage>();
    frame->CreateEmpty(200, 100);
    Lumo::Graphics graphics(frame.get());
    graphics.SetColor(Lumo::Color(0, 0, 0));
    graphics.FillRect(0, 0, 200, 100);
    notice.render_at(graphics, 0, 0);
    return frame;
}

class SkillUpControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own pictures over the sample's; the bar's frame and its glass hidden.
        world_.picture_over_shipped("data/game/level_up/special_skills/paper_sheet", 100, 60, 0xFF808080u);
        world_.picture_over_shipped("data/game/level_up/progress", 40, 6, 0xFFFFFFFFu);
        world_.picture_over_shipped("data/game/level_up/special_skills/progress_back", 1, 1, 0x00000000u);
        world_.picture_over_shipped("data/game/level_up/glass", 1, 1, 0x00000000u);
        auto& driver = world_.driver();
        driver.set_language_property("root/game_screen/special_skill_up/progress", "position", "10; 40");
        // The sample's notice has its own font, bar colour and bar place: the test's are these.
        driver.set_language_property("root/game_screen/special_skill_up", "font", "root/font/default");
        driver.set_language_property("root/game_screen/special_skill_up/progress", "progress_pos", "0; 0");
        driver.set_language_property("root/game_screen/special_skill_up/progress", "next_progress_color", "255; 0; 0");
        driver.set_language_property("root/game_screen/special_skill_up/text", "position", "0; 0");
        driver.set_language_property("root/game_screen/special_skill_up/text", "dimensions", "100; 20");
        driver.set_language_property("root/game_screen/special_skill_up/progress/attack_specific", "progress_color",
                                     "0; 255; 0");
    }

    SkillTable& skills() { return world_.game().skills(); }

    field_controls_test::ControlsWorld world_;
};

TEST_F(SkillUpControlTest, NamesTheSkillByItsFamily) {
    const SkillUpFamilyCase cases[] = {
        {"new_product_specific_romashka", "new_product_specific", L"You know Camomile better now!"},
        {"attack_specific_snail", "attack_specific", L"You fight the snail better now!"},
        {"attack", "attack", L"Your fighting has grown!"},
        // A prefix later in the name makes no family.
        {"super_attack_specific_snail", "super_attack_specific_snail",
         L"Your root/skill_characteristic_names/@super_attack_specific_snail has grown!"},
    };
    for (const SkillUpFamilyCase& entry : cases) {
        SkillUpControl notice(skills(), entry.skill, 0.05f);
        EXPECT_EQ(notice.progress_name(), entry.family) << entry.skill;
        EXPECT_EQ(notice.text(), entry.text) << entry.skill;
    }
}

TEST_F(SkillUpControlTest, AppliesTheGainOnceAndShowsItOnTheBar) {
    // The family's limit is 0.5: 0.1 is a fifth of it.
    skills().add("attack_specific_snail", 0.1f);
    SkillUpControl notice(skills(), "attack_specific_snail", 0.1f);
    EXPECT_FLOAT_EQ(notice.progress_before(), 0.2f);
    EXPECT_FLOAT_EQ(notice.progress_after(), 0.4f);
    EXPECT_FLOAT_EQ(skills().value("attack_specific_snail"), 1.2f);
    EXPECT_EQ(notice.dimensions(), tovek::math::Dimensions2I(100, 60));

    // A hundred steps of 0.01 s add up to just under 1 in floats: the next one completes it.
    for (int step = 0; step < 100; ++step) notice.update(0.01f);
    EXPECT_LT(notice.alpha(), 1.0f);
    notice.update(0.01f);
    EXPECT_EQ(notice.alpha(), 1.0f);
    auto frame = skill_up_frame(notice);
    auto frame_again = skill_up_frame(notice);
    EXPECT_FLOAT_EQ(skills().value("attack_specific_snail"), 1.2f) << "drawing applies nothing";
    // 40 columns: 8 reached (the family's green), 8 gained (red), then the paper.
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 10, 42), 0x00FF00u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 17, 45), 0x00FF00u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 18, 42), 0xFF0000u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 25, 42), 0xFF0000u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 26, 42), 0x808080u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 10, 46), 0x808080u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame_again, 18, 42), 0xFF0000u));
}

TEST_F(SkillUpControlTest, SkillAtItsLimitShowsNoSecondPart) {
    skills().add("attack_specific_snail", 0.5f);
    SkillUpControl notice(skills(), "attack_specific_snail", 0.1f);
    EXPECT_FLOAT_EQ(notice.progress_before(), 1.0f);
    EXPECT_FLOAT_EQ(notice.progress_after(), 1.0f);
    notice.update(1.0f);
    auto frame = skill_up_frame(notice);
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 49, 42), 0x00FF00u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*frame, 50, 42), 0x808080u));
}

TEST_F(SkillUpControlTest, FadesInOverOneSecondAndRendersOnce) {
    SkillUpControl notice(skills(), "attack", 0.25f);
    auto hidden = skill_up_frame(notice);
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*hidden, 50, 30), 0x000000u)) << "nothing at alpha 0";
    Lumo::MemoryImage* rendered = notice.picture();
    ASSERT_NE(rendered, nullptr);

    for (int step = 0; step < 50; ++step) notice.update(0.01f);
    EXPECT_NEAR(notice.alpha(), 0.5f, 1e-4f);
    auto half = skill_up_frame(notice);
    const std::uint32_t grey = skill_up_rgb(*half, 50, 30);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 0x40, 3) << "half of the paper's grey on black";

    // A later layout change keeps the picture already rendered.
    world_.driver().set_language_property("root/game_screen/special_skill_up/progress", "progress_pos", "5; 5");
    notice.update(1.0f);
    auto full = skill_up_frame(notice);
    EXPECT_EQ(notice.picture(), rendered);
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*full, 50, 30), 0x808080u));
    EXPECT_TRUE(field_controls_test::near_rgb(skill_up_rgb(*full, 10, 42), 0xFF0000u)) << "the bar stays where it was rendered";
}

}  // namespace
