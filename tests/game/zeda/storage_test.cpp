// The farm's storages: the level tables of the location document, buying boxes and barrels,
// the fill shared out over the pictures, the quests' limits and counts, and the saved records.
#include "game/zeda/product_storage.h"
#include "game/zeda/water_storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/location_numbers.h"
#include "game/zeda/storage_level.h"
#include "tandry/xml/xml_node.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using tovek::harvora::LevelStorage;
using tovek::harvora::ProductStorage;
using tovek::harvora::StorageLevel;
using tovek::harvora::WaterStorage;
using tovek::math::Point2I;

// The farm's side of a storage: the levels of its document, the placed obstacles and the goods.
class FakeFarm : public tovek::harvora::StorageHost {
public:
    // The level tables by document node. The storage asks for them when it reads a record.
    std::map<std::string, std::vector<StorageLevel>> documents;
    // The obstacles now on the field in the order they were placed, each name at most once.
    std::vector<std::string> placed;
    // The calls that changed something, in order. Tests clear this log before the step they look
    // at.
    std::vector<std::string> events;
    int notified = 0;
    // No value means that the inventory has no product section, which is not the same as holding 0
    // products.
    std::optional<std::int32_t> products = 0;
    std::int32_t water = 0;

    // An unknown node gives an empty table, since operator[] creates the missing entry.
    std::vector<StorageLevel> storage_levels(const std::string& node) override { return documents[node]; }
    void place_dynamic_obstacle(const std::string& name) override {
        // An obstacle already there is taken off first, so placing it again logs "remove" and then
        // "place" and never doubles the name.
        remove_dynamic_obstacle(name);
        placed.push_back(name);
        events.push_back("place " + name);
    }
    bool remove_dynamic_obstacle(const std::string& name) override {
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            if (*it == name) {
                placed.erase(it);
                events.push_back("remove " + name);
                return true;
            }
        }
        // Taking off a name that is not placed logs nothing, so the events show real removals
        // only.
        return false;
    }
    void notify_inventory_changed() override { ++notified; }
    std::optional<std::int32_t> products_held() override { return products; }
    // Needs a product section, because the count is taken from the value inside the optional. The
    // storage must not call this when products_held() gave no value.
    void remove_products(std::int32_t count) override {
        events.push_back("remove products " + std::to_string(count));
        *products -= count;
    }
    std::int32_t water_held() override { return water; }
    void remove_water(std::int32_t count) override {
        events.push_back("remove water " + std::to_string(count));
        water -= count;
    }
};

// The size of every test picture. The height also enters the expected draw priorities.
constexpr int picture_width = 12;
constexpr int picture_height = 20;

// Makes x from y, so that each level has its own place: y 130 gives the position (730, 130). The
// 16 is the progress height.
StorageLevel level_of(const std::string& object, int y, int capacity, int price) {
    return StorageLevel{object, Point2I(600 + y, y), 16, capacity, price};
}

// A skin with the three pictures of every storage object the tests use.
class StorageTest : public ::testing::Test {
protected:
    // Only these objects have pictures. A level with another object name fails when it is bought,
    // which one of the tests relies on.
    StorageTest() {
        for (const char* object : {"box_1", "box_2", "box_3"}) add_pictures("root/product_storage/", object, "storage", "content");
        for (const char* object : {"barrel_1", "barrel_2"}) add_pictures("root/water_storage/", object, "barrel", "water");
    }

    // Adds the container, its contents and the mask for one object. The names of the first two
    // differ between boxes and barrels, so the caller passes them.
    void add_pictures(const std::string& group, const std::string& object, const char* container, const char* contents) {
        const auto opaque = [](int, int) { return 0xFF336699u; };
        world_.add_image(group + object + "/" + container, field_test::picture(picture_width, picture_height, opaque));
        world_.add_image(group + object + "/" + contents, field_test::picture(picture_width, picture_height, opaque));
        world_.add_image(group + object + "/mask", field_test::picture(picture_width, picture_height, opaque));
    }

