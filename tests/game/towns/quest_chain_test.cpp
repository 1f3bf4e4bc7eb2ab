// A whole quest chain played without screens: from a new game with "debug/@debug_quests" set,
// every enabled town is refreshed, every offered dialogue walked with its first available
// answer and its actions run, and days are started while nothing is offered, until the mark
// "win" is set with all four towns and farms open. After every step the town records and the
// skill events' record save, load and save again to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/towns/quest_checks.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/zeda/zeda.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_checker.h"
#include "tandry/quests/quest_dialog.h"
#include "tests/game/towns/town_test_support.h"

namespace {

using tovek::harvora::Game;
using tovek::harvora::QuestManager;
using tovek::harvora::SimpleTown;
using tovek::tandry::quests::QuestDialog;
using tovek::tandry::quests::SubQuest;

// Four towns, each quest opening the next location; together they use every game command.
const std::map<std::string, std::string> chain_documents = {
    {"location_1",
     "<quests>"
     "<q1_welcome enabled_sub_quests=\"intro\"><sub_quests>"
     "<intro holder=\"farmer\"><dialog><phrase talker=\"farmer\"/><question talker=\"farmer\">"
     "<answer><active_if><have_items name=\"golden_hoe\" count=\"1\"/></active_if>"
     "<actions><add_items name=\"money\" count=\"5\"/></actions></answer>"
     "<answer><actions><add_items name=\"water\" count=\"2\"/></actions></answer>"
     "</question></dialog>"
     "<actions><set_detail text=\"Bring water\"/><next_sub_quest name=\"deliver\"/></actions></intro>"
     "<deliver holder=\"farmer\"><dialog><phrase talker=\"farmer\"/></dialog>"
     "<actions><remove_items name=\"water\" count=\"1\"/><enable_bug_item item=\"feather\" count=\"2\"/>"
     "<set_mark mark=\"met_farmer\"/><enable_zeda name=\"location_1; location_2\"/>"
     "<enable_town name=\"location_2\"/><set_quest_status status=\"done\"/></actions></deliver>"
     "</sub_quests></q1_welcome>"
     "<market enabled_sub_quests=\"shop\"><enable_condition><have_mark mark=\"met_farmer\"/></enable_condition>"
     "<sub_quests><shop holder=\"trader\"><dialog><question><answer><actions>"
     "<enable_buy_vegetation name=\"bluebell\"/><enable_buy_water enable=\"true\"/></actions></answer></question>"
     "</dialog><actions><set_quest_status status=\"done\"/></actions></shop></sub_quests></market>"
     "</quests>"},
    {"location_2",
     "<quests><q2_help enabled_sub_quests=\"ask\">"
     "<enable_condition><day_delay delay=\"1\" id=\"q2\"/></enable_condition><sub_quests>"
     "<ask holder=\"smith\"><dialog><question>"
     "<answer><active_if><have_empty_ridge/></active_if><actions><add_vegetation name=\"bluebell\"/></actions></answer>"
     "<answer/></question></dialog>"
     "<actions><store_state/><set_max_barrels count=\"2\"/><set_barrels count=\"2\"/><set_max_boxes count=\"1\"/>"
     "<set_boxes count=\"1\"/><enable_helper/><enable_manual_work enable=\"true\"/>"
     "<open_next_sub_quest name=\"back\"/></actions></ask>"
     "<back holder=\"smith\"><dialog><phrase/></dialog><actions><restore_state/><reset_bug_item item=\"feather\"/>"
     "<reset_mark mark=\"met_farmer\"/><enable_zeda name=\"location_3\"/><enable_town name=\"location_3\"/>"
     "<set_quest_status status=\"done\"/></actions></back>"
     "</sub_quests></q2_help></quests>"},
    {"location_3",
     "<quests><q3_harvest enabled_sub_quests=\"start\"><sub_quests>"
     "<start holder=\"miller\"><dialog><phrase/></dialog><actions><set_pests_key key=\"summer\"/>"
     "<remove_vegetation name=\"bluebell\"/><enable_buy_well enable=\"true\"/>"
     "<set_ridges installed=\"3\" not_installed=\"1\"/><disable_helper/><clear_bouquets/>"
     "<next_sub_quest name=\"finish\"/></actions></start>"
     "<finish holder=\"miller\"><dialog><phrase/></dialog><actions><disable_buy_vegetation name=\"bluebell\"/>"
     "<set_money count=\"500\"/><enable_zeda name=\"location_4\"/><enable_town name=\"location_4\"/>"
     "<set_quest_status status=\"done\"/></actions></finish>"
     "</sub_quests></q3_harvest></quests>"},
    {"location_4",
     "<quests><q4_final enabled_sub_quests=\"end\"><sub_quests>"
     "<end holder=\"mayor\"><dialog><question><answer><dialog><phrase/><question><answer><actions>"
     "<set_mark mark=\"almost\"/><disable_town name=\"location_3\"/><disable_zeda name=\"location_3\"/>"
     "</actions></answer></question></dialog></answer></question></dialog>"
     "<actions><remove_all_vegetations/><add_well/><remove_well/><restore_state/><set_mark mark=\"win\"/>"
     "<set_quest_status status=\"done\"/></actions></end>"
     "</sub_quests></q4_final></quests>"},
};

const char* const chain_texts =
    "<root><quests><location_1><quests><q1_welcome header=\"Welcome\"><sub_quests><intro header=\"Hello\">"
    "<dialog><phrase_1 text=\"Hi!\"/><question text=\"Help?\"><answer_1 text=\"Rich\"/><answer_2 text=\"Yes\"/>"
    "</question></dialog></intro></sub_quests></q1_welcome></quests></location_1></quests></root>";

class QuestChain : public ::testing::Test {
protected:
    QuestChain() : QuestChain(chain_documents, chain_texts) {}
    QuestChain(const std::map<std::string, std::string>& documents, const std::string& texts,
               const std::string& language = farm_test::farm_language_xml)
        : world_(documents.at("location_1"), texts, language) {
        for (const auto& [name, document] : documents)
            world_.world().data().write("xml/locations/" + name + "_quests.xml", document);
    }

