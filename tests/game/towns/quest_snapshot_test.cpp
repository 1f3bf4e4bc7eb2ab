/*
 * Follows sub-quests from the moment they are announced to the manager until they are finished,
 * and checks the snapshot by which the manager tells that something new is on offer. The
 * announcements fill a map from holder names to sets of sub-quests. take_snapshot notes the offers
 * and their available answers, and state_changed compares that note with the present state. Each
 * test starts from a fresh TownGame, and calling refresh is what gets the first offers announced.
 */
#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>

#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tests/game/towns/town_test_support.h"

namespace {

using tovek::harvora::QuestManager;
using tovek::tandry::quests::SubQuest;

SubQuest* sub_quest_of(town_test::TownGame& world, const char* quest, const char* name) {
    return world.town().quests().find(quest)->sub_quest(name);
}

TEST(QuestManagerOffers, HoldersFollowTheAnnouncedSubQuests) {
    town_test::TownGame world;
    QuestManager& manager = world.manager();
    // The null entry is a marker: it must survive a call that finds no offers, and be gone once
    // the set is filled with real ones.
    QuestManager::SubQuestSet offered{nullptr};
    EXPECT_FALSE(manager.holder_sub_quests("farmer", offered));
    EXPECT_EQ(offered.size(), 1u) << "untouched without offers";
    EXPECT_FALSE(manager.has_opened_sub_quest("farmer"));

    manager.refresh();
    manager.refresh();
    EXPECT_EQ(manager.enabled_quests(), (std::list<std::string>{"q1"})) << "announced once by the registry";
    // Announcing by hand skips the registry, so the list gets a second 'q1', while the sub-quests
    // are kept in sets and stay single.
    manager.on_quest_enabled(world.town().quests().find("q1"));
    EXPECT_EQ(manager.enabled_quests(), (std::list<std::string>{"q1", "q1"})) << "every announcement is listed";
    EXPECT_EQ(manager.holder_names(), (std::set<std::string>{"farmer"}));
    ASSERT_TRUE(manager.holder_sub_quests("farmer", offered));
    EXPECT_EQ(offered, (QuestManager::SubQuestSet{sub_quest_of(world, "q1", "intro")}));

    sub_quest_of(world, "q1", "intro")->set_opened(true);
    EXPECT_TRUE(manager.has_opened_sub_quest("farmer"));
    // 'intro' is still opened itself, but the manager looks only at sub-quests on offer, so
    // has_opened_sub_quest turns false.
    manager.on_sub_quest_disabled(sub_quest_of(world, "q1", "intro"));
    EXPECT_TRUE(manager.holder_names().empty());
    EXPECT_TRUE(manager.all_holder_sub_quests().empty()) << "a holder without offers leaves the map";
    EXPECT_FALSE(manager.has_opened_sub_quest("farmer"));
}

TEST(QuestManagerOffers, FinishingTheChainOffersTheNextQuest) {
    town_test::TownGame world;
    QuestManager& manager = world.manager();
    manager.refresh();
    sub_quest_of(world, "q1", "intro")->dialog()->question(0)->answer(0)->run_actions(manager);
    // After the actions of the answer and of 'intro' itself, 'deliver' is on offer without a
    // refresh. The next quest is different: once 'deliver' is done, no holder is left until
    // refresh announces 'q2'.
    sub_quest_of(world, "q1", "intro")->run_actions(manager);
    QuestManager::SubQuestSet offered;
    ASSERT_TRUE(manager.holder_sub_quests("farmer", offered));
    EXPECT_EQ(offered, (QuestManager::SubQuestSet{sub_quest_of(world, "q1", "deliver")}));
    sub_quest_of(world, "q1", "deliver")->run_actions(manager);
    EXPECT_EQ(world.game().money(), 110);
    EXPECT_TRUE(manager.holder_names().empty());
    manager.refresh();
    EXPECT_EQ(manager.holder_names(), (std::set<std::string>{"smith"}));
    EXPECT_EQ(manager.enabled_quests(), (std::list<std::string>{"q1", "q2"}));
}

TEST(QuestManagerSnapshot, Cases) {
    struct Case {
        const char* what;
        // Runs after refresh and before take_snapshot, while after_snapshot runs between the
        // snapshot and the comparison. Either may be empty.
        std::function<void(town_test::TownGame&)> before_snapshot;
        std::function<void(town_test::TownGame&)> after_snapshot;
        bool changed;
    };
    // Losing an answer or an offer is no change, but a quest or sub-quest that is gone from the
    // registry is one. A dialogue that is not a single question has no bits to compare and counts
    // as changed even if nothing happened.
    const std::vector<Case> cases = {
        {"nothing happened", {}, {}, false},
        {"a sub-quest was offered since",
         {},
         [](town_test::TownGame& w) { w.manager().on_sub_quest_enabled(sub_quest_of(w, "q1", "deliver")); },
         true},
        {"an offered sub-quest whose dialogue is no single question",
         [](town_test::TownGame& w) { w.manager().on_sub_quest_enabled(sub_quest_of(w, "q1", "deliver")); },
         {},
         true},
        {"an answer became available", {}, [](town_test::TownGame& w) { w.game().set_money(1000); }, true},
        {"an answer is no longer available", [](town_test::TownGame& w) { w.game().set_money(1000); },
         [](town_test::TownGame& w) { w.game().set_money(0); }, false},
        {"the quest is gone", {}, [](town_test::TownGame& w) { w.town().quests().remove("q1"); }, true},
        {"the sub-quest is gone",
         {},
         [](town_test::TownGame& w) { w.town().quests().find("q1")->remove_sub_quest("intro"); },
         true},
        {"the question got an answer more",
         {},
         [](town_test::TownGame& w) {
             // The snapshot holds one bit for each earlier answer, so a third answer has none to
             // be compared with.
             auto* question = sub_quest_of(w, "q1", "intro")->dialog()->question(0);
             question->add_answer(std::make_shared<tovek::tandry::quests::QuestDialogAnswer>(question));
         },
         true},
        {"an offer that went away",
         {},
         [](town_test::TownGame& w) { w.manager().on_sub_quest_disabled(sub_quest_of(w, "q1", "intro")); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        town_test::TownGame world;
        world.manager().refresh();
        // Calling an empty std::function would throw.
        if (c.before_snapshot)
            c.before_snapshot(world);
        world.manager().take_snapshot();
        // changed() is false right after a snapshot even in the row where state_changed() then
        // gives true without any further step.
        EXPECT_FALSE(world.manager().changed());
        if (c.after_snapshot)
            c.after_snapshot(world);
        EXPECT_EQ(world.manager().state_changed(), c.changed);
    }
}

TEST(QuestManagerSnapshot, KeepsOneBitPerAnswerOfASingleQuestion) {
    town_test::TownGame world;
    world.manager().refresh();
    world.manager().on_sub_quest_enabled(sub_quest_of(world, "q1", "deliver"));
    world.manager().take_snapshot();
    const QuestManager::Snapshot& snapshot = world.manager().snapshot();
    ASSERT_EQ(snapshot.size(), 1u);
    ASSERT_EQ(snapshot.at("q1").size(), 2u);
    // 'intro' has two answers, of which only the first is available at the start. 'deliver' is
    // listed too, but with no bits.
    EXPECT_EQ(snapshot.at("q1").at("intro").answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(snapshot.at("q1").at("intro").name, "intro");
    EXPECT_TRUE(snapshot.at("q1").at("deliver").answers.empty());
}

}  // namespace
