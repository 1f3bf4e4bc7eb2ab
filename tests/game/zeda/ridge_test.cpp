// Ridges: their rectangle from the property group, followed live on the way map, their plant,
// and their record.
#include "game/zeda/ridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/factory.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/ridge_plant.h"
#include "game/zeda/way_map.h"
#include "tests/game/zeda/field_test_support.h"

namespace tovek::harvora::test {

// A plant as the vegetation will be one: a ridge plant and a stream object.
class RidgeTestPlant : public RidgePlant, public io::Object {
public:
    // The stone below carries a different stream_name, and the shared-pointer records of both
    // types are read back in these tests, so the names must stay distinct.
    static constexpr const char* stream_name = "class tovek::harvora::test::RidgeTestPlant";
    RidgeTestPlant() = default;
    explicit RidgeTestPlant(int kind) : kind(kind) {}
    int draw_priority() override { return 0; }
    void draw(Lumo::Graphics&) override {}
    void mark_removed_from_ridge() override { removed = true; }
    // write and read must stay mirror images: kind is the whole payload, and the record test
    // compares bytes after a second write.
    void write(io::OStream& out) const override { out << kind; }
    void read(io::IStream& in) override { in >> kind; }
    int kind = 0;
    // Set when a ridge drops the plant. It is not part of the record, so a plant read back starts
    // with false.
    bool removed = false;
};
// A namespace-scope object, so it exists before the first test runs. Nothing refers to it by name.
const Factory<RidgeTestPlant> ridge_test_plant_factory;

// A stream object that is no plant.
class RidgeTestStone : public io::Object {
public:
    static constexpr const char* stream_name = "class tovek::harvora::test::RidgeTestStone";
    void write(io::OStream& out) const override { out << std::int32_t(3); }
    // Takes back the one int32 that write puts out and discards it. This leaves the stone's own
    // record well formed, so its type is what makes it wrong as a ridge's plant.
    void read(io::IStream& in) override {
        std::int32_t value = 0;
        in >> value;
    }
};
const Factory<RidgeTestStone> ridge_test_stone_factory;

// A plant that cannot be saved.
class RidgeTestSketch : public RidgePlant {
public:
    // Derives from RidgePlant alone, not from io::Object. A ridge accepts it as vegetation, but
    // write_ridge cannot put it on a stream.
    int draw_priority() override { return 0; }
    void draw(Lumo::Graphics&) override {}
    void mark_removed_from_ridge() override {}
};

}  // namespace tovek::harvora::test

