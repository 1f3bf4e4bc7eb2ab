// The saved records of the items, the inventory and the skill table: hand-written bytes read
// and written, write-read-write giving the same bytes, and damaged bytes refused cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "foundation/object_stream.h"
#include "foundation/shared_objects.h"
#include "game/world/game_holder.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/world/skill_table.h"
#include "tests/game/app/game_world_fixtures.h"

namespace {

using RecordBytes = game_world_test::Bytes;
using namespace tovek::harvora;

using game_world_test::written_record;

// Reads the bytes with a throwing stream; whether it went through (an exception is a refusal).
template <class Read>
bool read_all(const std::string& bytes, Read read) {
    // The buffer holds exactly the given bytes, so a shortened record runs out of data in the
    // middle of the read.
    std::stringbuf buffer(bytes);
    tovek::io::IStream in(&buffer);
    try {
        read(in);
        // A read can return normally and still have left the stream failed, so a normal return
        // alone does not count as success.
        return !in.failed();
    } catch (const tovek::io::Failure&) {
        // Only the stream's own failure counts as a refusal. Another exception passes through and
        // fails the test.
        return false;
    }
}

TEST(ItemRecords, EveryItemClassReadsAndWritesItsHandWrittenRecord) {
    const struct {
        const char* what;
        // Gives a new object on each call, since one is needed for the full record and one for
        // each cut.
        std::function<std::shared_ptr<InventoryItem>()> make;
        // Spelled out by hand, so a change made to read() and write() alike still shows. A derived
        // record has its own version, the base record (version and removed byte) and then its
        // fields; water is the base record alone, and its byte 1 means removed.
        std::string bytes;
        std::function<void(const InventoryItem&)> check;
    } cases[] = {
        {"water: the base record alone", [] { return std::make_shared<Water>(); }, RecordBytes().i32(0).byte(1).str(),
         [](const InventoryItem& item) { EXPECT_TRUE(item.is_removed()); }},
        {"weapon version 1", [] { return std::make_shared<Weapon>(); },
         RecordBytes().i32(1).i32(0).byte(0).text("golden_hoe").f32(3.5f).i32(250).text("hoe").str(),
         [](const InventoryItem& item) {
             const auto& weapon = dynamic_cast<const Weapon&>(item);
             EXPECT_EQ(std::string(weapon.name()), "golden_hoe");
             EXPECT_FLOAT_EQ(weapon.attack(), 3.5f);
             EXPECT_EQ(weapon.price(), 250);
             EXPECT_EQ(weapon.cursor(), "hoe");
         }},
        {"well", [] { return std::make_shared<WellItem>(); },
         RecordBytes().i32(0).i32(0).byte(0).text("well").text("pail").i32(40).i32(400).i32(12).i32(8).i32(6).str(),
         [](const InventoryItem& item) {
             const auto& well = dynamic_cast<const WellItem&>(item);
             EXPECT_EQ(std::string(well.name()), "well");
             EXPECT_EQ(well.pail(), "pail");
             // The pail height stands before the price in the record, so the 40 and the 400 would
             // change places if the two reads were swapped.
             EXPECT_EQ(well.pail_height(), 40);
             EXPECT_EQ(well.price(), 400);
             EXPECT_EQ(well.delay(), 12);
             EXPECT_EQ(well.fill_time(), 8);
             EXPECT_EQ(well.water_capacity(), 6);
         }},
        {"farm upgrade", [] { return std::make_shared<UpgradeZedaItem>(); },
         RecordBytes().i32(0).i32(0).byte(0).text("scarecrow").i32(300).str(),
         [](const InventoryItem& item) {
             EXPECT_EQ(std::string(item.name()), "scarecrow");
             EXPECT_EQ(item.buy_price(), 300);
         }},
        {"quest item", [] { return std::make_shared<QuestItem>(); },
         RecordBytes().i32(0).i32(0).byte(0).text("lost_key").i32(120).i32(-7).str(),
         [](const InventoryItem& item) {
             const auto& quest = dynamic_cast<const QuestItem&>(item);
             EXPECT_EQ(std::string(quest.name()), "lost_key");
             // The negative coordinate shows that the sign survives the record.
             EXPECT_EQ(quest.position(), (tovek::math::Point2I{120, -7}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<InventoryItem> item = c.make();
        ASSERT_TRUE(read_all(c.bytes, [&](tovek::io::IStream& in) { item->read(in); }));
        c.check(*item);
        // The object read above is written again, so a field that was read but not kept would show
        // up as a difference.
        EXPECT_EQ(written_record([&](tovek::io::OStream& out) { item->write(out); }), c.bytes) << "written back the same";
        // Tries each proper prefix, from no bytes up to one byte short. A record that ends early
        // is refused even if only its last field is incomplete.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            const std::shared_ptr<InventoryItem> damaged = c.make();
            EXPECT_FALSE(read_all(c.bytes.substr(0, cut), [&](tovek::io::IStream& in) { damaged->read(in); }))
                << "cut at " << cut;
        }
    }
}

TEST(ItemRecords, AVersionZeroWeaponLoadsWithTheAttackCursor) {
    Weapon weapon;
    // The same fields as version 1 but without the cursor text at the end, which the reader must
    // not look for in version 0.
    ASSERT_TRUE(read_all(RecordBytes().i32(0).i32(0).byte(0).text("stick").f32(0.5f).i32(4).str(),
                         [&](tovek::io::IStream& in) { weapon.read(in); }));
    EXPECT_EQ(std::string(weapon.name()), "stick");
    EXPECT_EQ(weapon.cursor(), "attack");
    // Writing does not keep the version that was read: the leading 0 becomes 1 and the cursor,
    // which the old record lacked, is added.
    EXPECT_EQ(written_record([&](tovek::io::OStream& out) { weapon.write(out); }),
              RecordBytes().i32(1).i32(0).byte(0).text("stick").f32(0.5f).i32(4).text("attack").str())
        << "written as version 1";
}

TEST(ItemRecords, NonFiniteAttacksAndNamesBeyondTheDataAreRefused) {
    const struct {
        const char* what;
        std::function<std::shared_ptr<InventoryItem>()> make;
        // The attack is given as the integer 0x7FC00000, whose four bytes are a NaN in IEEE 754.
        // The quest item's name claims 1000 characters and none follow, so the length has to be
        // held against the data.
        std::string bytes;
    } cases[] = {
        {"weapon attack NaN", [] { return std::make_shared<Weapon>(); },
         RecordBytes().i32(1).i32(0).byte(0).text("x").i32(0x7FC00000).i32(1).text("attack").str()},
        {"a name longer than the data", [] { return std::make_shared<QuestItem>(); },
         RecordBytes().i32(0).i32(0).byte(0).i32(1000).str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<InventoryItem> item = c.make();
        // Both are refused by the read itself, without a separate check of the finished object.
        EXPECT_FALSE(read_all(c.bytes, [&](tovek::io::IStream& in) { item->read(in); }));
    }
}

// Versions of 0 and above are read and not refused: a later one reads the fields the reader knows.
TEST(ItemRecords, AnyVersionValueIsRead) {
    game_world_test::DataFolder data;
    // A reader of a fresh object of the class.
    const auto reader = [](auto made) {
        // The inner function holds the shared pointer by value, so the object lives as long as the
        // function in the table, although nothing else keeps it.
        return std::function<void(tovek::io::IStream&)>([made](tovek::io::IStream& in) { made->read(in); });
    };
    const struct {
        const char* what;
        std::function<void(tovek::io::IStream&)> read;
        // Apart from the raised version word, each record has the fields of the known version. The
        // base record and the inventory section carry version words of their own, which are raised
        // separately.
        std::string bytes;
    } cases[] = {
        {"weapon version 2", reader(std::make_shared<Weapon>()),
         RecordBytes().i32(2).i32(0).byte(0).text("x").f32(1).i32(1).text("hoe").str()},
        {"weapon base version 1", reader(std::make_shared<Weapon>()),
         RecordBytes().i32(1).i32(1).byte(0).text("x").f32(1).i32(1).text("attack").str()},
        {"water version 1", reader(std::make_shared<Water>()), RecordBytes().i32(1).byte(0).str()},
        {"well version 1", reader(std::make_shared<WellItem>()),
         RecordBytes().i32(1).i32(0).byte(0).text("w").text("").i32(0).i32(0).i32(0).i32(0).i32(0).str()},
        {"upgrade version 1", reader(std::make_shared<UpgradeZedaItem>()),
         RecordBytes().i32(1).i32(0).byte(0).text("s").i32(1).str()},
        {"quest item version 1", reader(std::make_shared<QuestItem>()),
         RecordBytes().i32(1).i32(0).byte(0).text("k").i32(0).i32(0).str()},
        {"inventory version 1", reader(std::make_shared<InventoryManager>()), RecordBytes().i32(1).i32(0).str()},
        {"section version 7", reader(std::make_shared<InventoryManager>()),
         RecordBytes().i32(0).i32(1).text("water").i32(7).i32(0).str()},
        {"game holder version 9", reader(std::make_shared<GameHolder>()), RecordBytes().i32(9).str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(read_all(c.bytes, c.read));
    }
    Weapon weapon;
    // The objects in the table cannot be looked at from outside, so the first record is read again
    // into a weapon of its own. This relies on the version 2 weapon staying first in the table.
    ASSERT_TRUE(read_all(cases[0].bytes, [&](tovek::io::IStream& in) { weapon.read(in); }));
    EXPECT_EQ(weapon.cursor(), "hoe") << "a later weapon record has the cursor of version 1";
}

TEST(ItemRecords, StorageItemsShareTheGameHolderOfTheStream) {
    // Both storage items get this one holder, and the record has to keep that sharing.
    auto holder = std::make_shared<GameHolder>();
    auto water_storage = std::make_shared<WaterStorageItem>(holder);
    auto product_storage = std::make_shared<ProductStorageItem>(holder);
    // Both items go through one stream, because sharing is known per stream: what has been written
    // once is only referred to afterwards.
    const std::string bytes = written_record([&](tovek::io::OStream& out) {
        tovek::io::write_shared_ptr(out, water_storage);
        tovek::io::write_shared_ptr(out, product_storage);
    });
    // The first storage item: a new object (tag 2) of a new class, then its body with the holder
    // as a new object (tag 3) and its count block (tag 4), then the item's own count block (tag 5).
    const RecordBytes holder_record = RecordBytes().i32(0);
    // The item itself has tag 2, so its holder gets 3 and the holder's count block 4. The numbers
    // follow the order in which things are first met.
    const RecordBytes water_body = RecordBytes().i32(0).i32(0).byte(0).new_object(3, GameHolder::stream_name, 0, holder_record).count_block(4, 0);
    // The holder is not written again. The second item only names tags 3 and 4, which the first
    // item introduced.
    const RecordBytes product_body = RecordBytes().i32(0).i32(0).byte(0).shared_reference(3, 4);
    const std::string expected = RecordBytes()
                                     .new_object(2, WaterStorageItem::stream_name, 0, water_body)
                                     .count_block(5, 3)
                                     .new_object(6, ProductStorageItem::stream_name, 0, product_body)
                                     .count_block(7, 3)
                                     .str();
    EXPECT_EQ(bytes, expected);

    std::shared_ptr<WaterStorageItem> water_read;
    std::shared_ptr<ProductStorageItem> product_read;
    // One stream for both reads, in the order of writing: the second item's reference to tag 3
    // means something only where the first item has already been read.
    ASSERT_TRUE(read_all(bytes, [&](tovek::io::IStream& in) {
        tovek::io::read_shared_ptr(in, water_read);
        tovek::io::read_shared_ptr(in, product_read);
    }));
    ASSERT_TRUE(water_read && product_read);
    // Needed besides the comparison below, since two items that both lost their holder would
    // compare equal as well.
    EXPECT_NE(water_read->holder(), nullptr);
    EXPECT_EQ(water_read->holder(), product_read->holder()) << "one holder for both";
}

TEST(ItemRecords, TheInventoryRecordReadsWritesAndRefusesDamage) {
    game_world_test::DataFolder data;
    InventoryManager inventory;
    // Water is added before the quest item, yet the record starts with "quest_item": sections are
    // written in name order, so the bytes do not depend on the order of adding.
    inventory.add(std::make_shared<Water>());
    inventory.add(std::make_shared<Water>());
    auto quest = std::make_shared<QuestItem>("lost_key");
    inventory.add(quest);
    const std::string bytes = written_record([&](tovek::io::OStream& out) { inventory.write(out); });
    const RecordBytes water_body = RecordBytes().i32(0).byte(0);
    const RecordBytes quest_body = RecordBytes().i32(0).i32(0).byte(0).text("lost_key").i32(0).i32(0);
    // Version and number of sections, then per section its name, version and number of lists, then
    // per list its name, item count and items. The second water names its class by the number 3,
    // where the first, opening a new class, has 0.
    const std::string expected = RecordBytes()
                                     .i32(0)
                                     .i32(2)
                                     .text("quest_item")
                                     .i32(0)
                                     .i32(1)
                                     .text("lost_key")
                                     .i32(1)
                                     .new_object(2, QuestItem::stream_name, 0, quest_body)
                                     .count_block(3, 0)
                                     .text("water")
                                     .i32(0)
                                     .i32(1)
                                     .text("water")
                                     .i32(2)
                                     .new_object(4, Water::stream_name, 0, water_body)
                                     .count_block(5, 2)
                                     .new_object(6, Water::stream_name, 3, water_body)
                                     .count_block(7, 2)
                                     .str();
    EXPECT_EQ(bytes, expected);

    InventoryManager read;
    ASSERT_TRUE(read_all(bytes, [&](tovek::io::IStream& in) { read.read(in); }));
    EXPECT_EQ(read.count("water", "water"), 2);
    EXPECT_EQ(read.count("quest_item", "lost_key"), 1);
    // The tags are given out anew when writing, so equal bytes also mean equal order of sections,
    // lists and items.
    EXPECT_EQ(written_record([&](tovek::io::OStream& out) { read.write(out); }), bytes) << "write, read, write";

    // The -2 marker before an item count is read as the real count.
    std::string marked = bytes;
    // The name alone would not do, as it also stands inside the item's body. There it is followed
    // by the position 0, so name plus count 1 matches the head of the list.
    const std::string count_of_lost_key = RecordBytes().text("lost_key").i32(1).str();
    const auto at = marked.find(count_of_lost_key);
    ASSERT_NE(at, std::string::npos);
    // Puts the four marker bytes between the name and its count; the rest of the record moves back
    // unchanged.
    marked.replace(at, count_of_lost_key.size(), RecordBytes().text("lost_key").i32(-2).i32(1).str());
    InventoryManager with_marker;
    EXPECT_TRUE(read_all(marked, [&](tovek::io::IStream& in) { with_marker.read(in); }));
    EXPECT_EQ(with_marker.count("quest_item", "lost_key"), 1);

    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        InventoryManager damaged;
        // Something already held, so that a failed read which clears or partly overwrites the
        // inventory is noticed.
        damaged.add(std::make_shared<QuestItem>("kept"));
        // The read may take over the new sections only after the whole record has come in: even a
        // cut at the last byte must leave the earlier contents alone.
        EXPECT_FALSE(read_all(bytes.substr(0, cut), [&](tovek::io::IStream& in) { damaged.read(in); })) << cut;
        EXPECT_EQ(damaged.count("quest_item", "kept"), 1) << "a damaged record changes nothing, cut at " << cut;
    }
    const struct {
        const char* what;
        // The huge counts have no data behind them and must end in a refusal just as the negative
        // one does. The last record is complete in form, but its one item is a null pointer, which
        // a list may not hold.
        std::string bytes;
    } refused[] = {
        {"a negative section count", RecordBytes().i32(0).i32(-1).str()},
        {"a huge section count", RecordBytes().i32(0).i32(0x7FFFFFFF).str()},
        {"a huge item count", RecordBytes().i32(0).i32(1).text("water").i32(0).i32(1).text("water").i32(1 << 30).str()},
        {"an empty item", RecordBytes().i32(0).i32(1).text("water").i32(0).i32(1).text("water").i32(1).null_shared().str()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        InventoryManager damaged;
        EXPECT_FALSE(read_all(c.bytes, [&](tovek::io::IStream& in) { damaged.read(in); }));
        // Not even the "water" section, whose head was read before the trouble began, may be left
        // behind.
        EXPECT_TRUE(damaged.sections().empty());
    }
}

// A name whose items were all taken keeps its list until the clean-up, and the record holds that
// list with no items; read back, it is held again.
TEST(ItemRecords, AnEmptiedNameIsWrittenAsAnEmptyList) {
    game_world_test::DataFolder data;
    InventoryManager emptied;
    emptied.add(std::make_shared<QuestItem>("lost_key"));
    emptied.add(std::make_shared<QuestItem>("lost_key"));
    // A separate item of the same name picks the list. Both held items go, but the list keeps its
    // place under the name.
    EXPECT_EQ(emptied.remove(QuestItem("lost_key"), 2), 2);
    ASSERT_EQ(emptied.section("quest_item")->items().count("lost_key"), 1u) << "the emptied list is still held";
    ASSERT_TRUE(emptied.section("quest_item")->items().at("lost_key").empty());
    const std::string bytes = written_record([&](tovek::io::OStream& out) { emptied.write(out); });
    // The closing 0 is the item count of "lost_key": the name is written although nothing follows
    // it.
    EXPECT_EQ(bytes, RecordBytes().i32(0).i32(1).text("quest_item").i32(0).i32(1).text("lost_key").i32(0).str());
    InventoryManager read;
    ASSERT_TRUE(read_all(bytes, [&](tovek::io::IStream& in) { read.read(in); }));
    ASSERT_NE(read.section("quest_item"), nullptr);
    // A reader that skipped names with a count of 0 would lose the entry, and the next record
    // would differ from this one.
    EXPECT_EQ(read.section("quest_item")->items().count("lost_key"), 1u);
    EXPECT_EQ(written_record([&](tovek::io::OStream& out) { read.write(out); }), bytes) << "write, read, write";
}

TEST(ItemRecords, TheSkillTableRecord) {
    SkillTable table;
    table.add("sell_goods", 0.25f);
    table.add("buy_goods", 0.5f);
    // A level with a name and no skills of its own; applying it once puts "trade" at level 1.
    SkillLevelProgress trade;
    trade.name = "trade";
    table.apply_level(trade);
    const std::string bytes = written_record([&](tovek::io::OStream& out) { write_skill_table(out, table); });
    // After the version come three lists, each led by its count: the values, the experience and
    // the levels. Names are in alphabetical order, although sell_goods was added first.
    const std::string expected = RecordBytes()
                                     .i32(0)
                                     .i32(2)
                                     .text("buy_goods")
                                     .f32(1.0f)
                                     .text("sell_goods")
                                     .f32(1.0f)
                                     .i32(2)
                                     .text("buy_goods")
                                     .f32(0.0f)
                                     .text("sell_goods")
                                     .f32(0.0f)
                                     .i32(1)
                                     .text("trade")
                                     .i32(1)
                                     .str();
    EXPECT_EQ(bytes, expected) << "no limits: the values stay 1.0 and the experience 0";

    // Written by hand with values that differ from the defaults, so that value 1.5 and experience
    // 0.5 cannot be mixed up. The names are in alphabetical order because the table is expected to
    // write the same bytes back.
    const std::string hand = RecordBytes()
                                 .i32(0)
                                 .i32(1)
                                 .text("attack")
                                 .f32(1.5f)
                                 .i32(1)
                                 .text("attack")
                                 .f32(0.5f)
                                 .i32(2)
                                 .text("fighting")
                                 .i32(1)
                                 .text("trade")
                                 .i32(0)
                                 .str();
    SkillTable read;
    ASSERT_TRUE(read_all(hand, [&](tovek::io::IStream& in) { read_skill_table(in, read); }));
    EXPECT_FLOAT_EQ(read.value("attack"), 1.5f);
    EXPECT_FLOAT_EQ(read.experience().at("attack"), 0.5f);
    EXPECT_EQ(read.level("fighting"), 1);
    // "trade" at level 0 is in the bytes too, so a level of 0 has to be kept and written and not
    // treated as absent.
    EXPECT_EQ(written_record([&](tovek::io::OStream& out) { write_skill_table(out, read); }), hand);

    for (std::size_t cut = 0; cut < hand.size(); ++cut) {
        SkillTable damaged;
        // Adding 0 is enough to enter the name in the table, which makes it a trace of the earlier
        // contents.
        damaged.add("kept", 0.0f);
        // As with the inventory, the table may change only after the whole record is read, so a
        // cut inside the last list must not leave the new values in place.
        EXPECT_FALSE(read_all(hand.substr(0, cut), [&](tovek::io::IStream& in) { read_skill_table(in, damaged); }));
        EXPECT_EQ(damaged.values().count("kept"), 1u) << "nothing half-read, cut at " << cut;
    }
    // 0x7F800000 is positive infinity as an IEEE 754 float. The counts after it are valid, so the
    // value alone is the cause of the refusal.
    const std::string infinite = RecordBytes().i32(0).i32(1).text("attack").i32(0x7F800000).i32(0).i32(0).str();
    // Three empty lists behind a version word of 1: complete data, so that word is the only thing
    // out of the ordinary.
    const std::string later = RecordBytes().i32(1).i32(0).i32(0).i32(0).str();
    SkillTable refused;
    EXPECT_FALSE(read_all(infinite, [&](tovek::io::IStream& in) { read_skill_table(in, refused); }));
    SkillTable read_later;
    EXPECT_TRUE(read_all(later, [&](tovek::io::IStream& in) { read_skill_table(in, read_later); }))
        << "the leading word is read and ignored";
}

}  // namespace

namespace {

TEST(ItemRecords, AGameHoldingOneItemOfEveryClassSavesAndLoadsItsInventoriesByteForByte) {
    game_world_test::DataFolder data;
    game_world_test::Journal journal;
    Game game("adventure", game_world_test::fake_parts(&journal, data.common()));
    // The farm's inventory is reached through the current farm further down, so a location has to
    // be set first.
    game.set_location_name("location_1");
    for (const char* name : {"water_storage", "product_storage", "well", "scarecrow", "golden_hoe"})
        game.add_item(game.item_creator().create(name));
    game.enable_bug_item("lost_key", 1);
    auto key = std::make_shared<QuestItem>("lost_key");
    key->set_position({5, 6});
    game.add_item(key);
    // The game's own inventory and the farm's are two separate ones. The weapons and the quest
    // item are checked in the first, the farm's goods in the second.
    InventoryManager& farm = game.current_zeda()->inventory();
    // Both inventories go into one stream, so the tags run on from the first to the second.
    // Reading has to use one stream and the same order.
    const auto write_both = [&](InventoryManager& own, InventoryManager& field) {
        return written_record([&](tovek::io::OStream& out) {
            own.write(out);
            field.write(out);
        });
    };
    const std::string bytes = write_both(game.inventory(), farm);
    // Water and vegetation are not among the items added above: the farm already has them when the
    // game starts.
    for (const char* category : {"water", "water_storage_inventory", "product_storage_inventory", "add_water_per_day",
                                 "upgrade_zeda", "vegetation"})
        EXPECT_NE(farm.section(category), nullptr) << category;
    // The golden_hoe added above and the simple_sword a new game starts with.
    EXPECT_EQ(game.inventory().section("weapon")->total_count(), 2);
    EXPECT_EQ(game.inventory().count(*key), 1);

    Game loaded(game_world_test::fake_parts(&journal, data.common()));
    // The loaded game has had no location set, so an inventory of its own, owned by that game,
    // takes the farm's record.
    InventoryManager field(&loaded);
    ASSERT_TRUE(read_all(bytes, [&](tovek::io::IStream& in) {
        loaded.inventory().read(in);
        field.read(in);
    }));
    // Equal bytes cover more than the contents: the order, the classes and the sharing of objects
    // between items have to come back the same.
    EXPECT_EQ(write_both(loaded.inventory(), field), bytes) << "read back and written to the same bytes";
    // The cast to a reference throws if the item came back as another class, so the position is
    // read from a real QuestItem.
    const auto& quest = dynamic_cast<const QuestItem&>(*loaded.inventory().section("quest_item")->items().at("lost_key").front());
    EXPECT_EQ(quest.position(), (tovek::math::Point2I{5, 6}));
}

}  // namespace
