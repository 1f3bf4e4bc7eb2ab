// The item catalogue and the item kinds: prototypes by name, vegetation following its property,
// prototypes from a loaded inventory, weapons, the run-wide caches, the storage expansions, wells,
// and the exception of an item the data do not have.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "foundation/property.h"
#include "foundation/shared_objects.h"
#include "game/world/game.h"
#include "game/world/game_holder.h"
#include "game/world/item_creator.h"
#include "game/world/item_errors.h"
#include "game/world/item_kinds.h"
#include "tests/game/app/game_world_fixtures.h"

namespace {

using game_world_test::DataFolder;
using game_world_test::FakeZeda;
using game_world_test::Journal;
using game_world_test::TestItem;
using namespace tovek::harvora;

// A new game on the data folder with the fakes, standing on the farm of location_1.
struct PlayedGame {
    // The game's fakes get the address of the journal, which is why the journal has to exist
    // before the game is constructed.
    explicit PlayedGame(DataFolder& data) : game("adventure", game_world_test::fake_parts(&journal, data.common())) {
        game.set_location_name("location_1");
        // Drops whatever the setup wrote, so a test can compare the whole journal with the entries
        // of its own actions.
        journal.clear();
    }
    // The cast is unchecked and relies on the fake parts making the farms. It also needs a current
    // farm, which the constructor provides by setting the location.
    FakeZeda& farm() { return static_cast<FakeZeda&>(*game.current_zeda()); }

    // Must stay above game: members are constructed in this order and destroyed in reverse, so the
    // journal outlives the game that writes to it.
    Journal journal;
    Game game;
};

TEST(ItemCatalogueTest, PrototypesAreReplacedByNameAndUnknownNamesGiveNothing) {
    DataFolder data;
    ItemCreator catalogue;
    catalogue.add(TestItem("rose", "vegetation"));
    // Same name, other category: the name alone is the key, so this takes the place of the
    // vegetation prototype.
    catalogue.add(TestItem("rose", "product"));
    ASSERT_TRUE(catalogue.contains("rose"));
    EXPECT_EQ(catalogue.prototypes().size(), 1u);
    const auto made = catalogue.create("rose");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->category()), "product") << "the later prototype";
    // If the prototype itself were handed out, changes to one made item would show up in the ones
    // made later.
    EXPECT_NE(made, catalogue.prototypes().at("rose")) << "a copy, never the prototype";
    EXPECT_EQ(catalogue.create("nothing"), nullptr);
}

TEST(ItemCatalogueTest, TheLoadFillsEveryKindInOrder) {
    DataFolder data;
    auto holder = std::make_shared<GameHolder>();
    // The function makes the prototype for a vegetation name, here a plain test item, so that the
    // load needs no real plant class.
    ItemCreator catalogue([](const std::string& kind) { return std::make_shared<TestItem>(kind, "vegetation"); });
    catalogue.load(holder);
    std::vector<std::string> names;
    for (const auto& [name, prototype] : catalogue.prototypes()) names.push_back(name);
    // The prototypes are walked in name order, so the expected list is alphabetical and says
    // nothing about the order of loading.
    EXPECT_EQ(names, (std::vector<std::string>{"dry_well", "golden_hoe", "product_storage", "romashka", "scarecrow",
                                               "simple_sword", "water", "water_storage", "well"}));
    const auto storage = std::dynamic_pointer_cast<WaterStorageItem>(catalogue.create("water_storage"));
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->holder(), holder) << "bound to the game holder";
}

