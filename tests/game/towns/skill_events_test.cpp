/*
 * Counts harvests and kills against schedules read from XML and checks the skill gains they pay.
 * An event key such as 'attack_specific_beetle' uses its own schedule if it has one; otherwise a
 * copy of a generic one is counted down under that key, as long as the skill is below its limit. A
 * schedule is dropped when its last step has paid, and gains add up until take_gained_skills hands
 * them out. The fixture tests work on SkillEvents directly, down to the bytes of its record, while
 * the last two go through the events of a whole game.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/world/game.h"
#include "game/world/skill_events.h"
#include "game/world/skill_table.h"
#include "game/zeda/bug.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/xml/xml_node.h"
#include "tests/game/towns/town_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using game_world_test::Bytes;
using tovek::harvora::SkillEvents;
using tovek::harvora::SkillTable;

// gather_product pays 0.1 + 0.2 on the third harvest; kill_bugs_specific pays 0.5 on the
// first kill (no "value"); the beetle has its own schedule of two steps.
const char* const events_skills_xml =
    "<character><skill_limits new_product_specific=\"0.4\" attack_specific=\"0.6\"/><events>"
    "<gather_product><s1 value=\"3\"><new_product_specific k=\"0.1\"/><bonus k=\"0.2\"/><none/></s1></gather_product>"
    "<kill_bugs_specific><s1><attack_specific k=\"0.5\"/></s1></kill_bugs_specific>"
    "<attack_specific_beetle><s1 value=\"0\"><attack_specific k=\"0.1\"/></s1>"
    "<s2 value=\"2\"><attack_specific k=\"0.3\"/></s2></attack_specific_beetle>"
    "</events></character>";

class SkillEventsTest : public ::testing::Test {
protected:
    // Also called by hand from the table test, where it loads fresh schedules for each row.
    void SetUp() override {
        tovek::tandry::xml::XmlNodeReader document;
        ASSERT_TRUE(document.load(folder_.write("skills.xml", events_skills_xml)));
        skills_.load(document);
        events_.load(document);
    }
    void count(const std::string& key, int times = 1) {
        // rfind from position 0 can match only at the start, so this asks for the prefix. It
        // chooses the generic schedule: 'attack_specific_ant' counts as a bug,
        // 'new_product_specific_romashka' as a product.
        const bool bug = key.rfind(SkillEvents::bug_prefix, 0) == 0;
        for (int i = 0; i < times; ++i)
            events_.count_event(skills_, key, bug ? SkillEvents::bug_fallback : SkillEvents::product_fallback);
    }
    float gained(const std::string& key) const {
        // -1 stands for a missing entry, so that it can be told from a gain of 0.
        const auto found = events_.gained().find(key);
        return found == events_.gained().end() ? -1.0f : found->second;
    }

    test_support::TempFolder folder_{"harvora-skill-events"};
    SkillTable skills_;
    SkillEvents events_;
};

TEST_F(SkillEventsTest, SchedulesAsATable) {
    struct Case {
        const char* key;
        int times;
        float gained;    // -1: nothing gained
        int steps_left;  // -1: no entry
    };
    // Three harvests use up the only step, so the copy disappears, and the fourth starts a new
    // one. The ant is paid 0.5 by a new copy at each kill. The beetle gets 0.1 at the first kill
    // and 0.3 two kills later; then its own schedule is used up and the fourth kill pays the
    // generic 0.5, which makes 0.9 in all.
    const std::vector<Case> cases = {
        {"new_product_specific_romashka", 2, -1.0f, 1},
        {"new_product_specific_romashka", 3, 0.1f + 0.2f, -1},
        {"new_product_specific_romashka", 4, 0.1f + 0.2f, 1},
        {"attack_specific_ant", 1, 0.5f, -1},
        {"attack_specific_ant", 2, 1.0f, -1},
        {"attack_specific_beetle", 1, 0.1f, 1},
        {"attack_specific_beetle", 2, 0.1f, 1},
        {"attack_specific_beetle", 3, 0.1f + 0.3f, -1},
        {"attack_specific_beetle", 4, 0.1f + 0.3f + 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " x" + std::to_string(c.times));
        events_ = SkillEvents();
        SetUp();
        count(c.key, c.times);
        EXPECT_FLOAT_EQ(gained(c.key), c.gained);
        const auto found = events_.events().find(c.key);
        // The size is the number of steps still to be paid; a schedule without steps does not stay
        // in the map.
        EXPECT_EQ(found == events_.events().end() ? -1 : static_cast<int>(found->second.size()), c.steps_left);
        EXPECT_EQ(events_.events().count("gather_product"), 1u) << "the generic schedule stays";
    }
}

TEST_F(SkillEventsTest, AMaxedSkillWithoutItsOwnScheduleGainsNothing) {
    // 0.6 is the limit the document sets for attack_specific, so the skill is full at once. Being
    // full only stops the use of the generic schedule; the beetle has its own and still gains.
    skills_.add("attack_specific_ant", 0.6f);
    ASSERT_TRUE(skills_.is_maxed("attack_specific_ant"));
    count("attack_specific_ant", 3);
    EXPECT_TRUE(events_.gained().empty());
    EXPECT_EQ(events_.events().count("attack_specific_ant"), 0u);
    skills_.add("attack_specific_beetle", 0.6f);
    count("attack_specific_beetle");
    EXPECT_FLOAT_EQ(gained("attack_specific_beetle"), 0.1f) << "its own schedule still runs";
}

TEST_F(SkillEventsTest, TakingTheGainsEmptiesThem) {
    // The old entry shows both rules: a call without gains leaves the map alone, and a call with
    // gains replaces the contents instead of adding to them.
    std::map<std::string, float> out{{"old", 1.0f}};
    EXPECT_FALSE(events_.take_gained_skills(out));
    EXPECT_EQ(out, (std::map<std::string, float>{{"old", 1.0f}})) << "untouched";
    count("attack_specific_ant");
    EXPECT_TRUE(events_.take_gained_skills(out));
    EXPECT_EQ(out, (std::map<std::string, float>{{"attack_specific_ant", 0.5f}}));
    EXPECT_TRUE(events_.gained().empty());
}

TEST_F(SkillEventsTest, RecordBytes) {
    tovek::tandry::xml::XmlNodeReader document;
    ASSERT_TRUE(document.load(
        folder_.write("small.xml",
                      "<character><events><gather_product><s value=\"3\"><b k=\"0.25\"/><a k=\"0.5\"/></s>"
                      "</gather_product></events></character>")));
    SkillEvents events;
    events.load(document);
    events.count_event(skills_, "new_product_specific_x", SkillEvents::product_fallback);
    // This document has no kill_bugs_specific, so the kill finds no schedule and must leave no
    // trace in the record.
    events.count_event(skills_, "attack_specific_ant", SkillEvents::bug_fallback);
    Bytes step;
    // The gains are written in name order, 'a' before 'b', though the document has them the other
    // way round.
    step.i32(0).f32(3.0f).i32(2).text("a").f32(0.5f).text("b").f32(0.25f);
    Bytes counted;
    // The same step after one harvest: its value has gone from 3 down to 2, while the generic
    // schedule keeps its 3.
    counted.i32(0).f32(2.0f).i32(2).text("a").f32(0.5f).text("b").f32(0.25f);
    Bytes expected;
    expected.i32(0).i32(0).i32(2).text("gather_product").i32(1).raw(step.str());
    expected.text("new_product_specific_x").i32(1).raw(counted.str());
    EXPECT_EQ(game_world_test::written_record([&](tovek::io::OStream& out) { write_skill_events(out, events); }),
              expected.str());
}

TEST_F(SkillEventsTest, APartlyCountedStepSurvivesSaveAndLoad) {
    // Two of the three harvests; the third follows after loading and must pay at once, which works
    // only if the record keeps the remaining count.
    count("new_product_specific_romashka", 2);
    const std::string record =
        game_world_test::written_record([&](tovek::io::OStream& out) { write_skill_events(out, events_); });
    SkillEvents loaded;
    std::stringbuf buffer(record);
    tovek::io::IStream in(&buffer);
    in.exceptions(0);
    read_skill_events(in, loaded);
    ASSERT_FALSE(in.failed());
    loaded.count_event(skills_, "new_product_specific_romashka", SkillEvents::product_fallback);
    ASSERT_EQ(loaded.gained().count("new_product_specific_romashka"), 1u);
    EXPECT_FLOAT_EQ(loaded.gained().at("new_product_specific_romashka"), 0.1f + 0.2f);
}

TEST(SkillEventsHarvest, OnlyAPlantedVegetationCounts) {
    town_test::TownGame world;
    tovek::harvora::Game& game = world.game();
    ASSERT_EQ(game.skill_events().events().count("gather_product"), 1u);
    // Has the name of a real crop but is not planted, so its harvest must not even start a
    // schedule.
    tovek::harvora::Vegetation loose;
    loose.set_name("romashka");
    game.events().product_harvest(&loose, nullptr);
    EXPECT_EQ(game.skill_events().events().count("new_product_specific_romashka"), 0u);
    const auto planted = world.farm().planted();
    ASSERT_FALSE(planted.empty());
    for (int i = 0; i < 3; ++i)
        game.events().product_harvest(planted.front().get(), nullptr);
    std::map<std::string, float> gains;
    ASSERT_TRUE(game.skill_events().take_gained_skills(gains));
    EXPECT_EQ(gains.count("new_product_specific_" + std::string(planted.front()->name())), 1u);
}

}  // namespace

namespace {

TEST(SkillEventsBugs, AKillOnAFarmCountsItsAttackEvent) {
    town_test::TownGame world;
    test_support::TempFolder folder("harvora-skill-bugs");
    tovek::tandry::xml::XmlNodeReader document;
    ASSERT_TRUE(document.load(folder.write("skills.xml", events_skills_xml)));
    tovek::harvora::Game& game = world.game();
    // Loads the schedules of the fixture tests, under which killing an ant pays 0.5, so two kills
    // make 1.0.
    game.skill_events().load(document);
    tovek::harvora::Bug ant("ant", tovek::math::Point2F(400, 300), &world.farm());
    game.events().bug_die(&ant);
    game.events().bug_die(&ant);
    std::map<std::string, float> gains;
    ASSERT_TRUE(game.skill_events().take_gained_skills(gains));
    EXPECT_EQ(gains, (std::map<std::string, float>{{"attack_specific_ant", 1.0f}})) << "a fresh schedule for each kill";
    EXPECT_EQ(game.skill_events().events().count("attack_specific_ant"), 0u);
}

}  // namespace