namespace {

using field_test::FieldWorld;
using field_test::farm_grid;
using tovek::harvora::Obstacle;
using tovek::harvora::Ridge;
using tovek::harvora::WayMap;
using tovek::harvora::test::RidgeTestPlant;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Vector2I;

// Serves both as the group the tests write to and as the ridge's property path. The two must be
// the same text, or changes made through the world would not reach the ridge.
const std::string ridge_group = "root/locations/location_1/zeda/ridges/at_start/ridge_1";

// A new farm's ridge: at (0, 0), 50 x 50, its bed at (0, 0).
std::shared_ptr<Ridge> new_ridge(const std::string& group = ridge_group) {
    // An obstacle is placed by its top-left corner, a ridge by its centre. Both get (0, 0) here,
    // so the two disagree until attach brings the ridge's position to (25, 25).
    auto bed = std::make_shared<Obstacle>(Point2I(0, 0), Dimensions2I(50, 50), "", Vector2I(0, 0));
    bed->set_draw_priority_offset(Ridge::bed_draw_priority_offset);
    return std::make_shared<Ridge>(Point2I(0, 0), Dimensions2I(50, 50), bed, group);
}

// A way map with exactly one rectangle counted.
// A new ridge attached to a group that places it at (100, 200), 60 x 40.
std::shared_ptr<Ridge> placed_ridge(FieldWorld& world, WayMap& map) {
    // Both keys are set before attach, so the ridge takes this rectangle from the group instead of
    // filling the group from its bed. The map passed in must outlive later changes to the group,
    // because the ridge goes on updating it.
    world.set(ridge_group, "position", "100; 200");
    world.set(ridge_group, "dimensions", "60; 40");
    auto ridge = new_ridge();
    ridge->attach(nullptr, map);
    return ridge;
}

// Builds the expected map from a fresh grid. Comparing whole maps therefore catches counts left
// behind at an old rectangle as well as counts missing from the new one.
WayMap counting(const Point2I& position, const Dimensions2I& dimensions) {
    WayMap map = farm_grid();
    map.add_rect(position, dimensions);
    return map;
}

TEST(RidgeTest, TheGroupPlacesTheRidgeByItsTopLeft) {
    FieldWorld world;
    WayMap map = farm_grid();
    auto ridge = placed_ridge(world, map);
    // The centre of the group's rectangle: 100 + 60 / 2 = 130 and 200 + 40 / 2 = 220.
    EXPECT_EQ(ridge->position(), Point2I(130, 220));
    EXPECT_EQ(ridge->dimensions(), Dimensions2I(60, 40));
    EXPECT_EQ(ridge->obstacle()->position(), Point2I(100, 200));
    EXPECT_EQ(ridge->obstacle()->dimensions(), Dimensions2I(60, 40));
    // The bed's y of 200 plus its offset of -10000.
    EXPECT_EQ(ridge->obstacle()->draw_priority(), -9800);
    EXPECT_TRUE(map == farm_grid()) << "not on the way map yet";
}

TEST(RidgeTest, ANewFarmsRidgeWithoutPropertiesStandsAtTheOriginAndTheGroupGetsItsKeys) {
    FieldWorld world;
    WayMap map = farm_grid();
    auto ridge = new_ridge();
    ridge->attach(nullptr, map);
    EXPECT_EQ(ridge->obstacle()->position(), Point2I(0, 0));
    EXPECT_EQ(ridge->position(), Point2I(25, 25));
    // The missing keys are filled from the bed. The position written is its top-left (0, 0), not
    // the ridge's centre (25, 25).
    EXPECT_EQ(world.value(ridge_group, "position"), "0; 0");
    EXPECT_EQ(world.value(ridge_group, "dimensions"), "50; 50");
    EXPECT_EQ(world.value(ridge_group, "image"), "");
    EXPECT_EQ(world.value(ridge_group, "image_offset"), "0; 0");
}

TEST(RidgeTest, ChangesOfTheGroupMoveTheRidgeAndItsCountsOnTheWayMap) {
    struct Case {
        const char* name;
        bool on_way_map;
        const char* key;
        const char* value;
        Point2I centre;
        Point2I top_left;
        Dimensions2I size;
    };
    // A new size keeps the top-left and moves the centre: 100 + 100 / 2 = 150 and 200 + 60 / 2 =
    // 230. A new place keeps the size: 300 + 60 / 2 = 330 and 75 + 40 / 2 = 95. A value that does
    // not parse as a point leaves everything as it was.
    const Case cases[] = {
        {"new size, installed", true, "dimensions", "100; 60", {150, 230}, {100, 200}, {100, 60}},
        {"new size, not installed", false, "dimensions", "100; 60", {150, 230}, {100, 200}, {100, 60}},
        {"new place, installed", true, "position", "300; 75", {330, 95}, {300, 75}, {60, 40}},
        {"new place, not installed", false, "position", "300; 75", {330, 95}, {300, 75}, {60, 40}},
        {"a place that is no point", true, "position", "300", {130, 220}, {100, 200}, {60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorld world;
        WayMap map = farm_grid();
        auto ridge = placed_ridge(world, map);
        if (c.on_way_map) {
            // Attaching counts nothing on the map, so the rectangle is added by hand and the flag
            // then tells the ridge that its counts are there. The two steps belong together: with
            // the flag alone, a later move would take away counts that were never added.
            map.add_rect(ridge->obstacle()->position(), ridge->obstacle()->dimensions());
            ridge->set_on_way_map(true);
        }
        // Setting the property is the only trigger. No method of the ridge is called between this
        // and the checks.
        world.set(ridge_group, c.key, c.value);
        EXPECT_EQ(ridge->position(), c.centre);
        EXPECT_EQ(ridge->dimensions(), c.size);
        EXPECT_EQ(ridge->obstacle()->position(), c.top_left);
        EXPECT_EQ(ridge->obstacle()->dimensions(), c.size);
        EXPECT_TRUE(map == (c.on_way_map ? counting(c.top_left, c.size) : farm_grid()));
    }
}

TEST(RidgeTest, ThePictureAndItsOffsetFollowTheGroup) {
    FieldWorld world;
    // The two pictures differ in width, 2 against 3, so GetWidth is enough to tell which one the
    // bed holds.
    world.add_image("root/obstacles/bed_a", field_test::picture(2, 2, [](int, int) { return 0xFF112233u; }));
    world.add_image("root/obstacles/bed_b", field_test::picture(3, 3, [](int, int) { return 0xFF445566u; }));
    world.set(ridge_group, "image", "bed_a");
    world.set(ridge_group, "image_offset", "-5; 8");
    WayMap map = farm_grid();
    auto ridge = new_ridge();
    ridge->attach(nullptr, map);
    EXPECT_EQ(ridge->obstacle()->image_name(), "bed_a");
    EXPECT_EQ(ridge->obstacle()->image()->GetWidth(), 2);
    EXPECT_EQ(ridge->obstacle()->image_offset(), Vector2I(-5, 8));
    world.set(ridge_group, "image", "bed_b");
    // The malformed offset comes after a valid image change, which shows that refusing one key
    // does not undo the other.
    world.set(ridge_group, "image_offset", "1; 2; 3");
    EXPECT_EQ(ridge->obstacle()->image()->GetWidth(), 3);
    EXPECT_EQ(ridge->obstacle()->image_offset(), Vector2I(-5, 8)) << "three numbers are no offset";
}

TEST(RidgeTest, WithoutPropertiesARidgeKeepsItsRectangle) {
    // No FieldWorld is created here, so attach has no group to read and the constructor's values
    // stand.
    WayMap map = farm_grid();
    Ridge ridge({80, 90}, {40, 20}, nullptr, ridge_group);
    ridge.attach(nullptr, map);
    EXPECT_EQ(ridge.position(), Point2I(80, 90));
    ASSERT_NE(ridge.obstacle(), nullptr) << "a ridge without a bed gets one";
    // The bed is derived from the centre: 80 - 40 / 2 = 60 and 90 - 20 / 2 = 80.
    EXPECT_EQ(ridge.obstacle()->position(), Point2I(60, 80));
    EXPECT_EQ(ridge.obstacle()->dimensions(), Dimensions2I(40, 20));
    EXPECT_EQ(ridge.obstacle()->draw_priority_offset(), -10000);
}

TEST(RidgeTest, RemovingThePlantMarksItAndEmptiesTheRidge) {
    Ridge ridge;
    // Removing from an empty ridge must do nothing, so it is tried before a plant is set.
    ridge.remove_vegetation();
    EXPECT_EQ(ridge.vegetation(), nullptr);
    // The test keeps its own pointer, so the removed flag can still be read after the ridge lets
    // the plant go.
    auto plant = std::make_shared<RidgeTestPlant>(4);
    ridge.set_vegetation(plant);
    EXPECT_EQ(ridge.vegetation().get(), plant.get());
    ridge.remove_vegetation();
    EXPECT_TRUE(plant->removed);
    EXPECT_EQ(ridge.vegetation(), nullptr);
}

TEST(RidgeRecordTest, WriteReadWriteGivesTheSameBytesAndTheGroupWinsOnAttach) {
    std::string bytes;
    {
        // The inner scope ends this world before the second one is made. Only the bytes carry
        // over, and the new group holds nothing but the dimensions set below.
        FieldWorld world;
        WayMap map = farm_grid();
        auto ridge = placed_ridge(world, map);
        map.add_rect(ridge->obstacle()->position(), ridge->obstacle()->dimensions());
        ridge->set_on_way_map(true);
        ridge->set_vegetation(std::make_shared<RidgeTestPlant>(9));
        // Ridge first, then way map, in one stream. The reading side must follow the same order.
        bytes = field_test::written([&](auto& out) {
            tovek::harvora::write_ridge(out, *ridge);
            tovek::harvora::write_way_map(out, map);
        });
    }
    FieldWorld world;
    world.set(ridge_group, "dimensions", "80; 40");
    Ridge read;
    WayMap map;
    ASSERT_EQ(field_test::read_failure(bytes,
                                       [&](auto& in) {
                                           tovek::harvora::read_ridge(in, read);
                                           tovek::harvora::read_way_map(in, map);
                                       }),
              "");
    EXPECT_EQ(read.position(), Point2I(130, 220));
    EXPECT_TRUE(read.on_way_map());
    EXPECT_EQ(read.property_path(), ridge_group);
    ASSERT_NE(read.vegetation(), nullptr);
    // The cast is to a reference, so a plant of another type throws instead of yielding null.
    EXPECT_EQ(dynamic_cast<RidgeTestPlant&>(*read.vegetation()).kind, 9);
    EXPECT_EQ(read.obstacle()->draw_priority_offset(), -10000);
    // Must happen before attach, which changes the width from 60 to 80 and would make the bytes
    // differ.
    const std::string again = field_test::written([&](auto& out) {
        tovek::harvora::write_ridge(out, read);
        tovek::harvora::write_way_map(out, map);
    });
    EXPECT_EQ(again, bytes);

    // Attached, the ridge takes its group's rectangle (the position the group lacks is the
    // bed's top-left, so it stays) and moves its counts on the way map.
    read.attach(nullptr, map);
    EXPECT_EQ(read.obstacle()->position(), Point2I(100, 200));
    EXPECT_EQ(read.dimensions(), Dimensions2I(80, 40));
    // The top-left stays at 100, so the wider bed moves the centre to 100 + 80 / 2 = 140. The
    // height is unchanged and y stays 220.
    EXPECT_EQ(read.position(), Point2I(140, 220));
    EXPECT_TRUE(map == counting({100, 200}, {80, 40}));
    EXPECT_EQ(world.value(ridge_group, "position"), "100; 200");
}

TEST(RidgeRecordTest, AttachAndSaveCyclesLeaveARidgeWhereItWas) {
    std::string bytes = field_test::written([](auto& out) {
        WayMap map = farm_grid();
        FieldWorld world;
        auto ridge = new_ridge();
        ridge->attach(nullptr, map);
        tovek::harvora::write_ridge(out, *ridge);
    });
    // Each pass reads what the previous one wrote, so an error would add up. If the centre were
    // taken for the top-left, the first pass would already put the bed at (25, 25) and the centre
    // at (50, 50).
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        FieldWorld world;  // a new run: the group was never saved
        WayMap map = farm_grid();
        Ridge ridge;
        ASSERT_EQ(field_test::read_failure(bytes, [&](auto& in) { tovek::harvora::read_ridge(in, ridge); }), "");
        ridge.attach(nullptr, map);
        EXPECT_EQ(ridge.position(), Point2I(25, 25));
        EXPECT_EQ(ridge.obstacle()->position(), Point2I(0, 0));
        bytes = field_test::written([&](auto& out) { tovek::harvora::write_ridge(out, ridge); });
    }
}

TEST(RidgeRecordTest, DamagedRecordsAreRefusedAndChangeNothing) {
    using field_test::Bytes;
    Ridge source({130, 220}, {60, 40}, std::make_shared<Obstacle>(Point2I(100, 200), Dimensions2I(60, 40), "", Vector2I(0, 0)),
                 ridge_group);
    source.set_vegetation(std::make_shared<RidgeTestPlant>(2));
    const std::string good = field_test::written([&](auto& out) { tovek::harvora::write_ridge(out, source); });
    // A record laid out by hand in the field order write_ridge uses, with a stone where the plant
    // belongs. The obstacle after it completes the record.
    const std::string stone = field_test::written([](auto& out) {
        out << std::int32_t(0) << Point2I(1, 2) << Dimensions2I(3, 4) << false << std::string("p");
        tovek::io::write_shared_ptr(out, std::make_shared<tovek::harvora::test::RidgeTestStone>());
        tovek::harvora::write_obstacle(out, Obstacle());
    });
    // The first record ends right after its path, so the path's length has to be refused before
    // the plant or the bed is read.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a path longer than the cap", Bytes().i32(0).i32(1).i32(2).i32(3).i32(4).byte(0).str(std::string(4097, 'r')),
         "Ridge property path: invalid count 4097"},
        {"a plant that is no plant", stone, "Ridge: its plant is not a plant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values differ from those in the records, so a field assigned before the
        // failure would show up in the checks below.
        Ridge ridge({5, 6}, {7, 8}, nullptr, "kept");
        const std::string failure =
            field_test::read_failure(c.bytes, [&](auto& in) { tovek::harvora::read_ridge(in, ridge); });
        EXPECT_TRUE(field_test::contains(failure, c.message)) << failure;
        EXPECT_EQ(ridge.position(), Point2I(5, 6));
        EXPECT_EQ(ridge.property_path(), "kept");
        EXPECT_EQ(ridge.vegetation(), nullptr);
    }
    // Tries each proper prefix of a good record, from no bytes to one byte short, so the cut falls
    // inside fields as well as between them. A reader that assigned fields as it went would leave
    // (130, 220) behind on the longer prefixes.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        Ridge ridge({5, 6}, {7, 8}, nullptr, "kept");
        EXPECT_NE(field_test::read_failure(good.substr(0, size), [&](auto& in) { tovek::harvora::read_ridge(in, ridge); }),
                  "");
        EXPECT_EQ(ridge.position(), Point2I(5, 6));
        EXPECT_EQ(ridge.vegetation(), nullptr);
    }
}

TEST(RidgeRecordTest, APlantThatIsNoStreamObjectCannotBeSaved) {
    Ridge ridge;
    // Setting the plant succeeds. The missing stream type is noticed only when the ridge is
    // written, and it surfaces as an exception.
    ridge.set_vegetation(std::make_shared<tovek::harvora::test::RidgeTestSketch>());
    std::stringbuf buffer;
    tovek::io::OStream out(&buffer);
    out.write_header();
    EXPECT_THROW(tovek::harvora::write_ridge(out, ridge), tovek::io::Failure);
}

}  // namespace