TEST(ItemCatalogueTest, VegetationFollowsItsPropertyWithoutLosingPrototypes) {
    // The vegetation list starts empty, so a plant found later can only come from a change of the
    // property.
    DataFolder data(game_world_test::items_xml, game_world_test::skills_xml, game_world_test::language_properties_xml,
                    "<root><vegetations vegetations=\"\"/></root>");
    ItemCreator catalogue([](const std::string& kind) { return std::make_shared<TestItem>(kind, "vegetation"); });
    catalogue.load(std::make_shared<GameHolder>());
    EXPECT_FALSE(catalogue.contains("romashka")) << "an empty list gives no vegetation";
    // The catalogue was not given this property by the test. Both reach it through the common
    // property manager.
    tovek::properties::Properties* group = tovek::tandry::common_property_manager()->find_properties("root/vegetations");
    ASSERT_NE(group, nullptr);
    // There is no second load(): changing the value is enough to add the prototypes. The text is
    // split at the semicolon and the blank after it is not part of the name.
    group->find_property("vegetations")->set_value("rose; tulip");
    EXPECT_TRUE(catalogue.contains("rose"));
    EXPECT_TRUE(catalogue.contains("tulip"));
    group->find_property("vegetations")->set_value("lily");
    EXPECT_TRUE(catalogue.contains("lily"));
    EXPECT_TRUE(catalogue.contains("rose")) << "names that drop out keep their prototypes";
}

TEST(ItemCatalogueTest, ALoadedInventoryAddsPrototypesAndTheDataWinsAfterwards) {
    DataFolder data;
    Journal journal;
    Game game(game_world_test::fake_parts(&journal, data.common()));
    // A saved inventory: a product only it knows, and a weapon the data know with other values.
    InventoryManager saved;
    saved.add(std::make_shared<TestItem>("p_rose", "product"));
    auto old_sword = std::make_shared<Weapon>();
    // Takes the values of the first document, which also puts that document into the run-wide
    // cache.
    old_sword->load("simple_sword");
    saved.add(old_sword);
    std::stringbuf buffer;
    {
        tovek::io::OStream out(&buffer);
        saved.write(out);
        ASSERT_TRUE(out.good());
    }
    data.write("xml/locations/items.xml",
               "<weapons><simple_sword attack=\"9\" price=\"99\"/></weapons><items><water price=\"3\"/></items>");
    // Without this the cache would go on giving the document read for the saved sword, and the new
    // attack of 9 would not be seen.
    data.renew_resources();
    tovek::io::IStream in(&buffer);
    // Reading an inventory also adds prototypes made from its items, which is how the catalogue
    // learns of p_rose.
    game.inventory().read(in);
    ASSERT_FALSE(in.failed());
    EXPECT_TRUE(game.item_creator().contains("p_rose")) << "a prototype from the inventory";
    // The order is the point: loading after the read puts the document's sword over the saved one,
    // while p_rose, which the document does not have, is left alone. A game without a holder gets
    // a new one for this call.
    game.item_creator().load(game.holder() ? game.holder() : std::make_shared<GameHolder>(&game));
    const auto product = game.item_creator().create("p_rose");
    ASSERT_NE(product, nullptr);
    const auto sword = std::dynamic_pointer_cast<Weapon>(game.item_creator().create("simple_sword"));
    ASSERT_NE(sword, nullptr);
    EXPECT_FLOAT_EQ(sword->attack(), 9.0f) << "the data's weapon, not the saved one";
}

