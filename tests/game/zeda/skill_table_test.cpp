// The character's skills: factors moved by level steps within their limits, the families of
// special characteristics, progress for the level-up screen and loading from the document.
#include "game/world/skill_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandry/xml/xml_node.h"
#include "tests/game/app/game_world_fixtures.h"

namespace {

using tovek::harvora::SkillLevelProgress;
using tovek::harvora::SkillTable;

// Loads a table from the given text through a real data folder. The folder object must live until
// load() is done; it is gone when the caller uses the table.
SkillTable table_of(const std::string& xml) {
    game_world_test::DataFolder data(game_world_test::items_xml, xml);
    tovek::tandry::xml::XmlNodeReader document("xml/locations/skills.xml");
    SkillTable table;
    table.load(document);
    return table;
}

TEST(SkillTableTest, StepsMoveFactorsWithinTheirLimits) {
    const SkillTable loaded = table_of(
        "<character><skill_limits buy_goods=\"0.3\" sell_goods=\"0.3\" new_product_specific=\"0.4\" "
        "attack_specific=\"0.6\" new_product=\"0.5\"/></character>");
    // Each row gives the steps in order, the value after each step and the experience at the end,
    // which is the distance of the last value from 1.0. With buy_goods and a limit of 0.3, three
    // steps of 0.2 give 0.8, then 0.7 because only 0.1 is left, then 0.7 again, and the experience
    // stays at 0.3. Buying and new-product factors fall, selling and attack factors rise, and a
    // characteristic without a limit does not move.
    const struct {
        const char* characteristic;
        std::vector<float> steps;
        std::vector<float> values;
        float experience;
    } cases[] = {
        {"buy_goods", {0.2f, 0.2f, 0.2f}, {0.8f, 0.7f, 0.7f}, 0.3f},
        {"sell_goods", {0.2f, 0.2f}, {1.2f, 1.3f}, 0.3f},
        {"new_product", {0.25f}, {0.75f}, 0.25f},
        {"new_product_specific_romashka", {0.3f, 0.3f}, {0.7f, 0.6f}, 0.4f},
        {"attack_specific_snail", {0.5f, 0.5f}, {1.5f, 1.6f}, 0.6f},
        {"no_limit", {0.5f, 0.5f}, {1.0f, 1.0f}, 0.0f},
        {"sell_goods", {0.0f}, {1.0f}, 0.0f},
        {"sell_goods", {-0.1f}, {0.9f}, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characteristic);
        // Each row works on its own copy, since sell_goods occurs three times and must start from
        // 1.0 each time.
        SkillTable table = loaded;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            table.add(c.characteristic, c.steps[i]);
            EXPECT_NEAR(table.value(c.characteristic), c.values[i], 1e-5f) << "after step " << i;
        }
        EXPECT_NEAR(table.experience().at(c.characteristic), c.experience, 1e-6f);
    }
    EXPECT_FLOAT_EQ(loaded.value("sell_goods"), 1.0f) << "never mentioned: 1.0";
    // This name is not in the document; its limit comes from the family entry attack_specific.
    EXPECT_FLOAT_EQ(loaded.limit("attack_specific_bee"), 0.6f);
    EXPECT_FLOAT_EQ(loaded.limit("unknown"), 0.0f);
    // Without a limit there is nothing to divide by, and the progress is 0, not NaN.
    EXPECT_FLOAT_EQ(loaded.progress("no_limit"), 0.0f);
}

