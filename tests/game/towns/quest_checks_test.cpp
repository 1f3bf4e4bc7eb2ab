/*
 * Runs the quest checker over small quest documents and compares the exact text of the problems it
 * finds, then looks at how a town puts them in the log. The checker tests go through
 * document_with, which wraps bare commands in a complete quest, and problems_of, which loads that
 * text from a temporary file. The town tests build a TownGame and read a LogCapture instead, and
 * there the moment at which the capture starts decides which messages can be seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/towns/quest_checks.h"
#include "game/world/game.h"
#include "tandry/quests/quest_checker.h"
#include "tandry/quests/quest_registry.h"
#include "tests/game/towns/town_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using tovek::harvora::game_quest_checker;
using tovek::tandry::quests::QuestProblem;
using tovek::tandry::quests::QuestRegistry;

// The sub-quest "s" of quest "q" runs the actions and asks the conditions.
std::string document_with(const std::string& actions, const std::string& conditions = "") {
    // The conditions belong to the first of two answers, and the active_if element is left out
    // when there are none.
    return "<quests><q enabled_sub_quests=\"s\"><sub_quests><s holder=\"h\"><dialog><question><answer>" +
           (conditions.empty() ? std::string() : "<active_if>" + conditions + "</active_if>") +
           "</answer><answer/></question></dialog><actions>" + actions + "</actions></s></sub_quests></q></quests>";
}

// A null catalogue becomes an empty ItemKnown, with which item names are not checked. A failed
// load is only an EXPECT because gtest's ASSERT macros need a function that returns void.
std::vector<std::string> problems_of(const std::string& document, const tovek::harvora::ItemCreator* catalogue) {
    test_support::TempFolder folder("harvora-town-checks");
    QuestRegistry registry;
    EXPECT_TRUE(registry.load(folder.write("quests.xml", document)));
    std::vector<std::string> texts;
    for (const QuestProblem& problem :
         game_quest_checker(catalogue ? tovek::harvora::item_known_by(*catalogue) : tovek::harvora::ItemKnown())
             .check(registry, "quests.xml"))
        texts.push_back(problem.text());
    return texts;
}

const std::string at_s = "Quest document 'quests.xml', quest 'q', sub-quest 's', command ";

TEST(GameQuestChecks, EveryGameCommandWithItsParametersIsKnown) {
    town_test::TownGame world;
    // add_items, remove_items and set_money also stand here without a count, so a count that is
    // left out must not be reported for them.
    const std::string actions =
        "<enable_bug_item item=\"key\" count=\"1\"/><reset_bug_item item=\"key\"/><add_items name=\"water\"/>"
        "<add_items name=\"money\" count=\"5\"/><remove_items name=\"water\"/><set_money/><set_pests_key key=\"k\"/>"
        "<enable_zeda name=\"location_2\"/><enable_town name=\"location_2\"/><disable_zeda name=\"location_2\"/>"
        "<disable_town name=\"location_2\"/><store_state/><restore_state/><set_mark mark=\"m\"/><reset_mark "
        "mark=\"m\"/>"
        "<enable_helper/><disable_helper/><clear_bouquets/><remove_all_vegetations/><remove_vegetation name=\"a\"/>"
        "<add_vegetation name=\"a\"/><enable_buy_vegetation name=\"a\"/><disable_buy_vegetation name=\"a\"/>"
        "<remove_well/><add_well/><enable_buy_well enable=\"true\"/><enable_buy_water enable=\"true\"/>"
        "<enable_manual_work enable=\"true\"/><set_max_barrels count=\"1\"/><set_barrels count=\"1\"/>"
        "<set_max_boxes count=\"1\"/><set_boxes count=\"1\"/><set_ridges installed=\"1\" not_installed=\"1\"/>"
        "<set_quest_status status=\"done\"/>";
    const std::string conditions =
        "<have_items name=\"money\" count=\"1\"/><day_delay delay=\"1\" id=\"d\"/><have_mark mark=\"m\"/>"
        "<have_empty_ridge/><quest_status name=\"q\" status=\"done\"/>";
    EXPECT_EQ(problems_of(document_with(actions, conditions), &world.game().item_creator()),
              std::vector<std::string>{});
}

TEST(GameQuestChecks, MissingParametersAsATable) {
    // The flag says which side of document_with gets the command, and the list holds the
    // parameters in the order in which they must be reported.
    struct Case {
        std::string command;
        bool condition;
        std::vector<std::string> missing;
    };
    const std::vector<Case> cases = {
        {"enable_bug_item", false, {"item", "count"}},
        {"reset_bug_item", false, {"item"}},
        {"add_items", false, {"name"}},
        {"remove_items", false, {"name"}},
        {"set_pests_key", false, {"key"}},
        {"enable_zeda", false, {"name"}},
        {"disable_town", false, {"name"}},
        {"remove_vegetation", false, {"name"}},
        {"add_vegetation", false, {"name"}},
        {"enable_buy_well", false, {"enable"}},
        {"enable_manual_work", false, {"enable"}},
        {"set_barrels", false, {"count"}},
        {"set_boxes", false, {"count"}},
        {"set_mark", false, {"mark"}},
        {"set_ridges", false, {"installed", "not_installed"}},
        {"have_items", true, {"name", "count"}},
        {"day_delay", true, {"delay", "id"}},
        {"have_mark", true, {"mark"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string element = "<" + c.command + "/>";
        std::vector<std::string> expected;
        for (const std::string& parameter : c.missing)
            expected.push_back(at_s + "'" + c.command + "': missing the parameter '" + parameter + "'");
        // The commands carry no parameters at all, so there is one problem for each required one:
        // set_ridges gives two, 'installed' and then 'not_installed'.
        EXPECT_EQ(problems_of(c.condition ? document_with("", element) : document_with(element), nullptr), expected);
    }
}

TEST(GameQuestChecks, AddItemsOfANameTheCatalogueLacks) {
    town_test::TownGame world;
    const std::string document = document_with("<add_items name=\"nosuch\"/><add_items name=\"money\"/>");
    EXPECT_EQ(problems_of(document, &world.game().item_creator()),
              std::vector<std::string>{at_s + "'add_items': adds 'nosuch', which is no item of the catalogue"});
    EXPECT_EQ(problems_of(document, nullptr), std::vector<std::string>{}) << "without a catalogue names pass";
}

TEST(GameQuestChecks, UnknownCommands) {
    // The condition is reported first although the actions are the first argument: the dialogue
    // with its conditions is checked ahead of the actions.
    EXPECT_EQ(problems_of(document_with("<fly/>", "<is_sunny/>"), nullptr),
              (std::vector<std::string>{at_s + "'is_sunny': unknown condition", at_s + "'fly': unknown action"}));
}

TEST(GameQuestChecks, ATownLogsTheProblemsOfItsDocumentOnce) {
    // The capture has to exist before the world, or messages written while the town is set up
    // would be missed.
    tandry_test::LogCapture log;
    // The command stands twice in the document, yet its text may appear in the log a single time.
    town_test::TownGame world(document_with("<fly/><fly/>"));
    world.town();
    const std::string text = log.text();
    const std::string line =
        "Quest document 'xml/locations/location_1_quests.xml', quest 'q', sub-quest 's', command 'fly': unknown action";
    const auto first = text.find(line);
    // Must stop the test on a miss: npos + 1 wraps to 0, and the search below would start over
    // from the beginning of the log.
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "logged once";
}

TEST(GameQuestChecks, ATownWithoutItsDocumentSaysSo) {
    tandry_test::LogCapture log;
    town_test::TownGame world;
    // With no quest to finish, the town answers that all are done; the log is where the missing
    // document shows.
    EXPECT_TRUE(world.game().town("location_2")->all_quests_done());
    EXPECT_NE(log.text().find("The town 'location_2' has no quests: its quest document "
                              "'xml/locations/location_2_quests.xml' cannot be read or has no 'quests' element"),
              std::string::npos)
        << log.text();
}

}  // namespace

namespace {

TEST(GameQuestChecks, ATownReadFromASavedGameIsNotCheckedAgain) {
    town_test::TownGame world(document_with("<fly/>"));
    // The record is made before the capture starts, because the first reading of the document may
    // log 'unknown action' and that must not count here.
    const std::string record = town_test::town_record(world.town());
    tandry_test::LogCapture log;
    tovek::harvora::SimpleTown loaded(world.game());
    ASSERT_TRUE(town_test::read_town_record(loaded, record));
    EXPECT_EQ(log.text().find("unknown action"), std::string::npos) << log.text();
    // Finding 'q' shows that the loaded town does have its quests, so the silence in the log is
    // not that of an empty town.
    EXPECT_NE(loaded.quests().find("q"), nullptr);
}

}  // namespace