    Game& game() { return world_.game(); }

    // Plays the sub-quest's dialogue with the first available answer of every question, then
    // its actions; false when a question offers no answer. The answers taken (their numbers
    // from 1) are appended to `taken`.
    bool walk(QuestDialog& dialog, QuestManager& manager, std::string& taken) {
        for (std::size_t step = 0; step < dialog.size(); ++step) {
            auto* question = dialog.question(step);
            if (question == nullptr)
                continue;
            const tovek::tandry::quests::QuestDialogAnswer* chosen = nullptr;
            std::size_t number = 0;
            for (const auto& answer : question->answers()) {
                ++number;
                if (answer->is_active(manager)) {
                    chosen = answer.get();
                    break;
                }
            }
            if (chosen == nullptr)
                return false;
            taken += " answer " + std::to_string(number);
            chosen->run_actions(manager);
            if (chosen->dialog() != nullptr && !walk(*chosen->dialog(), manager, taken))
                return false;
        }
        return true;
    }

    // The game's quest check finds nothing in the towns' documents.
    void expect_clean(const std::map<std::string, std::string>& documents) {
        for (const auto& [name, document] : documents) {
            const std::string path = "xml/locations/" + name + "_quests.xml";
            EXPECT_EQ(tovek::harvora::game_quest_checker(tovek::harvora::item_known_by(game().item_creator()))
                          .check_document(path),
                      std::vector<tovek::tandry::quests::QuestProblem>{})
                << name;
        }
    }

    // Saving, loading and saving again gives the same records, once the quests' details (which
    // a reloaded quest does not take over) are gone.
    void expect_stable_records(const std::string& step) {
        SCOPED_TRACE(step);
        for (const auto& [name, town] : game().towns()) {
            SimpleTown loaded(game());
            ASSERT_TRUE(town_test::read_town_record(loaded, town_test::town_record(*town))) << name;
            const std::string record = town_test::town_record(loaded);
            SimpleTown again(game());
            ASSERT_TRUE(town_test::read_town_record(again, record)) << name;
            EXPECT_EQ(town_test::town_record(again), record) << name;
        }
        const auto events_record = [](const tovek::harvora::SkillEvents& events) {
            return game_world_test::written_record([&](tovek::io::OStream& out) { write_skill_events(out, events); });
        };
        const std::string record = events_record(game().skill_events());
        tovek::harvora::SkillEvents loaded;
        std::stringbuf buffer(record);
        tovek::io::IStream in(&buffer);
        in.exceptions(0);
        read_skill_events(in, loaded);
        EXPECT_FALSE(in.failed());
        EXPECT_EQ(events_record(loaded), record);
    }