    // Levels of the capacities, named prefix_1, prefix_2, ..., in the farm's document too; the
    // first bought.
    void give_levels(LevelStorage& storage, const std::string& prefix, const std::string& node, int first_y,
                     const std::vector<int>& capacities) {
        // Cleared first, so that giving levels again replaces the document's table instead of
        // lengthening it.
        farm_.documents[node].clear();
        for (std::size_t i = 0; i < capacities.size(); ++i) {
            const int step = static_cast<int>(i);
            // Levels lie 30 pixels apart and cost 0, 50, 100 and so on. For boxes, which start at
            // y 100, the second one stands at y 130 and costs 50.
            const StorageLevel level = level_of(prefix + std::to_string(i + 1), first_y + 30 * step, capacities[i], 50 * step);
            storage.add_level(level);
            farm_.documents[node].push_back(level);
        }
        storage.add();
    }
    void give_boxes(ProductStorage& storage, const std::vector<int>& capacities) {
        give_levels(storage, "box_", "zeda/product_storage", 100, capacities);
    }
    void give_barrels(WaterStorage& storage, const std::vector<int>& capacities) {
        give_levels(storage, "barrel_", "zeda/water_storage", 300, capacities);
    }

    static void expect_shown(const LevelStorage& storage, const std::vector<float>& expected) {
        // A wrong number of pictures ends the helper here, before the loop could index past the
        // end.
        ASSERT_EQ(storage.pictures().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(storage.pictures()[i]->progress(), expected[i], 1e-6);
    }

    static std::vector<float> shown(const LevelStorage& storage) {
        std::vector<float> levels;
        for (const auto& picture : storage.pictures()) levels.push_back(picture->progress());
        return levels;
    }

    field_test::FieldWorld world_;
    // The storages made in the tests work on this farm, and as a member of the fixture it outlives
    // them.
    FakeFarm farm_;
};

TEST_F(StorageTest, BuyingBoxesPlacesEveryBoughtObstacleOnceAndTellsTheInventory) {
    ProductStorage boxes(farm_);
    EXPECT_EQ(boxes.draw_priority(), 0);
    EXPECT_EQ(boxes.box_count(), 0);
    // Before any level is known there is nothing to buy, and the price is 0, not an error.
    EXPECT_FALSE(boxes.can_add_box());
    EXPECT_EQ(boxes.next_box_price(), 0);

    give_boxes(boxes, {10, 20, 30});
    EXPECT_EQ(boxes.box_count(), 1);
    EXPECT_EQ(boxes.capacity(), 10);
    EXPECT_EQ(boxes.next_box_price(), 50);
    EXPECT_EQ(farm_.placed, std::vector<std::string>({"box_1"}));
    // The priority is the lower edge of the last box's picture: y 100 plus the height 20 gives
    // 120, and with the second box at y 130 it becomes 150.
    EXPECT_EQ(boxes.draw_priority(), 100 + picture_height);

    farm_.events.clear();
    boxes.add_box();
    // A purchase places the obstacles of all bought boxes anew, so box_1 is taken off and put back
    // before box_2 arrives.
    EXPECT_EQ(farm_.events, std::vector<std::string>({"remove box_1", "place box_1", "place box_2"}));
    // The capacities of the bought levels add up: 10 + 20.
    EXPECT_EQ(boxes.capacity(), 30);
    EXPECT_EQ(boxes.box_picture_count(), 2);
    EXPECT_EQ(boxes.draw_priority(), 130 + picture_height);
    EXPECT_EQ(boxes.pictures()[1]->position(), Point2I(730, 130));
    // One notice came from the first box, bought while the levels were given, and one from this
    // purchase.
    EXPECT_EQ(farm_.notified, 2);

    boxes.add_box();
    EXPECT_FALSE(boxes.can_add_box());
    EXPECT_EQ(boxes.next_box_price(), 0);
    // Buying past the end of the table throws and leaves the count and the obstacles as they were.
    EXPECT_THROW(boxes.add_box(), tovek::Exception);
    EXPECT_EQ(boxes.box_count(), 3);
    EXPECT_EQ(farm_.placed.size(), 3u);
}

TEST_F(StorageTest, TheFillIsSharedEquallyOverTheBoxesWhateverTheirCapacities) {
    struct Case {
        std::vector<int> capacities;
        std::int32_t held;
        std::vector<float> shown;
    };
    // Each box shows the fill times the number of boxes, less its own index, kept between 0 and 1.
    // For 30 products in {10, 10, 20} the fill is 30 / 40 = 0.75; times 3 boxes that is 2.25, so
    // the pictures show 1, 1 and 0.25.
    const Case cases[] = {
        {{10, 10}, 10, {1.0f, 0.0f}},            // fill 0.5: the first box full, the second empty
        {{10, 10, 20}, 30, {1.0f, 1.0f, 0.25f}},  // fill 0.75
        {{10, 20}, 15, {1.0f, 0.0f}},             // the first box holds only 10, but shows full
        {{10, 20}, 45, {1.0f, 1.0f}},             // more than the capacity: full, not beyond
        {{40}, 10, {0.25f}},
        {{10, 10}, 0, {0.0f, 0.0f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.held);
        FakeFarm farm;
        // The new farm is assigned into the member and not used itself, because the storage is
        // built on farm_. This empties the obstacles and events of the previous row.
        farm_ = farm;
        ProductStorage boxes(farm_);
        give_boxes(boxes, test.capacities);
        while (boxes.can_add_box()) boxes.add_box();
        farm_.products = test.held;
        boxes.update_fill();
        expect_shown(boxes, test.shown);
        // The product fill stops at 1, even for 45 products in room for 30. The water fill does
        // not, as the next test shows.
        EXPECT_LE(boxes.fill(), 1.0f);
        EXPECT_NEAR(boxes.box_progress(0), test.shown[0], 1e-6);
        // An index just past the last box gives 0 and does not read out of range.
        EXPECT_EQ(boxes.box_progress(test.shown.size()), 0.0f);
    }
}

TEST_F(StorageTest, WaterAboveTheCapacityIsKeptInTheFillAndEveryBarrelShowsFull) {
    WaterStorage barrels(farm_);
    give_barrels(barrels, {5, 5});
    barrels.add_barrel();
    farm_.water = 12;
    barrels.update_fill();
    // 12 units in room for 10. Only the pictures are cut at full; the stored fill keeps the
    // surplus.
    EXPECT_FLOAT_EQ(barrels.fill(), 1.2f);
    expect_shown(barrels, {1.0f, 1.0f});

    const std::string record = field_test::written([&](tovek::io::OStream& out) { barrels.write(out); });
    // The record holds the version 2, the index of the last bought level counted from 0 (so 1 for
    // two barrels), the fill and the limit.
    EXPECT_EQ(record, field_test::Bytes().i32(2).i32(1).f32(barrels.fill()).i32(LevelStorage::no_limit).text());

    EXPECT_EQ(barrels.level_capacity(1), 5);
    // The table has levels 0 and 1 only; an index beyond it has no capacity.
    EXPECT_EQ(barrels.level_capacity(2), 0);
    EXPECT_EQ(barrels.next_barrel_price(), 0);
}

TEST_F(StorageTest, WithoutCapacityTheFillIsZeroNeverANaN) {
    ProductStorage boxes(farm_);
    WaterStorage barrels(farm_);
    farm_.products = 3;
    farm_.water = 4;
    // No box or barrel is bought yet, so the capacity is 0. Dividing by it would give infinity
    // here, and NaN with nothing held.
    boxes.update_fill();
    barrels.update_fill();
    EXPECT_EQ(boxes.fill(), 0.0f);
    EXPECT_EQ(barrels.fill(), 0.0f);

    farm_.products = std::nullopt;  // no "product" section
    // Now there is room for 10 but no product section, and a missing section counts as nothing
    // held.
    give_boxes(boxes, {10});
    boxes.update_fill();
    EXPECT_EQ(boxes.fill(), 0.0f);
}

TEST_F(StorageTest, ALimitBelowTheCountCutsTheBoxesAndTakesTheSurplusProductsAway) {
    ProductStorage boxes(farm_);
    give_boxes(boxes, {10, 10, 10});
    boxes.add_box();
    boxes.add_box();
    farm_.products = 25;
    farm_.events.clear();

    // A limit above the table is stored as the table's size, 3, and since nothing has to go the
    // farm is not touched.
    boxes.set_max_boxes(5);
    EXPECT_EQ(boxes.box_count(), 3);
    EXPECT_EQ(boxes.max_boxes(), 3);
    EXPECT_TRUE(farm_.events.empty());

    // Two boxes go and the capacity falls from 30 to 10, so 15 of the 25 products are taken away.
    boxes.set_max_boxes(1);
    EXPECT_EQ(boxes.box_count(), 1);
    EXPECT_EQ(boxes.max_boxes(), 1);
    EXPECT_EQ(boxes.capacity(), 10);
    EXPECT_EQ(boxes.box_picture_count(), 1);
    EXPECT_EQ(farm_.products, 10);
    // The surplus leaves after the obstacles have been dealt with, so it is the last event.
    EXPECT_EQ(farm_.events.back(), "remove products 15");
    EXPECT_EQ(farm_.placed, std::vector<std::string>({"box_1"})) << "the cut boxes leave the field";

    // The limit is not consulted when buying.
    EXPECT_TRUE(boxes.can_add_box());
    // Set through this call, a negative limit becomes 0 and removes every box. A negative limit
    // read from a record is kept as written instead.
    boxes.set_max_boxes(-4);
    EXPECT_EQ(boxes.limit(), 0);
    EXPECT_EQ(boxes.box_count(), 0);
}

TEST_F(StorageTest, SettingTheCountTakesTheSurplusAwayAndZeroEmptiesTheStorage) {
    WaterStorage barrels(farm_);
    give_barrels(barrels, {10, 10});
    barrels.add_barrel();
    farm_.water = 15;
    // Remembered because buying the barrels has already sent notices; only the one for the new
    // count is of interest.
    const int notified = farm_.notified;

    barrels.set_barrels(1);
    EXPECT_EQ(barrels.capacity(), 10);
    // 15 units no longer fit into the one barrel of 10, so 5 are taken away.
    EXPECT_EQ(farm_.water, 10);
    EXPECT_EQ(farm_.notified, notified + 1);

    barrels.set_barrels(7);  // beyond the table: every level
    EXPECT_EQ(barrels.barrel_count(), 2);
    EXPECT_EQ(barrels.capacity(), 20);

    barrels.set_barrels(0);
    EXPECT_EQ(barrels.barrel_count(), 0);
    EXPECT_EQ(barrels.barrel_picture_count(), 0);
    EXPECT_EQ(barrels.capacity(), 0);
    EXPECT_EQ(farm_.water, 0);
    // With no barrel left there is no picture to take the lower edge from, and the priority
    // returns to its starting value 0.
    EXPECT_EQ(barrels.draw_priority(), 0);

    // Without a product section nothing is taken away.
    ProductStorage boxes(farm_);
    give_boxes(boxes, {10});
    farm_.products = std::nullopt;
    farm_.events.clear();
    boxes.set_boxes(0);
    // Only the obstacle's removal is logged. Although the room fell to 0, the storage did not ask
    // the farm to remove products.
    EXPECT_EQ(farm_.events, std::vector<std::string>({"remove box_1"}));
}

TEST_F(StorageTest, TheRecordWritesReadsAndWritesTheSameBytes) {
    ProductStorage boxes(farm_);
    give_boxes(boxes, {10, 20, 30});
    boxes.add_box();
    farm_.products = 12;
    boxes.update_fill();
    // Equal to the present count, so no box is cut, but the limit now differs from no_limit and
    // its way through the record can be checked.
    boxes.set_max_boxes(2);
    const std::string record = field_test::written([&](tovek::io::OStream& out) { boxes.write(out); });

    FakeFarm loaded_farm;
    // The record carries a level index and not the level table, so the loading farm needs the same
    // document.
    loaded_farm.documents = farm_.documents;
    ProductStorage loaded(loaded_farm);
    EXPECT_EQ(field_test::read_failure(record, [&](tovek::io::IStream& in) { loaded.read(in); }), "");
    EXPECT_EQ(loaded.box_count(), 2);
    EXPECT_EQ(loaded.level_count(), 3);
    EXPECT_EQ(loaded.limit(), 2);
    // This farm holds 0 products while the saved fill is 12 / 30, so the value must come from the
    // record and not from a new count.
    EXPECT_EQ(loaded.fill(), boxes.fill());
    EXPECT_EQ(shown(loaded), shown(boxes));
    EXPECT_EQ(loaded_farm.placed, std::vector<std::string>({"box_1", "box_2"}));
    EXPECT_EQ(field_test::written([&](tovek::io::OStream& out) { loaded.write(out); }), record);
}

TEST_F(StorageTest, OlderRecordsReadAsTheirVersionSays) {
    farm_.documents["zeda/product_storage"] = {level_of("box_1", 100, 10, 0), level_of("box_2", 130, 10, 5)};
    // A version 0 record has such a table between its level and its fill. The reader has to step
    // over all of it, names of different lengths included, to find the fill in the right place.
    const std::string old_table = field_test::Bytes()
                                      .i32(-2)
                                      .i32(2)
                                      .i32(7).str("old_box").i32(1).i32(2).i32(3).i32(4).i32(5)
                                      .i32(7).str("").i32(1).i32(2).i32(3).i32(4).i32(5);
    struct Case {
        const char* name;
        std::string record;
        std::int32_t count;
        float fill;
        std::int32_t limit;
    };
    // The level in a record is an index from 0: 0 means one box, 1 means two and -1 means none. An
    // index of 9 in a table of two gives both boxes, while the limit 9 beside it stays 9.
    const Case cases[] = {
        {"version 2", field_test::Bytes().i32(2).i32(1).f32(0.75f).i32(4), 2, 0.75f, 4},
        {"version 1 keeps no limit", field_test::Bytes().i32(1).i32(0).f32(0.5f), 1, 0.5f, LevelStorage::no_limit},
        {"version 0 drops its old table", field_test::Bytes().i32(0).i32(0).raw(old_table).f32(0.5f), 1, 0.5f,
         LevelStorage::no_limit},
        {"version 0 with an empty table", field_test::Bytes().i32(0).i32(1).i32(0).f32(0.25f), 2, 0.25f,
         LevelStorage::no_limit},
        {"a level beyond the table is the last", field_test::Bytes().i32(2).i32(9).f32(1.0f).i32(9), 2, 1.0f, 9},
        {"no level bought", field_test::Bytes().i32(2).i32(-1).f32(0.0f).i32(9), 0, 0.0f, 9},
        {"a limit below 0 as it stands", field_test::Bytes().i32(2).i32(0).f32(0.5f).i32(-1), 1, 0.5f, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ProductStorage boxes(farm_);
        EXPECT_EQ(field_test::read_failure(test.record, [&](tovek::io::IStream& in) { boxes.read(in); }), "");
        EXPECT_EQ(boxes.box_count(), test.count);
        EXPECT_EQ(boxes.box_picture_count(), test.count);
        // The fills can be compared exactly, since 0.25, 0.5, 0.75 and 1 have exact float forms.
        // The farm holds no products here, so the fill is the record's own.
        EXPECT_EQ(boxes.fill(), test.fill);
        EXPECT_EQ(boxes.limit(), test.limit);
    }
}

TEST_F(StorageTest, DamagedRecordsAreRefusedAndChangeNothing) {
    farm_.documents["zeda/water_storage"] = {level_of("barrel_1", 300, 10, 0)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinite = std::numeric_limits<float>::infinity();
    struct Case {
        std::string record;
        const char* failure;
    };
    // Each row breaks one field: the version, a fill that is not finite, a level below -1, or a
    // count larger than the bytes after it can hold. The expected text names the bad value, so a
    // row cannot pass by failing at some other field.
    const Case cases[] = {
        {field_test::Bytes().i32(3).i32(0).f32(0.5f).i32(1), "unsupported version 3"},
        {field_test::Bytes().i32(-1).i32(0).f32(0.5f).i32(1), "unsupported version -1"},
        {field_test::Bytes().i32(2).i32(0).f32(nan).i32(1), "not finite"},
        {field_test::Bytes().i32(1).i32(0).f32(infinite), "not finite"},
        {field_test::Bytes().i32(2).i32(-2).f32(0.5f).i32(1), "invalid level -2"},
        {field_test::Bytes().i32(0).i32(0).i32(100000).f32(0.5f), "invalid count 100000"},
        {field_test::Bytes().i32(0).i32(0).i32(3).i32(0).str("a").i32(1), "invalid count 3"},
        {field_test::Bytes().i32(0).i32(0).i32(1).i32(0).i32(5000).raw(std::string(30, 'x')), "invalid count 5000"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.failure);
        FakeFarm farm;
        // The farm offers a level, so a level count of 0 after the failure shows that the storage
        // did not take the table before the record proved good.
        farm.documents = farm_.documents;
        WaterStorage barrels(farm);
        EXPECT_TRUE(field_test::contains(
            field_test::read_failure(test.record, [&](tovek::io::IStream& in) { barrels.read(in); }), test.failure));
        EXPECT_EQ(barrels.barrel_count(), 0);
        EXPECT_EQ(barrels.level_count(), 0);
        EXPECT_EQ(barrels.limit(), LevelStorage::no_limit);
        EXPECT_TRUE(farm.placed.empty());
    }

    // Cut anywhere, a good record fails cleanly.
    const std::string good = field_test::Bytes().i32(2).i32(0).f32(0.5f).i32(1);
    // Every shorter length is tried, from the empty record to one that lacks only its last byte,
    // so the cut falls inside each field in turn.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        FakeFarm farm;
        WaterStorage barrels(farm);
        EXPECT_NE(field_test::read_failure(good.substr(0, size), [&](tovek::io::IStream& in) { barrels.read(in); }), "");
        EXPECT_EQ(barrels.level_count(), 0);
    }
}

TEST_F(StorageTest, AMissingPictureLeavesTheStorageAsItWas) {
    ProductStorage boxes(farm_);
    boxes.add_level(level_of("box_1", 100, 10, 0));
    boxes.add_level(level_of("no_such_box", 130, 10, 0));
    // The first box has its pictures and is bought normally; the next purchase meets the object
    // that has none.
    boxes.add_box();
    EXPECT_THROW(boxes.add_box(), std::exception);
    EXPECT_EQ(boxes.box_picture_count(), 1);
    // The obstacle of the missing box was not left on the field, so a failed purchase does not
    // block a place where nothing stands.
    EXPECT_EQ(farm_.placed, std::vector<std::string>({"box_1"}));
}

TEST(StorageLevelTest, LevelsAreTheChildrenWithAllFiveAttributes) {
    using tovek::tandry::xml::Attribute;
    using tovek::tandry::xml::Node;
    auto storage = std::make_shared<Node>();
    storage->name = "water_storage";
    // Appends a child with the given attributes. The order of the calls matters, because the
    // expected messages name a child by its place.
    const auto child = [&](const char* tag, std::vector<std::pair<const char*, const wchar_t*>> attributes) {
        auto node = std::make_shared<Node>();
        node->name = tag;
        for (const auto& [name, value] : attributes) node->add_attribute(Attribute(name, value));
        storage->children.push_back(node);
    };
    child("level", {{"object", L"b1"}, {"position", L"690 150"}, {"progress_height", L"40"}, {"capacity", L"10"},
                    {"price", L"0"}});
    // No price, so this level is skipped, whatever its other attributes hold.
    child("level", {{"object", L"b2"}, {"position", L"690"}, {"progress_height", L"40"}, {"capacity", L"20"}});
    // The tag's name does not matter, only the attributes do. "1;2" gives one number instead of
    // two, so the position falls back to (0, 0); "30 4" gives its first number, 30, and the price
    // "x" gives 0.
    child("other", {{"object", L"b3"}, {"position", L"1;2"}, {"progress_height", L" 7"}, {"capacity", L"30 4"},
                    {"price", L"x"}});
    child("level", {{"position", L"1 2"}, {"progress_height", L"7"}, {"capacity", L"30"}, {"price", L"4"}});

    std::vector<std::string> problems;
    const std::vector<StorageLevel> levels = tovek::harvora::read_storage_levels(*storage, &problems);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0], (StorageLevel{"b1", Point2I(690, 150), 40, 10, 0}));
    EXPECT_EQ(levels[1], (StorageLevel{"b3", Point2I(0, 0), 7, 30, 0}));
    // The messages count children from 1, and count the good ones too: the two skipped children
    // are the second and the fourth.
    EXPECT_EQ(problems, std::vector<std::string>({"water_storage: level 2 <level> lacks \"price\"; it is skipped.",
                                                  "water_storage: level 4 <level> lacks \"object\"; it is skipped."}));
    // The list of problems is optional; without it the same levels are read.
    EXPECT_EQ(tovek::harvora::read_storage_levels(*storage, nullptr).size(), 2u);
}

TEST(LocationNumbersTest, IntegersSeparatedByBlanksUpToTheFirstOtherText) {
    struct Case {
        const wchar_t* text;
        std::vector<std::int32_t> numbers;
    };
    // Reading stops for good at the first piece that is not a whole 32-bit number, and the numbers
    // before it are kept. "4 - 5" stops at the lone minus, and "2147483648 1" gives nothing,
    // because the first number is one too large and the 1 after it is not reached.
    const Case cases[] = {
        {L"690 150", {690, 150}},
        {L"  -5\t+7\r\n3 ", {-5, 7, 3}},
        {L"", {}},
        {L"   ", {}},
        {L"1;2", {1}},
        {L"1, 2", {1}},
        {L"12x 5", {12}},
        {L"4 - 5", {4}},
        {L"2147483647 -2147483648", {2147483647, -2147483648}},
        {L"2147483648 1", {}},
        {L"7 99999999999999999999", {7}},
    };
    for (const Case& test : cases) {
        // The wide text is turned into a printable form, so that the trace shows blanks and line
        // ends too.
        SCOPED_TRACE(testing::PrintToString(std::wstring(test.text)));
        EXPECT_EQ(tovek::harvora::location_ints(test.text), test.numbers);
    }
}

}  // namespace
