// The common parameters of a new game (from "root/common", followed live until released) and
// the experience table of a game.
#include "game/base/common_param.h"
#include "game/world/exp_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/property.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/xml/xml_node.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::CommonParam;
using tovek::harvora::ExpLevels;

// A published registry whose language manager reads the given property XML.
class LanguageProperties {
public:
    // The registry is published by address, so this object must outlive everything that reads
    // properties through it. Only one should exist at a time: a second would replace the first,
    // and its destructor would leave none published.
    explicit LanguageProperties(const std::string& xml) {
        tovek::tandry::set_property_manager_registry(&registry_);
        registry_.add(tovek::tandry::lang_property_manager_id, temp_.write("properties_en.xml", xml));
        registry_.add(tovek::tandry::common_property_manager_id, temp_.write("properties.xml", "<root/>"));
    }
    // Runs before the members are destroyed, so the global pointer never refers to a dead
    // registry.
    ~LanguageProperties() { tovek::tandry::set_property_manager_registry(nullptr); }
    // The key must already exist. With an empty root it is constructing CommonParam that makes the
    // keys, so that has to happen first. A failed ASSERT leaves only this helper, and the calling
    // test runs on.
    void set(const std::string& key, const std::string& value) {
        tovek::properties::Properties* group = tovek::tandry::lang_property_manager()->find_properties("root/common");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->find_property(key), nullptr) << key;
        group->find_property(key)->set_value(value);
    }

private:
    // Declared before the registry and so destroyed after it: the property files stay on disk as
    // long as the registry lives.
    test_support::TempFolder temp_;
    tovek::tandry::PropertyManagerRegistry registry_;
};