    // One pass over the enabled towns; the names of the sub-quests played. Each visit, with
    // the game's day and the answers taken, goes to `visits_` too.
    std::vector<std::string> play_towns() {
        std::vector<std::string> played;
        const std::set<std::string> towns = game().enabled_towns();
        for (const std::string& name : towns) {
            if (!game().town_enabled(name))
                continue;
            auto& town = static_cast<SimpleTown&>(*game().town(name));
            QuestManager& manager = town.quest_manager();
            manager.refresh();
            for (const std::string& holder : std::set<std::string>(manager.holder_names())) {
                QuestManager::SubQuestSet offered;
                if (!manager.holder_sub_quests(holder, offered))
                    continue;
                for (SubQuest* sub_quest : offered) {
                    QuestManager::SubQuestSet still;
                    if (!manager.holder_sub_quests(holder, still) || !still.count(sub_quest))
                        continue;
                    std::string taken;
                    EXPECT_TRUE(sub_quest->dialog() == nullptr || walk(*sub_quest->dialog(), manager, taken))
                        << sub_quest->name();
                    sub_quest->run_actions(manager);
                    played.push_back(name + "/" + sub_quest->quest()->name() + "/" + sub_quest->name());
                    visits_.push_back("day " + std::to_string(game().day()) + " " + played.back() + taken);
                    expect_stable_records(played.back());
                }
            }
        }
        return played;
    }

