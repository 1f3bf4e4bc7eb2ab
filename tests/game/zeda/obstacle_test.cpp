// Obstacles: their draw key, equality, picture, and record.
#include "game/zeda/obstacle.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/display/Graphics.h"
#include "tests/game/zeda/field_test_support.h"

namespace {

using field_test::Bytes;
using tovek::harvora::Obstacle;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Vector2I;

// The key is the y of the position plus the offset: 200 - 10000 = -9800 in the first row. Neither
// x nor the height of 20 enters into it, and a negative y or key is allowed.
TEST(ObstacleTest, TheDrawKeyIsTheTopEdgePlusTheOffset) {
    const struct {
        Point2I position;
        int offset;
        int key;
    } cases[] = {{{100, 200}, -10000, -9800}, {{100, 200}, 0, 200}, {{0, -5}, 7, 2}, {{9, 599}, 10000, 10599}};
    for (const auto& c : cases) {
        Obstacle obstacle(c.position, {40, 20}, "", {0, 0});
        obstacle.set_draw_priority_offset(c.offset);
        EXPECT_EQ(obstacle.draw_priority(), c.key);
    }
}

// Equality looks at position, dimensions and draw offset. Picture name and image offset are left
// out, so a test that needs them to match must compare them separately, as the record test below
// does.
TEST(ObstacleTest, EqualRectanglesAndOffsetsAreEqualWhateverThePicture) {
    const Obstacle base({10, 20}, {30, 40}, "barrel", {1, 2});
    const struct {
        const char* name;
        Obstacle other;
        int offset;
        bool equal;
    } cases[] = {
        {"another picture and image offset", Obstacle({10, 20}, {30, 40}, "box", {5, 5}), 0, true},
        {"another position", Obstacle({11, 20}, {30, 40}, "barrel", {1, 2}), 0, false},
        {"another size", Obstacle({10, 20}, {30, 41}, "barrel", {1, 2}), 0, false},
        {"another draw offset", Obstacle({10, 20}, {30, 40}, "barrel", {1, 2}), 3, false},
    };
    // Each case is copied, because the table is const and the offset is set on the obstacle
    // afterwards.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.other.set_draw_priority_offset(c.offset);
        EXPECT_EQ(c.other == base, c.equal);
    }
}

TEST(ObstacleTest, ThePictureIsTheSkinsObstacleImageDrawnAtTheOffset) {
    field_test::FieldWorld world;
    // The picture is registered under "root/obstacles/" plus the obstacle's image name. Red grows
    // with x and green with y, so a shifted or mirrored drawing shows up: pixel (1, 1) is
    // 0xFF646400. Pixel (0, 0) is black like the target, so the other three carry the proof.
    world.add_image("root/obstacles/rock", field_test::picture(2, 2, [](int x, int y) {
                        return 0xFF000000u | static_cast<std::uint32_t>(x * 100) << 16 | static_cast<std::uint32_t>(y * 100);
                    }));
    Obstacle rock({3, 4}, {10, 10}, "rock", {1, -2});
    ASSERT_NE(rock.image(), nullptr);
    // A name the skin does not have leaves the picture null, and drawing such an obstacle must
    // change nothing.
    Obstacle missing({3, 4}, {10, 10}, "nothing_here", {0, 0});
    EXPECT_EQ(missing.image(), nullptr);

    auto target = field_test::picture(8, 8, [](int, int) { return 0xFF000000u; });
    Lumo::Graphics graphics(target.get());
    rock.draw(graphics);
    missing.draw(graphics);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Position (3, 4) plus image offset (1, -2) puts the top left corner at (4, 2), so the
            // 2 x 2 picture covers columns 4 and 5 and rows 2 and 3. The dimensions of 10 x 10 do
            // not stretch it.
            const bool in = x >= 4 && x < 6 && y >= 2 && y < 4;
            const std::uint32_t expected =
                in ? 0xFF000000u | static_cast<std::uint32_t>((x - 4) * 100) << 16 | static_cast<std::uint32_t>((y - 2) * 100)
                   : 0xFF000000u;
            EXPECT_EQ(target->GetBits()[y * 8 + x], expected) << x << ", " << y;
        }
    }
    // Setting a name looks the picture up again, and both obstacles then point to the same
    // picture.
    missing.set_image_name("rock");
    EXPECT_EQ(missing.image(), rock.image());
}