TEST(ItemCatalogueTest, AnItemTheDataNoLongerHaveStaysInTheLoadedInventory) {
    DataFolder data("<weapons><simple_sword/></weapons>");
    Journal journal;
    Game game(game_world_test::fake_parts(&journal, data.common()));
    // The record of a well "gone" (the document has none) inside a game-inventory section.
    std::stringbuf buffer;
    {
        tovek::io::OStream out(&buffer);
        // Inventory version 0 and one section "quest_item" of version 0 with two names; the first
        // is "gone" with one item.
        out << std::int32_t{0} << std::int32_t{1} << std::string("quest_item") << std::int32_t{0} << std::int32_t{2}
            << std::string("gone") << std::int32_t{1};
        // load() would throw for a name the document lacks, so the well gets its state from a
        // hand-written record of its own.
        auto well = std::make_shared<WellItem>();
        std::stringbuf body;
        tovek::io::OStream well_out(&body);
        // Two version words, the removed flag, the name and an empty pail, then pail height 0,
        // price 5, delay 10, fill time 10 and water capacity 0.
        well_out << std::int32_t{0} << std::int32_t{0} << false << std::string("gone") << std::string() << 0 << 5 << 10
                 << 10 << 0;
        std::stringbuf well_bytes(body.str());
        tovek::io::IStream well_in(&well_bytes);
        well->read(well_in);
        ASSERT_FALSE(well_in.failed());
        tovek::io::write_shared_ptr(out, well);
        out << std::string("lost_key") << std::int32_t{1};
        tovek::io::write_shared_ptr(out, std::make_shared<QuestItem>("lost_key"));
    }
    tovek::io::IStream in(&buffer);
    game.inventory().read(in);
    EXPECT_FALSE(in.failed()) << "reading goes on";
    // The second name follows the well in the stream, so a total of 2 shows that the well neither
    // stopped the read nor was dropped. It counts in the section the record put it in.
    EXPECT_EQ(game.inventory().section("quest_item")->total_count(), 2) << "the saved item stays";
    EXPECT_FALSE(game.item_creator().contains("gone")) << "it makes no prototype";
    // An item after the failed one still gets its prototype.
    EXPECT_TRUE(game.item_creator().contains("lost_key"));
}

TEST(ItemKindsTest, NotFoundItemsRaiseTheProjectExceptionWithTheirTexts) {
    DataFolder data;
    const struct {
        const char* what;
        // Each function makes its own object, so a failed load leaves nothing behind for the next
        // case.
        std::function<void()> load;
        const char* text;
    } cases[] = {
        {"weapon", [] { Weapon().load("no_sword"); }, "Can't find product: no_sword"},
        {"well", [] { WellItem().load("no_well"); }, "Can't find WellItem: no_well"},
        {"upgrade", [] { UpgradeZedaItem().load("no_upgrade"); }, "Can't find product: no_upgrade"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.load();
            // Reached only if load() returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const tovek::Exception& e) {
            // Upgrades share the wording of the weapons, while wells have a text of their own.
            EXPECT_STREQ(e.what(), c.text);
            EXPECT_STREQ(e.class_name(), "class tovek::harvora::ItemNotFound");
        }
    }
}

TEST(ItemKindsTest, WeaponsSideBySideTheLastOneAddedIsCurrent) {
    DataFolder data;
    PlayedGame played(data);
    Game& game = played.game;
    // A new game already comes with a weapon, the simple_sword, before the test adds one.
    ASSERT_NE(game.weapon(), nullptr);
    EXPECT_EQ(std::string(game.weapon()->name()), "simple_sword");
    auto hoe = game.item_creator().create("golden_hoe");
    game.add_item(hoe);
    EXPECT_EQ(game.weapon(), hoe.get());
    // Sword and hoe have different names, so the hoe joins the sword instead of replacing it.
    EXPECT_EQ(game.inventory().section("weapon")->total_count(), 2);
    auto second_sword = game.item_creator().create("simple_sword");
    game.add_item(second_sword);
    EXPECT_EQ(game.inventory().count(*second_sword), 1) << "the same name replaces";
    // The current weapon is compared by address: it has to be the newly added sword and not the
    // replaced one of the same name.
    EXPECT_EQ(game.weapon(), second_sword.get());
    EXPECT_EQ(hoe->buy_price(), 250);
    EXPECT_EQ(hoe->sell_price(), 250);
    EXPECT_EQ(dynamic_cast<Weapon&>(*hoe).cursor(), "hoe");
}

