// The versions that open the saved records: writers number them from 0 up, so a negative one is
// damage in every reader alike, whether the reader looks at its version or not. Each row gives
// the bytes that come before the version in its record (the outer records that hold it) and the
// reader; the version is -1 and zero bytes follow, which a reader that took the version would
// read on as fields.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object_stream.h"
#include "game/base/high_scores.h"
#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game_holder.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/world/skill_events.h"
#include "game/world/skill_table.h"
#include "game/world/tutorial_balloons.h"
#include "game/world/way_cell.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bug.h"
#include "game/zeda/bug_arriver.h"
#include "game/zeda/controller.h"
#include "game/zeda/drop_bug_item_controller.h"
#include "game/zeda/drop_product_controller.h"
#include "game/zeda/flying_product.h"
#include "game/zeda/helper.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/product.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/way_map.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/quest_state.h"
#include "tests/game/towns/town_test_support.h"
#include "tests/game/zeda/bug_test_support.h"

namespace record_versions_test {

using field_test::Bytes;
using tovek::io::IStream;
using namespace tovek::harvora;

// The same record name may stand in more than one row when the record is reached through different
// outer bytes, as "inventory item" is: once alone and once behind a weapon's version.
struct Row {
    // The name as the reader spells it in its message, letter case included ("Bug" but "bouquet"),
    // since the test searches the failure text for it.
    const char* record;
    // Binary bytes with zeros among them, so the length counts and not a terminating zero; left
    // empty when the version is the first thing the reader meets.
    std::string before;
    // May hold references to the locals of the test below, so a row must not outlive them.
    std::function<void(IStream&)> read;
};

// The outer records of a quest registry up to the version of what the tail names: the registry
// (version, one quest), the quest (version, name, header, detail, enabled, status) and so on.
std::string quest_head() { return Bytes().i32(0).i32(1).i32(0).str("q").i32(0).i32(0).byte(1).i32(0); }
// Goes on from the quest's status. The first 0 is the number of quest commands: the "quest
// command" row writes 1 in that place and meets a command's version next. The closing 1 announces
// one sub-quest, so the version that follows is the sub-quest's.
std::string sub_quest_head() { return Bytes().raw(quest_head()).i32(0).i32(0).i32(0).i32(1); }
// Passes the sub-quest's version, its name "s" and its further fields. The last byte, 1, says that
// a dialogue follows; the dialogue's version comes right after it.
std::string dialogue_head() { return Bytes().raw(sub_quest_head()).i32(0).str("s").i32(0).str("").i32(0).byte(1); }
// The dialogue's version and then one step. Since these heads are built on one another, a field
// added to an outer record has to go into its own head and then reaches the deeper heads by
// itself.
std::string step_head() { return Bytes().raw(dialogue_head()).i32(0).i32(1); }
// A quest manager of version 1 up to its snapshot: the int32 before the holders, the holders,
// the offers, the delays, the enabled quests and the changed flag.
std::string manager_head() { return Bytes().i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).byte(0); }