TEST(ObstacleRecordTest, WriteReadWriteGivesTheSameBytesAndFindsThePicture) {
    field_test::FieldWorld world;
    world.add_image("root/obstacles/well", field_test::picture(3, 3, [](int, int) { return 0xFF00FF00u; }));
    Obstacle well({120, 340}, {60, 45}, "well", {-4, -30});
    well.set_draw_priority_offset(12);
    const std::string bytes = field_test::written([&](auto& out) { tovek::harvora::write_obstacle(out, well); });
    // The record holds a leading 0, position, dimensions, draw offset, image name and image
    // offset, in that order. The picture is stored by name only, so reading needs a skin that has
    // it.
    EXPECT_EQ(bytes, std::string(Bytes().i32(0).i32(120).i32(340).i32(60).i32(45).i32(12).str("well").i32(-4).i32(-30)));

    Obstacle read;
    ASSERT_EQ(field_test::read_failure(bytes, [&](auto& in) { tovek::harvora::read_obstacle(in, read); }), "");
    // This covers only the rectangle and the draw offset, which is why the name, image offset and
    // picture are checked one by one below.
    EXPECT_TRUE(read == well);
    EXPECT_EQ(read.image_name(), "well");
    EXPECT_EQ(read.image_offset(), Vector2I(-4, -30));
    EXPECT_EQ(read.image(), well.image());
    // Without this, two null pictures would pass the comparison above.
    EXPECT_NE(read.image(), nullptr);
    EXPECT_EQ(field_test::written([&](auto& out) { tovek::harvora::write_obstacle(out, read); }), bytes);
}

TEST(ObstacleRecordTest, DamagedRecordsAreRefusedAndChangeNothing) {
    const auto record = [](int version, const std::string& name) {
        return std::string(Bytes().i32(version).i32(1).i32(2).i32(3).i32(4).i32(5).str(name).i32(6).i32(7));
    };
    const std::string good = record(0, "rock");
    // The name of 4097 characters is present in full, so it is its length that gets it refused.
    // The length of 400 has only two bytes behind it. The last two records end inside a number:
    // one lacks two bytes of the final offset, the other stops after the first number and three
    // bytes of the second.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a name longer than the cap", record(0, std::string(4097, 'a')), "Obstacle image name: invalid count 4097"},
        {"a name length beyond the bytes", Bytes().i32(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(400).raw("ab"),
         "invalid count 400"},
        {"a negative name length", Bytes().i32(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(-7), "invalid count -7"},
        {"cut in the image offset", good.substr(0, good.size() - 2), ""},
        {"cut in the position", good.substr(0, 7), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values differ from the record's 1, 2, 3, 4 and its name, so a partial
        // assignment would show. The cut in the image offset comes after the rectangle and the
        // name were readable, so the reader may not store fields as it goes.
        Obstacle obstacle({50, 60}, {70, 80}, "box", {0, 0});
        const std::string failure =
            field_test::read_failure(c.bytes, [&](auto& in) { tovek::harvora::read_obstacle(in, obstacle); });
        EXPECT_NE(failure, "");
        EXPECT_TRUE(field_test::contains(failure, c.message)) << failure;
        EXPECT_EQ(obstacle.position(), Point2I(50, 60));
        EXPECT_EQ(obstacle.dimensions(), Dimensions2I(70, 80));
        EXPECT_EQ(obstacle.image_name(), "box");
    }
    // An empty name written as -1 reads as no name.
    Obstacle plain;
    // A length of -1 is accepted where -7 was refused above. No characters follow it, so the next
    // two numbers must still arrive as the image offset.
    EXPECT_EQ(field_test::read_failure(Bytes().i32(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(-1).i32(6).i32(7),
                                       [&](auto& in) { tovek::harvora::read_obstacle(in, plain); }),
              "");
    EXPECT_EQ(plain.image_name(), "");
    EXPECT_EQ(plain.image_offset(), Vector2I(6, 7));
}

}  // namespace