// The list is split at semicolons and the names lose their surrounding spaces. An empty name
// between two semicolons is kept, while a semicolon at the end adds none.
TEST(CommonParamTest, ReadsTheGroupAndSplitsTheVegetationList) {
    const struct {
        const char* list;
        std::vector<std::string> names;
    } cases[] = {
        {"rose; tulip;daisy", {"rose", "tulip", "daisy"}},
        {"rose;;tulip", {"rose", "", "tulip"}},
        {"rose;tulip;", {"rose", "tulip"}},
        {" rose ", {"rose"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        LanguageProperties properties(std::string("<root><common gold_at_start=\"250\" water_at_start=\"3\" "
                                                  "bouquet_price_k=\"1.5\" vegetations_at_start=\"") +
                                      c.list + "\"/></root>");
        const CommonParam common;
        EXPECT_EQ(common.gold_at_start(), 250);
        EXPECT_EQ(common.water_at_start(), 3);
        EXPECT_FLOAT_EQ(common.bouquet_price_k(), 1.5f);
        EXPECT_EQ(common.vegetations_at_start(), c.names);
    }
}

TEST(CommonParamTest, MissingKeysAreMadeWithTheirDefaultsAndChangesAreFollowedUntilReleased) {
    LanguageProperties properties("<root/>");
    CommonParam common;
    EXPECT_EQ(common.gold_at_start(), 0);
    EXPECT_EQ(common.water_at_start(), 5);
    EXPECT_FLOAT_EQ(common.bouquet_price_k(), 1.3f);
    EXPECT_TRUE(common.vegetations_at_start().empty());
    ASSERT_TRUE(common.follows_properties());

    // No new CommonParam is built after these changes, so the values below can only come from
    // following the live properties. The list is split again on each change.
    properties.set("water_at_start", "9");
    properties.set("vegetations_at_start", "lily; iris");
    properties.set("bouquet_price_k", "2");
    EXPECT_EQ(common.water_at_start(), 9);
    EXPECT_EQ(common.vegetations_at_start(), (std::vector<std::string>{"lily", "iris"}));
    EXPECT_FLOAT_EQ(common.bouquet_price_k(), 2.0f);

    // The property itself lives on after the release, as the next set still finds it, but its 11
    // no longer arrives. The value stays at 9 and does not fall back to the default 5.
    common.release_holder();
    EXPECT_FALSE(common.follows_properties());
    properties.set("water_at_start", "11");
    EXPECT_EQ(common.water_at_start(), 9) << "the last value stays";
}

TEST(CommonParamTest, WithoutTheLanguagePropertiesTheDefaultsStand) {
    // No LanguageProperties stands in this scope, so there is no group to follow, and construction
    // must cope with that.
    const CommonParam common;
    EXPECT_FALSE(common.follows_properties());
    EXPECT_EQ(common.water_at_start(), 5);
}

// The folder and the reader are gone once this returns, so ExpLevels must have copied all it needs
// while being constructed.
ExpLevels levels_of(const std::string& steps) {
    test_support::TempFolder temp;
    const tovek::tandry::xml::XmlNodeReader skills(
        temp.write("skills.xml", "<character/><exp_levels>" + steps + "</exp_levels>"));
    return ExpLevels(skills);
}

TEST(ExpLevelsTest, LevelsAndThresholdsOfTheSteps100_200_300) {
    // Thresholds are running sums of the steps: 100, 100+200, 300+300. The element without an "l"
    // adds no entry.
    const ExpLevels levels = levels_of("<level l=\"100\"/><level l=\"200\"/><other/><level l=\"300\"/>");
    EXPECT_EQ(levels.thresholds(), (std::vector<std::int32_t>{100, 300, 600}));
    // Reaching a threshold exactly gives its level. Past the table the last step repeats: 900 is 3
    // + (900 - 600) / 300 = 4, and the largest value gives 3 + 2147483047 / 300 = 7158279.
    const struct {
        std::int32_t experience;
        int level;
    } by_experience[] = {{-5, 0}, {0, 0}, {99, 0}, {100, 1}, {299, 1}, {300, 2}, {599, 2}, {600, 3}, {899, 3},
                         {900, 4}, {1199, 4}, {1200, 5}, {2147483647, 7158279}};
    for (const auto& c : by_experience) EXPECT_EQ(levels.level_for(c.experience), c.level) << c.experience;
    // Level 5 needs 600 + 2 * 300 = 1200. Level 100000000 would need far more than 32 bits can
    // hold, so the result stops at the largest value, and levels of 0 or below need nothing.
    const struct {
        int level;
        std::int32_t threshold;
    } by_level[] = {{-1, 0}, {0, 0}, {1, 100}, {2, 300}, {3, 600}, {4, 900}, {5, 1200}, {100000000, 2147483647}};
    for (const auto& c : by_level) EXPECT_EQ(levels.threshold_for(c.level), c.threshold) << c.level;
    // A threshold is the lowest experience of its level, so going there and back must return the
    // same level, both inside the table and beyond it.
    for (int level = 0; level < 50; ++level) EXPECT_EQ(levels.level_for(levels.threshold_for(level)), level);
}

// Every "l" is read as its leading whole number and added, whatever its sign.
TEST(ExpLevelsTest, EveryStepIsItsLeadingNumberAndIsAdded) {
    // Text without a leading number counts as 0 but still makes an entry, so the level numbers
    // stay in line with the elements. The sums run 100, 100, 95, 95, 107, 107, 157.
    const ExpLevels levels =
        levels_of("<l l=\"100\"/><l l=\"0\"/><l l=\"-5\"/><l l=\"abc\"/><l l=\"12abc\"/><l l=\"\"/><l l=\" 50 \"/>");
    EXPECT_EQ(levels.thresholds(), (std::vector<std::int32_t>{100, 100, 95, 95, 107, 107, 157}));
    EXPECT_EQ(levels.level_for(99), 0);
    // The table does not ascend here: 100, 100, 95 and 95 are passed over and 107 at index 4
    // decides. A binary search relies on sorted thresholds and could answer differently.
    EXPECT_EQ(levels.level_for(100), 4) << "the first threshold above the experience, in table order";
    // 843 / 50 is 16 in whole numbers, which makes level 23.
    EXPECT_EQ(levels.level_for(1000), 7 + (1000 - 157) / 50) << "beyond the table in steps of 50";
}

// A last step of 0 or below would divide by 0 or count levels backwards: no levels follow the
// table then.
TEST(ExpLevelsTest, ALastStepOfZeroOrBelowAddsNoLevelsBeyondTheTable) {
    for (const char* last : {"0", "-30"}) {
        SCOPED_TRACE(last);
        // The thresholds are 100, 100 for the step 0 and 100, 70 for -30. Both leave 5000 at level
        // 2, and level 5 gets the last entry, 100 or 70.
        const ExpLevels levels = levels_of(std::string("<l l=\"100\"/><l l=\"") + last + "\"/>");
        ASSERT_EQ(levels.thresholds().size(), 2u);
        EXPECT_EQ(levels.level_for(5000), 2);
        EXPECT_EQ(levels.threshold_for(5), levels.thresholds().back());
    }
}

TEST(ExpLevelsTest, WithoutTheNodeEveryExperienceIsLevelZero) {
    test_support::TempFolder temp;
    const tovek::tandry::xml::XmlNodeReader skills(temp.write("skills.xml", "<character/>"));
    // With no table there is no last step to repeat either, so both lookups must answer 0 without
    // touching a last element.
    const ExpLevels levels(skills);
    EXPECT_TRUE(levels.thresholds().empty());
    EXPECT_EQ(levels.level_for(5000), 0);
    EXPECT_EQ(levels.threshold_for(3), 0);
    // One step serves as table and as repeated step: 140 gives 1 + (140 - 70) / 70 = 2, and level
    // 3 needs 70 + 2 * 70 = 210.
    const ExpLevels single = levels_of("<l l=\"70\"/>");
    EXPECT_EQ(single.level_for(69), 0);
    EXPECT_EQ(single.level_for(140), 2) << "the only step is the last step";
    EXPECT_EQ(single.threshold_for(3), 210);
}

}  // namespace
