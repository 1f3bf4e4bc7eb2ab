// The inventory: filing by category and name, keyed replacement, removal and clean-up, listeners
// (their ids, and listeners that go away while being told), re-filing after a name change, the
// new-day pass, and its record.
#include "game/world/inventory.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "tests/game/app/game_world_fixtures.h"

namespace {

using game_world_test::TestItem;
using tovek::harvora::InventoryManager;

// Without a key, a second item of the same name joins the list of that name. With one, it takes
// the place of the held keyed item of that name.
std::shared_ptr<TestItem> item(const std::string& name, const std::string& category = "vegetation",
                               const std::string& key = std::string()) {
    return std::make_shared<TestItem>(name, category, true, key);
}

// The names of a section's lists with their lengths: "rose:2 tulip:1".
std::string layout(const InventoryManager& inventory, const std::string& category) {
    const auto* section = inventory.section(category);
    // A missing section gives "none" and a section without lists gives "", so a check can tell the
    // two apart.
    if (section == nullptr) return "none";
    std::string text;
    // The lists come out in name order, not in the order of adding: sword then hoe is expected as
    // "hoe:1 sword:1".
    for (const auto& [name, list] : section->items()) text += (text.empty() ? "" : " ") + name + ":" + std::to_string(list.size());
    return text;
}

// Each case replays its action strings on a fresh inventory, then compares the final lists and the
// number of listener calls.
TEST(InventoryTest, EdgeCasesOfAddingRemovingAndCounting) {
    // Actions: "add <name> [key]", "remove <name> <n>", "mark <name>" (the first added), "taken".
    const struct {
        const char* what;
        std::vector<std::string> actions;
        std::string layout;
        // Counted from the first add on. "remove more than held" expects 3: two adds and one
        // removal, however many items that removal takes.
        int notifications;
    } cases[] = {
        {"a keyed item replaces the held one of its name", {"add sword weapon", "add sword weapon"}, "sword:1", 2},
        {"an item without key joins the list", {"add rose", "add rose"}, "rose:2", 2},
        {"keyed items of different names stay side by side", {"add sword weapon", "add hoe weapon"}, "hoe:1 sword:1", 2},
        {"remove more than held takes all", {"add rose", "add rose", "remove rose 5"}, "rose:0", 3},
        {"remove 0 takes nothing and tells nobody", {"add rose", "remove rose 0"}, "rose:1", 1},
        {"remove of a missing category tells nobody", {"add rose", "remove other 1"}, "rose:1", 1},
        {"a marked item counts until the clean-up", {"add rose", "add rose", "mark rose"}, "rose:2", 2},
        {"the clean-up drops marked items and tells once", {"add rose", "add rose", "mark rose", "taken"}, "rose:1", 3},
        {"a clean-up with nothing marked tells nobody and drops empty lists",
         {"add rose", "remove rose 1", "taken"}, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InventoryManager inventory;
        int notifications = 0;
        inventory.add_listener([&](const InventoryManager&) { ++notifications; });
        // Keeps the items reachable after they are handed over, so that "mark" can flag the first
        // one directly.
        std::vector<std::shared_ptr<TestItem>> added;
        for (const std::string& action : c.actions) {
            // A word the action does not have stays an empty string, so "add rose" passes an empty
            // key and the item is unkeyed.
            std::istringstream words(action);
            std::string verb, name, extra;
            words >> verb >> name >> extra;
            if (verb == "add") {
                added.push_back(item(name, "vegetation", extra));
                inventory.add(added.back());
            } else if (verb == "remove") {
                // The probe is never added. It only lends its category and name to remove() and
                // count(); the name "other" gets a category that has no section here.
                const TestItem probe(name, name == "other" ? "other" : "vegetation");
                const int n = std::stoi(extra);
                const int before = inventory.count(probe);
                // The return value is what was really taken. With two roses held and 5 asked for
                // it is min(5, 2) = 2, and the count drops to 0.
                EXPECT_EQ(inventory.remove(probe, n), std::min(n, before));
                EXPECT_EQ(inventory.count(probe), before - std::min(n, before)) << "the count follows at once";
            } else if (verb == "mark") {
                // The flag is set on the item and not through the inventory, so no listener hears
                // of it: the case expects 2 calls, both from the adds.
                added.front()->mark_removed();
            } else if (verb == "taken") {
                // Dropping a list that remove() had already emptied is not a change worth telling,
                // so that case stays at 2 calls: the add and the removal.
                inventory.remove_taken();
            }
        }
        EXPECT_EQ(layout(inventory, "vegetation"), c.layout);
        EXPECT_EQ(notifications, c.notifications);
    }
}

TEST(InventoryTest, AKeyedItemTakesThePlaceOfTheHeldOneWithoutMarkingIt) {
    InventoryManager inventory;
    auto first = item("a", "weapon", "weapon");
    // Same category and name but no key. It sits between the two keyed items to show that a
    // replacement passes over unkeyed ones.
    auto other = item("a", "weapon");
    auto second = item("a", "weapon", "weapon");
    inventory.add(first);
    inventory.add(other);
    inventory.add(second);
    const auto& list = inventory.section("weapon")->items().at("a");
    // Three adds leave two entries, because the second keyed item went into the slot of the first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), second) << "the replacement keeps the place";
    EXPECT_EQ(list.back(), other);
    // Replacing differs from remove(), which marks what it takes: whoever still holds the old item
    // does not see it as removed.
    EXPECT_FALSE(first->is_removed());
    EXPECT_TRUE(inventory.contains_unique(*second));
    EXPECT_FALSE(inventory.contains_unique(*other)) << "no key: never unique";
    EXPECT_EQ(inventory.find(*second), second);
    // find() looks for the very object passed in. An item with the same name and key is held, yet
    // the replaced one is not found.
    EXPECT_EQ(inventory.find(*first), nullptr);
}

TEST(InventoryTest, RemoveTakesTheFirstItemsOfTheNameWhicheverIsPassed) {
    InventoryManager inventory;
    auto a = item("rose");
    auto b = item("rose");
    inventory.add(a);
    inventory.add(b);
    // The argument picks the list and not the item: b is passed, but a was added first and is the
    // one taken and marked.
    EXPECT_EQ(inventory.remove(*b, 1), 1);
    EXPECT_TRUE(a->is_removed());
    EXPECT_FALSE(b->is_removed());
    EXPECT_EQ(inventory.find(*b), b);
}

TEST(InventoryTest, ListenerIdsGrowAndAListenerMayGoAwayWhileBeingTold) {
    InventoryManager inventory;
    std::vector<std::string> told;
    // The listener below needs this id before it exists, so it captures the variable by reference
    // and reads it when called, after the assignment.
    int second = -1;
    const int first = inventory.add_listener([&](const InventoryManager&) {
        told.push_back("first");
        inventory.remove_listener(second);  // the next one goes before its turn
    });
    second = inventory.add_listener([&](const InventoryManager&) { told.push_back("second"); });
    EXPECT_EQ(second, first + 1);
    int self = -1;
    // The id is known only once add_listener() returns. The lambda reads it through the reference
    // when it runs, so self must be declared beforehand.
    self = inventory.add_listener([&](const InventoryManager&) {
        told.push_back("self");
        inventory.remove_listener(self);  // removes itself while it runs
    });
    inventory.add(item("rose"));
    EXPECT_EQ(told, (std::vector<std::string>{"first", "self"}));
    // Of three listeners, one was removed before its turn and one removed itself, which leaves
    // "first".
    EXPECT_EQ(inventory.listener_count(), 1u);
    EXPECT_EQ(inventory.add_listener([](const InventoryManager&) {}), self + 1) << "ids are never reused";
    // An id that was never given out has to be accepted without effect; the test merely needs the
    // call to return.
    inventory.remove_listener(9999);
}

TEST(InventoryTest, RefileMovesRenamedItemsInTheOrderOfAStepByStepWalk) {
    InventoryManager inventory;
    auto a1 = item("a");
    auto a2 = item("a");
    auto b1 = item("b");
    auto a3 = item("a");
    // Filed as a: a1, a2, a3 and b: b1. The renames below then touch the first and the last entry
    // of list "a".
    for (const auto& each : {a1, a2, b1, a3}) inventory.add(each);
    a1->rename("c");
    a3->rename("b");
    // a1 opens a new list "c", a3 goes behind b1 that was already in "b", and a2 stays where it
    // is.
    inventory.section("vegetation")->refile();
    // A reference to the section's own lists, so the checks after the second refile() see the new
    // state.
    const auto& items = inventory.section("vegetation")->items();
    EXPECT_EQ(items.at("a"), (tovek::harvora::ItemList{a2}));
    EXPECT_EQ(items.at("b"), (tovek::harvora::ItemList{b1, a3}));
    EXPECT_EQ(items.at("c"), (tovek::harvora::ItemList{a1}));
    a2->rename("c");
    inventory.section("vegetation")->refile();
    EXPECT_TRUE(items.at("a").empty()) << "an emptied list stays until the clean-up";
    inventory.remove_taken();
    EXPECT_EQ(layout(inventory, "vegetation"), "b:2 c:2");
}

TEST(InventoryTest, TheNewDayPassReachesEveryItemEvenWhenAHookChangesTheLists) {
    game_world_test::DataFolder data;
    game_world_test::Journal journal;
    tovek::harvora::Game game(game_world_test::fake_parts(&journal, data.common()));
    InventoryManager inventory(&game);
    auto a = item("a");
    auto b = item("b");
    inventory.add(a);
    inventory.add(b);
    EXPECT_EQ(a->added, 1) << "a section with an owner tells the item";
    // The hook empties the list of b while the pass is still at a. b must get its new day all the
    // same, so the pass cannot depend on the lists staying as they were when it began.
    a->on_day = [&] { inventory.remove(*b, 1); };
    inventory.on_new_day();
    EXPECT_EQ(a->new_days, 1);
    EXPECT_EQ(b->new_days, 1);
    // An inventory made without a game files the item but does not tell it, so its counter stays
    // at 0.
    InventoryManager ownerless;
    auto c = item("c");
    ownerless.add(c);
    EXPECT_EQ(c->added, 0);
}

TEST(InventoryTest, AddSectionReplacesTheSection) {
    InventoryManager inventory;
    inventory.add(item("rose", "product"));
    // The category already has a section with a rose in it. The new section is empty and takes its
    // place, so the layout is "" and not "none".
    inventory.add_section("product");
    EXPECT_EQ(layout(inventory, "product"), "");
    EXPECT_EQ(inventory.count("product", "rose"), 0);
    EXPECT_EQ(inventory.section("missing"), nullptr);
}

}  // namespace
