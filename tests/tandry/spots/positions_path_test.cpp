/*
 * Checks paths of whole-number points and the follower that moves along them. A path gets its
 * points from single edits or from the opaque pixels of an image, and where it came from decides
 * the box it is mirrored in. The follower is given a path, speed and looping, then started, and
 * each update moves it on by speed times seconds. Expected positions and progress are worked out
 * from the lengths of the segments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "tandry/spots/positions_path.h"
#include "tandry/spots/positions_path_follower.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2F;
using tovek::math::Point2I;
using tovek::math::Vector2I;

std::vector<Point2I> path_points(const PositionsPath& path) {
    std::vector<Point2I> points;
    for (std::size_t i = 0; i < path.size(); ++i)
        points.push_back(path.position(i));
    return points;
}

PositionsPath path_of(std::initializer_list<Point2I> points) {
    PositionsPath path;
    for (const Point2I& p : points)
        path.push_back(p);
    return path;
}

// A 4 x 3 image, transparent but for the given opaque pixels.
void paint_path_image(Lumo::MemoryImage& image, std::initializer_list<std::pair<Point2I, std::uint32_t>> pixels) {
    // Value 0 has no alpha, so pixels left out of the list do not become points. Bits are row by
    // row, 4 to a row: (0, 2) is index 8.
    std::vector<std::uint32_t> bits(12, 0);
    for (const auto& [point, value] : pixels)
        bits[point.y * 4 + point.x] = value;
    image.SetBits(bits.data(), 4, 3);
}

TEST(PositionsPath, ImageOrderFollowsPixelValuesStably) {
    const Point2I a(1, 0), b(3, 0), c(0, 2);  // reading order a, b, c
    struct Case {
        std::uint32_t va, vb, vc;
        std::vector<Point2I> expected;
    };
    // Smaller pixel values come first: 3, 1, 2 for a, b, c gives b, c, a. The last case shows that
    // the red channel counts too, since 0xFF800000 sorts behind both small values.
    const Case cases[] = {
        {0xFF000003u, 0xFF000001u, 0xFF000002u, {b, c, a}},
        {0xFF000005u, 0xFF000005u, 0xFF000005u, {a, b, c}},
        {0xFF000002u, 0xFF000001u, 0xFF000002u, {b, a, c}},  // equal values keep reading order
        {0xFF800000u, 0xFF000002u, 0xFF000001u, {c, b, a}},
    };
    for (const Case& test : cases) {
        Lumo::MemoryImage image;
        paint_path_image(image, {{a, test.va}, {b, test.vb}, {c, test.vc}});
        const PositionsPath path(&image);
        EXPECT_EQ(path_points(path), test.expected) << std::hex << test.va;
        EXPECT_EQ(path.width(), 4);
        EXPECT_EQ(path.height(), 3);
    }

    Lumo::MemoryImage image;
    paint_path_image(image, {{a, 0xFF000001u}, {b, 0xFF000002u}});
    PositionsPath reversed;
    // This point must be gone after read_image, which replaces the points instead of adding to
    // them.
    reversed.push_back(Point2I(9, 9));
    reversed.read_image(&image, [](const PathImageEntry& x, const PathImageEntry& y) { return x.value > y.value; });
    EXPECT_EQ(path_points(reversed), (std::vector<Point2I>{b, a})) << "points replaced, custom order";
}

TEST(PositionsPath, LargeImagesAreCapped) {
    Lumo::MemoryImage image;
    const int width = 300, height = 220;  // 66,000 opaque pixels
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF102030u);
    image.SetBits(bits.data(), width, height);
    // Must exist before the path is built, because the constructor is what logs the warning.
    tandry_test::LogCapture log;
    const PositionsPath path(&image);
    // An assertion, since the next line reads the last point and position() throws outside the
    // path.
    ASSERT_EQ(path.size(), max_path_image_points);
    // All values are equal, so reading order decides and the cap keeps the first points: index
    // 65535 is (135, 218) in rows of 300.
    EXPECT_EQ(path.position(max_path_image_points - 1), Point2I(65535 % width, 65535 / width));
    EXPECT_NE(log.text().find("more than 65536 points"), std::string::npos) << log.text();
}

TEST(PositionsPath, EditsScaleMirrorTranslate) {
    PositionsPath path = path_of({{3, 3}, {-3, 1}});
    path.push_front(Point2I(0, 0));
    const Point2I more[] = {{8, 2}};
    path.append(more, 1);
    EXPECT_EQ(path_points(path), (std::vector<Point2I>{{0, 0}, {3, 3}, {-3, 1}, {8, 2}}));

    PositionsPath scaled = path;
    // A half goes up, also below zero: 3 * 0.5 = 1.5 becomes 2, while -3 * 0.5 = -1.5 becomes -1.
    scaled.scale(0.5f, Point2I(0, 0));
    EXPECT_EQ(path_points(scaled), (std::vector<Point2I>{{0, 0}, {2, 2}, {-1, 1}, {4, 1}}));
    scaled = path;
    // The point given stays fixed while distances from it grow. For x = -3, (-3 - 1) * 2 + 1 = -7,
    // which adding a half and truncating turns into -6; in the same way x = 0 gives -1 and ends at
    // 0.
    scaled.scale(2.0f, 1.0f, Point2I(1, 1));
    EXPECT_EQ(path_points(scaled), (std::vector<Point2I>{{0, 0}, {5, 3}, {-6, 1}, {15, 2}})) << "half up, then truncated toward 0";

    // Built in code: mirrored within the box the points span (x -3..8, y 0..3).
    PositionsPath mirrored = path;
    // Each x becomes -3 + 8 - x and each y becomes 0 + 3 - y, so (3, 3) goes to (2, 0). The order
    // of the points stays.
    mirrored.mirror_horizontally();
    mirrored.mirror_vertically();
    EXPECT_EQ(path_points(mirrored), (std::vector<Point2I>{{5, 3}, {2, 0}, {8, 2}, {-3, 1}}));

    // The points now span x 7..18 and y -1..2. A rectangle 11 wide from 7 reaches 18 and still
    // holds the point there, so the far edge counts as inside; 10 wide is one short. An empty path
    // is inside even a 0 by 0 rectangle.
    path.translate(Vector2I(10, -1));
    EXPECT_EQ(path.position(2), Point2I(7, 0));
    EXPECT_TRUE(path_inside_rect(path, Point2I(7, -1), Dimensions2I(11, 3)));
    EXPECT_FALSE(path_inside_rect(path, Point2I(7, -1), Dimensions2I(10, 3)));
    EXPECT_FALSE(path_inside_rect(path, Point2I(7, 0), Dimensions2I(11, 3)));
    EXPECT_TRUE(path_inside_rect(PositionsPath(), Point2I(0, 0), Dimensions2I(0, 0)));

    // Read from an image: mirrored within the image.
    Lumo::MemoryImage image;
    // The box of the two points is only 2 wide, the image 4, so the expected x of 3 - x tells the
    // two ways of mirroring apart.
    paint_path_image(image, {{{1, 0}, 0xFF000001u}, {{0, 2}, 0xFF000002u}});
    PositionsPath from_image(&image);
    from_image.mirror_horizontally();
    from_image.mirror_vertically();
    EXPECT_EQ(path_points(from_image), (std::vector<Point2I>{{2, 2}, {3, 0}}));

    path.clear();
    EXPECT_TRUE(path.empty());
    EXPECT_THROW(path.position(0), std::runtime_error);
}

// One update and the state expected after it. The seconds are added to those of earlier steps, and
// progress may pass 1 on a looping path.
struct FollowerStep {
    float seconds;
    Point2F position;
    bool finished;
    float progress;
};

struct FollowerCase {
    const char* name;
    std::vector<Point2I> points;
    bool reverse, looping;
    float speed;
    std::vector<FollowerStep> steps;
};

TEST(PositionsPathFollower, FollowsTablesOfPaths) {
    // Two legs of 10, 20 in all, so at speed 10 one second is half the path.
    const std::vector<Point2I> corner{{0, 0}, {10, 0}, {10, 10}};
    // Reaching the end exactly does not finish a run; the next update does, and later ones change
    // nothing. Looping adds a closing segment back to the start: 2.5 s is 25 units, 5 of them
    // along the diagonal, so each coordinate drops by 5 / sqrt(2) = 3.5355 from 10. Progress is
    // still measured against the open length, 25 / 20 = 1.25. Paths without any length finish at
    // the first update, even when looping.
    const FollowerCase cases[] = {
        {"forward",
         corner,
         false,
         false,
         10.0f,
         {{1.0f, {10, 0}, false, 0.5f},
          {0.5f, {10, 5}, false, 0.75f},
          {0.5f, {10, 10}, false, 1.0f},
          {0.01f, {10, 10}, true, 1.0f},
          {5.0f, {10, 10}, true, 1.0f}}},
        {"reverse", corner, true, false, 10.0f, {{0.5f, {10, 5}, false, 0.25f}, {3.0f, {0, 0}, true, 1.0f}}},
        {"looping", corner, false, true, 10.0f, {{2.5f, {6.4644661f, 6.4644661f}, false, 1.25f}}},
        {"looping reverse", corner, true, true, 10.0f, {{2.0f, {0, 0}, false, 1.0f}, {0.5f, {3.5355339f, 3.5355339f}, false, 1.25f}}},
        {"zero-length segment", {{0, 0}, {0, 0}, {0, 10}}, false, false, 10.0f, {{0.5f, {0, 5}, false, 0.5f}}},
        {"frozen speed", corner, false, false, 0.0f, {{1.0f, {0, 0}, false, 0.0f}}},
        {"single point", {{4, 4}}, false, false, 10.0f, {{1.0f, {4, 4}, true, 1.0f}}},
        {"looping on one spot", {{4, 4}, {4, 4}}, false, true, 10.0f, {{1.0f, {4, 4}, true, 1.0f}}},
    };
    for (const FollowerCase& test : cases) {
        PositionsPath path;
        for (const Point2I& p : test.points)
            path.push_back(p);
        PositionsPathFollower follower(path);
        EXPECT_TRUE(follower.is_finished()) << test.name << ": idle until started";
        follower.set_speed(test.speed);
        follower.set_looping(test.looping);
        follower.start(test.reverse);
        // A reverse run begins at the last point, and start() alone puts the follower there,
        // before any update.
        const Point2I first = test.reverse ? test.points.back() : test.points.front();
        EXPECT_EQ(follower.position(), Point2F(static_cast<float>(first.x), static_cast<float>(first.y))) << test.name;
        int step = 0;
        for (const FollowerStep& s : test.steps) {
            follower.update(s.seconds);
            EXPECT_NEAR(follower.position().x, s.position.x, 1e-4) << test.name << " step " << step;
            EXPECT_NEAR(follower.position().y, s.position.y, 1e-4) << test.name << " step " << step;
            EXPECT_EQ(follower.is_finished(), s.finished) << test.name << " step " << step;
            EXPECT_NEAR(follower.progress(), s.progress, 1e-5) << test.name << " step " << step;
            ++step;
        }
    }
}

TEST(PositionsPathFollower, StartOnAnEmptyPathFailsAndFinishCompletes) {
    PositionsPath empty;
    PositionsPathFollower idle(empty);
    EXPECT_THROW(idle.start(false), std::runtime_error);
    EXPECT_THROW(idle.start(true), std::runtime_error);

    const PositionsPath path = path_of({{0, 0}, {0, 20}});
    PositionsPathFollower follower(path);
    follower.start(false);
    // No speed was set, so this pins the default of one unit per second: 3 of 20 units is 0.15.
    follower.update(3.0f);
    EXPECT_NEAR(follower.progress(), 0.15f, 1e-6);
    // Sets the finished state and full progress but leaves the position at 3 units, so callers
    // cannot expect the end point after it.
    follower.finish();
    EXPECT_TRUE(follower.is_finished());
    EXPECT_EQ(follower.progress(), 1.0f);
    EXPECT_EQ(follower.position(), Point2F(0.0f, 3.0f)) << "finish does not move";
}

}  // namespace