TEST(SkillTableTest, MaxedProgressAndNormalised) {
    SkillTable table = table_of("<character><skill_limits sell_goods=\"0.3\" zero=\"0\"/></character>");
    EXPECT_FALSE(table.is_maxed("zero")) << "no step yet, even with limit 0";
    table.add("sell_goods", 0.15f);
    // 0.15 of the limit 0.3 is half the way.
    EXPECT_NEAR(table.progress("sell_goods"), 0.5f, 1e-5f);
    EXPECT_FALSE(table.is_maxed("sell_goods"));
    table.add("sell_goods", 0.15f);
    EXPECT_TRUE(table.is_maxed("sell_goods"));
    // With the whole limit used, the result stays between 0 and 1 whatever second argument is
    // given, and a characteristic without a limit gives 0.
    EXPECT_FLOAT_EQ(table.normalized("sell_goods", 0.6f), 1.0f);
    EXPECT_FLOAT_EQ(table.normalized("sell_goods", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(table.normalized("unknown", 0.6f), 0.0f);
}

TEST(SkillTableTest, LevelProgressAndLevelling) {
    SkillTable table = table_of(game_world_test::skills_xml);
    EXPECT_EQ(table.level("trade"), 0);
    EXPECT_TRUE(table.can_level_up());
    std::map<std::string, SkillLevelProgress> progress;
    table.level_progress(progress);
    ASSERT_EQ(progress.size(), 3u);
    const SkillLevelProgress& trade = progress.at("trade");
    EXPECT_EQ(trade.level, 0);
    EXPECT_EQ(trade.next_steps, (tovek::harvora::SkillSteps{{"buy_goods", 0.2f}, {"sell_goods", 0.1f}}));
    EXPECT_FLOAT_EQ(trade.progress, 0.0f);
    // The next level's steps, 0.2 + 0.1, are divided by the sum of the two limits, 0.6, which
    // gives 0.5.
    EXPECT_NEAR(trade.next_progress, 0.3f / 0.6f, 1e-6f) << "range: the limits of buy_goods and sell_goods";
    const SkillLevelProgress& luck = progress.at("luck");
    EXPECT_FLOAT_EQ(luck.progress, 0.0f) << "no limit anywhere: no range";
    EXPECT_FLOAT_EQ(luck.next_progress, 0.0f) << "so the screen treats it as learned";

    // The reference points into the progress map, so it is used before the map is filled again for
    // the next level.
    table.apply_level(trade);
    EXPECT_NEAR(table.value("buy_goods"), 0.8f, 1e-6f);
    EXPECT_NEAR(table.value("sell_goods"), 1.1f, 1e-6f);
    table.level_progress(progress);
    // An entry holds the steps of the level that was next when the map was filled, so the map is
    // refreshed before the second trade level is applied. That level is the last: no steps remain,
    // and the next progress equals the present one.
    table.apply_level(progress.at("trade"));
    table.level_progress(progress);
    EXPECT_TRUE(progress.at("trade").next_steps.empty());
    EXPECT_FLOAT_EQ(progress.at("trade").next_progress, progress.at("trade").progress);
    // One level each finishes these two families, and with trade finished as well nothing is left
    // to learn.
    table.apply_level(progress.at("fighting"));
    table.apply_level(progress.at("luck"));
    EXPECT_FALSE(table.can_level_up());
    EXPECT_EQ(table.level("unknown"), 0);
}

// Steps and limits are read as their leading number; a negative limit is taken as written, a
// characteristic without "k" (or with no finite number in it) is skipped.
TEST(SkillTableTest, StepsAndLimitsAreTheirLeadingNumbers) {
    const SkillTable table = table_of(
        "<character><skills><trade><l1><buy_goods/><sell_goods k=\"x\"/><attack k=\"0.5\"/><hungry k=\"0.25abc\"/>"
        "<grow_up k=\"inf\"/></l1><l2/></trade>"
        "</skills><skill_limits attack=\"-1\" buy_goods=\"0.5\" odd=\"1,5\" none=\"nan\"/></character>");
    ASSERT_EQ(table.level_tables().at("trade").size(), 2u) << "a level without steps still counts";
    // buy_goods has no "k" and grow_up is infinite, so both are left out. The text "x" has no
    // leading number and gives a step of 0, and "0.25abc" gives 0.25.
    EXPECT_EQ(table.level_tables().at("trade")[0],
              (tovek::harvora::SkillSteps{{"attack", 0.5f}, {"hungry", 0.25f}, {"sell_goods", 0.0f}}));
    // "1,5" stops at the comma and gives 1, while "nan" leaves its entry out altogether.
    EXPECT_EQ(table.limits(), (std::map<std::string, float>{{"attack", -1.0f}, {"buy_goods", 0.5f}, {"odd", 1.0f}}));
    // A document with another root is not an error: it gives a table with no families, in which no
    // level can be taken.
    const SkillTable empty = table_of("<other/>");
    EXPECT_TRUE(empty.levels_taken().empty());
    EXPECT_FALSE(empty.can_level_up());
}

}  // namespace