    town_test::TownGame world_;
    std::vector<std::string> visits_;
};

TEST_F(QuestChain, EveryChainDocumentIsClean) { expect_clean(chain_documents); }

TEST_F(QuestChain, PlaysToTheWin) {
    town_test::DebugQuests debug;
    std::vector<std::string> played;
    int days = 0;
    while (!game().has_mark("win") && days < 10) {
        const std::vector<std::string> step = play_towns();
        played.insert(played.end(), step.begin(), step.end());
        if (step.empty()) {
            game().start_new_day();
            ++days;
            expect_stable_records("day " + std::to_string(game().day()));
        }
    }
    EXPECT_TRUE(game().has_mark("win"));
    EXPECT_EQ(played, (std::vector<std::string>{"location_1/q1_welcome/intro", "location_1/q1_welcome/deliver",
                                                "location_1/market/shop", "location_2/q2_help/ask",
                                                "location_2/q2_help/back", "location_3/q3_harvest/start",
                                                "location_3/q3_harvest/finish", "location_4/q4_final/end"}));
    EXPECT_EQ(days, 1) << "the second town waits a day";
    const std::set<std::string> all{"location_1", "location_2", "location_3", "location_4"};
    EXPECT_EQ(game().enabled_towns(), all);
    EXPECT_EQ(game().enabled_zedas(), all);
    EXPECT_TRUE(game().all_quests_done());
    EXPECT_EQ(game().town("location_1")->name(), "location_1");
    auto& first = static_cast<SimpleTown&>(*game().town("location_1"));
    EXPECT_EQ(first.quests().find("q1_welcome")->detail(), L"Bring water");
    EXPECT_EQ(first.quests().find("q1_welcome")->header(), L"Welcome");
    EXPECT_EQ(game().money(), 500);
    EXPECT_TRUE(game().has_mark("almost"));
    EXPECT_FALSE(game().has_mark("met_farmer"));
    EXPECT_EQ(game().bug_item_remaining("feather"), 0);
    EXPECT_NE(game().helper(), nullptr) << "the last restore without a stored state hires one";
}


// The chain the game ships: the quest documents of the four towns and the language document
// from the content sources, the day marks of the shipped calendar in the test's properties.
std::string shipped_file(const std::string& relative) {
    std::ifstream in(std::string(HARVORA_CONTENT_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> shipped_documents() {
    std::map<std::string, std::string> documents;
    for (const char* name : {"location_1", "location_2", "location_3", "location_4"})
        documents[name] = shipped_file(std::string("xml/locations/") + name + "_quests.xml");
    return documents;
}

// The test farm's language properties with the shipped calendar of marks in them.
std::string language_with_shipped_calendar() {
    const std::string fragment = shipped_file("properties/zeda/day_marks.prop.xml");
    const std::size_t from = fragment.find("<set_mark_by_day>");
    const std::string end = "</set_mark_by_day>";
    const std::size_t to = fragment.find(end);
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    std::string language = farm_test::farm_language_xml;
    if (from != std::string::npos && to != std::string::npos)
        language.insert(std::string("<root>").size(), fragment.substr(from, to + end.size() - from));
    return language;
}

// Named as its CTest entry, game_towns.quest_chain, where it runs in a process of its own.
class quest_chain : public QuestChain {
protected:
    quest_chain() : QuestChain(shipped_documents(), shipped_file("xml/en/en.xml"), language_with_shipped_calendar()) {}
};

TEST_F(quest_chain, EveryShippedDocumentIsClean) { expect_clean(shipped_documents()); }

// From the new game to the win, the market on its day, then the free play the farmer opens
// once the town has marked every quest done (as the town screen marks it when it comes on top).
TEST_F(quest_chain, PlaysToTheWinAndTheFreePlay) {
    town_test::DebugQuests debug;
    std::vector<std::string> played;
    int days = 0;
    // A pass that changes nothing only waited ("Not yet" while a day must pass): a new day.
    const auto state = [this] {
        std::string records = std::to_string(game().day()) + " " + std::to_string(game().money());
        for (const auto& [name, town] : game().towns()) records += town_test::town_record(*town);
        for (const char* mark : {"win", "market_day", "all_quests_done", "shop_well"})
            records += game().has_mark(mark) ? "1" : "0";
        return records;
    };
    while (!game().has_mark("all_quests_done") && days < 12) {
        const std::string before = state();
        const std::vector<std::string> step = play_towns();
        if (state() != before) {
            played.insert(played.end(), step.begin(), step.end());
            continue;
        }
        if (game().has_mark("win") && game().all_quests_done()) {
            game().set_mark("all_quests_done");
            continue;
        }
        game().start_new_day();
        ++days;
        expect_stable_records("day " + std::to_string(game().day()));
    }
    EXPECT_TRUE(game().has_mark("win"));
    const std::vector<std::string> free_play = play_towns();
    played.insert(played.end(), free_play.begin(), free_play.end());
    EXPECT_EQ(played, (std::vector<std::string>{
                          "location_1/q1_welcome/intro", "location_1/q1_welcome/deliver", "location_1/q2_bouquets/ask",
                          "location_1/q2_bouquets/reward", "location_2/q3_keys/hire", "location_2/q3_keys/keys",
                          "location_3/q4_flour/welcome", "location_3/q4_flour/tour", "location_3/q4_flour/chat",
                          "location_3/q4_flour/deliver", "location_4/q5_challenge/intro",
                          "location_4/q5_challenge/challenge", "location_4/q5_challenge/challenge",
                          "location_4/q5_challenge/finish", "location_4/q5_challenge/finish", "location_1/market/sell",
                          "location_1/open_all_locations/free_play"}))
        << "a day to wait begins on the first visit, which answers \"not yet\": the challenge and its end are "
           "each visited twice";
    // The wait begins when the gardener is first asked, on the day of the intro that says to come
    // back in two days: the visits until then can only answer "not yet" (the empty last answer;
    // the pass that then changes nothing is listed too), and the challenge is taken two days
    // later; its end waits a day from the challenge.
    std::vector<std::string> gardener;
    for (const std::string& visit : visits_)
        if (visit.find("/q5_challenge/") != std::string::npos)
            gardener.push_back(visit);
    EXPECT_EQ(gardener,
              (std::vector<std::string>{
                  "day 0 location_4/q5_challenge/intro", "day 0 location_4/q5_challenge/challenge answer 2",
                  "day 0 location_4/q5_challenge/challenge answer 2",
                  "day 1 location_4/q5_challenge/challenge answer 2",
                  "day 2 location_4/q5_challenge/challenge answer 1", "day 2 location_4/q5_challenge/finish answer 2",
                  "day 2 location_4/q5_challenge/finish answer 2", "day 3 location_4/q5_challenge/finish answer 1"}));
    const std::set<std::string> all{"location_1", "location_2", "location_3", "location_4"};
    EXPECT_EQ(game().enabled_towns(), all);
    EXPECT_EQ(game().enabled_zedas(), all);
    EXPECT_TRUE(game().all_quests_done());
    EXPECT_EQ(game().day(), 4) << "the market waits for its day";
    EXPECT_EQ(game().bug_item_remaining("lost_key"), 0);
    auto& hollow = static_cast<SimpleTown&>(*game().town("location_2"));
    EXPECT_EQ(hollow.quests().find("q3_keys")->header(), L"The beekeeper's keys");
}

}  // namespace