TEST(ItemKindsTest, WeaponsAndTheWaterPriceFollowTheResourceCachesDocument) {
    DataFolder data;
    Weapon first;
    first.load("golden_hoe");
    // With the load above, this fills the caches from the first document: attack 3 for the hoe and
    // price 3 for the water.
    EXPECT_EQ(Water().buy_price(), 3);
    // Changes the file on disk only. The checks up to renew_resources() must still see the old
    // numbers.
    data.write("xml/locations/items.xml",
               "<weapons><golden_hoe attack=\"7\" price=\"1\"/></weapons><items><water price=\"9\"/></items>");
    Weapon again;
    again.load("golden_hoe");
    EXPECT_FLOAT_EQ(again.attack(), 3.0f) << "the cache keeps the document it read";
    EXPECT_EQ(Water().buy_price(), 3) << "the cache keeps the document it read";
    data.renew_resources();
    Weapon fresh;
    fresh.load("golden_hoe");
    EXPECT_FLOAT_EQ(fresh.attack(), 7.0f) << "a fresh cache reads the document again";
    EXPECT_EQ(fresh.cursor(), "attack") << "a fresh weapon without the attribute";
    EXPECT_EQ(Water().buy_price(), 9);
    Weapon kept;
    kept.load("golden_hoe");
    // The third document has only a cursor for the hoe. A second load on the same object
    // overwrites what is there and leaves the rest, so the attack of 7 survives from the document
    // before.
    data.write("xml/locations/items.xml", "<weapons><golden_hoe cursor=\"x\"/></weapons>");
    data.renew_resources();
    kept.load("golden_hoe");
    EXPECT_FLOAT_EQ(kept.attack(), 7.0f) << "loaded again, it keeps what the document lacks";
    EXPECT_EQ(kept.cursor(), "x");
    // The price is not carried over from the earlier document: 9 becomes 0 once the water node is
    // missing.
    EXPECT_EQ(Water().buy_price(), 0) << "a document without water";
}

// Numbers of the items document are read as their leading number.
TEST(ItemKindsTest, ItemNumbersAreTheirLeadingNumbers) {
    // Loading is more lenient than the document check: parse_int() refuses "12abc", while a weapon
    // loaded from it gets the price 12.
    DataFolder data;
    data.write("xml/locations/items.xml",
               "<weapons><golden_hoe attack=\"2.5x\" price=\"12abc\"/><stick attack=\"nan\" price=\"\"/></weapons>"
               "<items><water price=\" 4 coins\"/><wells><well price=\"30.9\" delay=\"-3\" fill_time=\"x\"/></wells>"
               "<upgrade_zeda_items><fence price=\"+8;\"/></upgrade_zeda_items></items>");
    data.renew_resources();
    Weapon hoe;
    hoe.load("golden_hoe");
    EXPECT_FLOAT_EQ(hoe.attack(), 2.5f);
    EXPECT_EQ(hoe.price(), 12);
    Weapon stick;
    stick.load("stick");
    EXPECT_FLOAT_EQ(stick.attack(), 1.0f) << "no finite number: the attack stays";
    // An empty price gives 0, unlike the unusable attack, which leaves the old value in place.
    EXPECT_EQ(stick.price(), 0);
    EXPECT_EQ(Water().buy_price(), 4);
    WellItem well;
    well.load("well");
    // "30.9" is read as a whole number up to the dot, so it gives 30 and is not rounded to 31.
    EXPECT_EQ(well.price(), 30);
    // The sign belongs to the leading number, and the load does not clamp it, although the
    // document check reports a delay below 0.
    EXPECT_EQ(well.delay(), -3);
    // Text with no leading number gives 0.
    EXPECT_EQ(well.fill_time(), 0);
    UpgradeZedaItem fence;
    fence.load("fence");
    EXPECT_EQ(fence.buy_price(), 8);
}