TEST(SavedRecordVersions, ANegativeVersionIsDamageInEveryReader) {
    town_test::TownGame world;
    Game& game = world.game();
    Zeda& farm = world.farm();
    const auto holder = std::make_shared<GameHolder>();
    auto bug = std::make_shared<Bug>(&farm);
    auto plant = std::make_shared<Vegetation>();
    // Declared before the helper because the helper's loader keeps a reference to it; locals go in
    // reverse order, so the shelf is still there when the helper is destroyed.
    bug_test::PictureShelf shelf;
    auto helper = std::make_shared<Helper>([&shelf](const std::string& id) { return shelf.load(id); });
    // Turns a shared object into a reader. The lambda keeps its own shared pointer, so an object
    // made inside the table lives as long as its row, and it stays copyable, which std::function
    // demands.
    const auto item = [](auto made) {
        return [made](IStream& in) { made->read(in); };
    };
    const auto quests = [](IStream& in) {
        tovek::tandry::quests::QuestRegistry registry;
        tovek::tandry::quests::read_quest_registry(in, registry);
    };
    const auto town = [&](IStream& in) { world.town().read(in); };
    const auto manager = [&](IStream& in) { read_quest_manager(in, world.manager()); };
    const auto waves = [&](IStream& in) { read_bug_arriver(in, farm.bug_arriver()); };
    const auto events = [&](IStream& in) { read_skill_events(in, game.skill_events()); };
    const auto plant_products = [&](IStream& in) { ProductOnVegetation(*plant).read(in); };
    // Nested records need outer bytes that their readers accept. "Bug wave group", for example,
    // writes the arriver's record version, the active wave's version and a 1, and then the -1
    // lands on the group's version. Versions taken from constants such as record_version follow
    // the code when it changes.
    const std::vector<Row> rows = {
        // The items and the game's own records.
        {"inventory item", "", item(std::make_shared<Water>())},
        {"inventory item", Bytes().i32(1), item(std::make_shared<Weapon>())},
        {"weapon", "", item(std::make_shared<Weapon>())},
        {"well", "", item(std::make_shared<WellItem>())},
        {"farm upgrade", "", item(std::make_shared<UpgradeZedaItem>())},
        {"quest item", "", item(std::make_shared<QuestItem>())},
        {WaterStorageItem::stream_name, "", item(std::make_shared<WaterStorageItem>(holder))},
        {"inventory", "", item(std::make_shared<InventoryManager>())},
        {"inventory section", Bytes().i32(0).i32(1).str("water"), item(std::make_shared<InventoryManager>())},
        {"game holder", "", item(std::make_shared<GameHolder>())},
        {"skill table", "", [&](IStream& in) { read_skill_table(in, game.skills()); }},
        {"skill events", "", events},
        {"skill event step", Bytes().i32(0).i32(0).i32(1).str("k").i32(1), events},
        {"tutorial", "", [&](IStream& in) { read_tutorial_balloons(in, game.tutorial()); }},
        {"Way-map cell", "", [](IStream& in) {
             WayCell cell;
             read_way_cell(in, cell);
         }},
        // The farm and what it holds.
        {"Zeda", "", [&](IStream& in) { read_zeda(in, *std::make_shared<Zeda>(game)); }},
        {"Way map", "", [](IStream& in) {
             WayMap map = field_test::farm_grid();
             read_way_map(in, map, map.columns(), map.rows());
         }},
        {"Obstacle", "", [](IStream& in) {
             Obstacle obstacle;
             read_obstacle(in, obstacle);
         }},
        {"Ridge", "", [](IStream& in) {
             Ridge ridge;
             read_ridge(in, ridge);
         }},
        {"Vegetation", "", item(plant)},
        {"Products on vegetation", "", plant_products},
        {"Product pose", Bytes().i32(1).i32(0).i32(0).i32(1), plant_products},
        {"Product", "", item(std::make_shared<Product>())},
        {"product bouquet item", "", item(std::make_shared<ProductBouquetItem>())},
        {"bouquet item", Bytes().i32(ProductBouquetItem::record_version), item(std::make_shared<ProductBouquetItem>())},
        {"bouquet", "", [](IStream& in) {
             Bouquet bouquet;
             read_bouquet(in, bouquet, 1.0f);
         }},
        {"Bug", "", [&](IStream& in) { read_bug(in, *bug); }},
        {"Bug mover", Bytes().i32(0).str("snail").f32(1.0f), [&](IStream& in) { read_bug(in, *bug); }},
        {"Bug waves", "", waves},
        {"Active bug wave", Bytes().i32(BugArriver::record_version), waves},
        {"Bug wave group", Bytes().i32(BugArriver::record_version).i32(BugArriver::active_wave_version).i32(1), waves},
        {"Helper", "", item(helper)},
        {"Controller list", "", [](IStream& in) {
             ControllerList list;
             read_controller_list(in, list);
         }},
        {"Product flight", "", item(std::make_shared<DropProductController>())},
        {"Controller", Bytes().i32(0), item(std::make_shared<DropProductController>())},
        {"Bug item flight", "", item(std::make_shared<DropBugItemController>())},
        {"Flying product", "", [](IStream& in) {
             FlyingProduct flying;
             read_flying_product(in, flying);
         }},
        {"well", "", item(std::make_shared<Well>())},
        {"Water storage", "", [&](IStream& in) { farm.water_storage().read(in); }},
        {"Product storage", "", [&](IStream& in) { farm.product_storage().read(in); }},
        // The towns and their quests.
        {"simple town", "", town},
        {"town", Bytes().i32(0), town},
        {"trader", Bytes().i32(0).i32(0).str("location_1").i32(1).str("farmer"), town},
        {"quest manager", "", manager},
        {"sub-quest snapshot", Bytes().raw(manager_head()).i32(1).str("q1").i32(1).str("intro"), manager},
        {"farm snapshot", Bytes().raw(manager_head()).i32(0), manager},
        {"quest registry", "", quests},
        {"quest", Bytes().i32(0).i32(1), quests},
        {"quest command", Bytes().raw(quest_head()).i32(1), quests},
        {"sub-quest", sub_quest_head(), quests},
        {"quest dialogue", dialogue_head(), quests},
        {"quest dialogue step", step_head(), quests},
        {"quest phrase", Bytes().raw(step_head()).i32(0).byte(1), quests},
        {"quest question", Bytes().raw(step_head()).i32(0).byte(0).byte(1), quests},
        {"quest answer", Bytes().raw(step_head()).i32(0).byte(0).byte(1).i32(0).i32(1).str("farmer").i32(1), quests},
        // The high-score tables.
        {"high score", "", [](IStream& in) {
             HighScoreEntry entry;
             in >> entry;
         }},
    };
    for (const Row& row : rows) {
        // The length tells apart rows with the same name: an inventory item fails as "after 0
        // bytes" for water and "after 4 bytes" for the weapon, whose own int32 version comes
        // first.
        SCOPED_TRACE(row.record + std::string(" after ") + std::to_string(row.before.size()) + " bytes");
        // The 512 zeros keep the data from ending at the version. Without them a reader that
        // accepted -1 could still fail, by running out of bytes, and that failure would have to be
        // told from a refusal.
        const std::string bytes = Bytes().raw(row.before).i32(-1).raw(std::string(512, '\0'));
        const std::string failure = field_test::read_failure(bytes, row.read);
        // The record's name in the message shows that the -1 reached the intended reader. If an
        // outer record gained a field, the -1 would fall into another place, and the text would no
        // longer match the row.
        EXPECT_TRUE(field_test::contains(failure, std::string(row.record) + ": unsupported version -1.")) << failure;
    }
}

}  // namespace record_versions_test