TEST(ItemKindsTest, StorageExpansionsBuyTheNextLevelUntilTheLast) {
    DataFolder data;
    PlayedGame played(data);
    Game& game = played.game;
    FakeZeda& farm = played.farm();
    const auto barrel = game.item_creator().create("water_storage");
    ASSERT_NE(barrel, nullptr);
    // The price is for the next level and is worked out when asked for: this same object says 100
    // now and 0 once two levels are bought.
    EXPECT_EQ(barrel->buy_price(), 100);
    EXPECT_TRUE(barrel->shows_level());
    game.add_item(barrel);
    // A second object of the same name. It has no key that would replace the first, so both stay
    // held and their number can serve as the level.
    game.add_item(game.item_creator().create("water_storage"));
    EXPECT_EQ(farm.water_level, 2);
    EXPECT_TRUE(barrel->is_max_reached(game)) << "the last level";
    EXPECT_EQ(barrel->buy_price(), 0);
    EXPECT_EQ(farm.inventory().count(*barrel), 2) << "the count is the levels bought";
    const auto box = game.item_creator().create("product_storage");
    // The two storages have separate levels: the water storage is at its last one, and the product
    // storage can still be bought.
    EXPECT_FALSE(box->is_max_reached(game));
    game.add_item(box);
    EXPECT_EQ(farm.product_level, 1);
    EXPECT_EQ(played.journal, (Journal{"barrel", "barrel", "box"}));
}

TEST(ItemKindsTest, WaterFillsTheStorageCapacity) {
    DataFolder data;
    PlayedGame played(data);
    FakeZeda& farm = played.farm();
    // One more than the water the farm starts with, so a single added unit moves the answer from
    // "room left" to "full".
    farm.capacity = 5;
    const auto water = played.game.item_creator().create("water");
    EXPECT_FALSE(water->is_max_reached(played.game)) << "4 start water of 5";
    played.game.add_item(water);
    EXPECT_TRUE(water->is_max_reached(played.game));
    EXPECT_EQ(water->sell_price(), 0);
}

TEST(ItemKindsTest, AWellPlacesItsObstaclesAndWithAPailItsControl) {
    DataFolder data;
    PlayedGame played(data);
    Game& game = played.game;
    game.add_item(game.item_creator().create("dry_well"));
    EXPECT_EQ(played.journal, (Journal{"place dry_well"})) << "no pail: no control";
    // Leaves the entries of the dry well out of the next comparison, which is made on the whole
    // journal.
    played.journal.clear();
    const auto well = game.item_creator().create("well");
    game.add_item(well);
    // The order counts as well: the well is placed before its pail, and the control is made last.
    EXPECT_EQ(played.journal, (Journal{"place well", "place pail", "well_control pail 12 8 6 40"}));
    const auto again = game.item_creator().create("well");
    game.add_item(again);
    // count() goes by category and name, so the dry_well that is also held does not count here.
    // The key equals the name, which is why wells of different names stay side by side.
    EXPECT_EQ(played.farm().inventory().count(*well), 1) << "a well of a held name replaces it";
    EXPECT_EQ(std::string(well->unique_key()), "well");
}

TEST(ItemKindsTest, QuestItemsAndUpgrades) {
    DataFolder data;
    PlayedGame played(data);
    QuestItem key("lost_key");
    // Set to something other than the origin, so that {0, 0} in the copy shows the position was
    // left out and not copied.
    key.set_position({40, 50});
    const auto copy = std::dynamic_pointer_cast<QuestItem>(key.clone());
    EXPECT_EQ(std::string(copy->name()), "lost_key");
    EXPECT_EQ(copy->position(), (tovek::math::Point2I{0, 0})) << "the position is not copied";
    EXPECT_FALSE(key.is_available(played.game));
    // Quest items belong to the game's own inventory and not to the farm's.
    EXPECT_FALSE(key.in_zeda_inventory());
    // There may be no picture at all, so a caller has to be ready for null.
    EXPECT_EQ(key.make_picture(), nullptr);
    const auto scarecrow = played.game.item_creator().create("scarecrow");
    EXPECT_EQ(scarecrow->buy_price(), 300);
    EXPECT_FALSE(scarecrow->is_max_reached(played.game));
}

}  // namespace
