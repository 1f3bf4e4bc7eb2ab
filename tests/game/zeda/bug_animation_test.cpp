// The walkers' directions and pictures: the direction code, mirroring, the selecter's picture
// cache (shared folders, a second folder, live frame grids), loading ahead on another thread,
// and an animation set of eight playing spots.
#include "game/world/bug_animation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/exception.h"
#include "framework/display/MemoryImage.h"
#include "game/world/mirrored_image.h"
#include "game/zeda/bug.h"
#include "tandry/spots/animation_spot.h"
#include "tests/game/zeda/bug_test_support.h"

namespace {

using tovek::harvora::BugAnimationCache;
using tovek::harvora::BugAnimationSet;
using tovek::harvora::BugPictures;
using tovek::harvora::Direction;
using tovek::harvora::WayCell;
using tovek::math::Point2I;

// The distance to the target does not change the code along the same diagonal or column: (9, 1)
// lies 4 right and 4 up of (5, 5) and gives 5, just as the neighbour (6, 4) does. A smaller y
// means up. The same point has its own code, 8, whose name is empty.
TEST(DirectionTest, TheCodeOfEachNeighbourAndOfTheSamePoint) {
    struct Case {
        Point2I to;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {{4, 5}, 0, "left"},    {{6, 5}, 1, "right"},    {{5, 4}, 2, "up"},        {{5, 6}, 3, "down"},
        {{4, 4}, 4, "left_up"}, {{6, 4}, 5, "right_up"}, {{4, 6}, 6, "left_down"}, {{6, 6}, 7, "right_down"},
        {{5, 5}, 8, ""},        {{9, 1}, 5, "right_up"}, {{5, -40}, 2, "up"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Direction(Point2I(5, 5), c.to), c.code) << c.to.x << ", " << c.to.y;
        EXPECT_EQ(Direction(WayCell(5, 5), WayCell(c.to.x, c.to.y)), c.code) << "cells";
        EXPECT_STREQ(tovek::harvora::direction_name(c.code), c.name);
    }
    // A code below the range gets the same empty name as code 8, not a null pointer.
    EXPECT_STREQ(tovek::harvora::direction_name(-1), "");
}

// A source pixel carries its column number in the low bits, so mirrored column x must hold 4 - x:
// column 0 shows 4 and the middle column 2 keeps its own value. Rows and columns get different
// counts, 3 and 4, so that a copy that swapped them would fail.
TEST(MirroredImageTest, EachRowIsFlippedAroundItsMiddleColumn) {
    auto source = bug_test::striped(5, 2);
    source->SetRows(3);
    source->SetCols(4);
    const auto mirrored = tovek::harvora::make_mirrored_image(source.get());
    // The size is asserted first because the loop below reads the raw pixels with a fixed width of
    // 5 and height of 2.
    ASSERT_EQ(mirrored->GetWidth(), 5);
    ASSERT_EQ(mirrored->GetHeight(), 2);
    const std::uint32_t* bits = mirrored->GetBits();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bits[y * 5 + x], 0xFF000000u | static_cast<std::uint32_t>(4 - x)) << x;
    }
    EXPECT_EQ(mirrored->GetRows(), 3);
    EXPECT_EQ(mirrored->GetCols(), 4);
    EXPECT_EQ(source->GetBits()[0], 0xFF000000u) << "the source stays";
    EXPECT_EQ(tovek::harvora::make_mirrored_image(nullptr), nullptr);
}

class SelecterTest : public ::testing::Test {
protected:
    // Must stay declared before cache_, whose initialiser calls into this world; members are built
    // in the order of their declaration.
    bug_test::BugWorld world_;
    BugAnimationCache& cache_ = world_.game().bug_animations();
};

TEST_F(SelecterTest, FivePicturesAreReadAndTheLeftOnesMirrored) {
    // Eight directions come from five reads. The expected list also fixes the order of reading,
    // from up clockwise to down, and the left directions must not appear in it.
    const BugPictures& pictures = cache_.selecter("move")->pictures("snail", "snail");
    EXPECT_EQ(world_.shelf().requests,
              (std::vector<std::string>{"data/bugs/snail/move/up", "data/bugs/snail/move/right_up",
                                        "data/bugs/snail/move/right", "data/bugs/snail/move/right_down",
                                        "data/bugs/snail/move/down"}));
    EXPECT_EQ(pictures[2], world_.shelf().pictures["data/bugs/snail/move/up"].get());
    EXPECT_EQ(pictures[1], world_.shelf().pictures["data/bugs/snail/move/right"].get());
    // Pairs of direction codes, the left one first: left_up with right_up, left with right,
    // left_down with right_down. The first pixel of a mirrored picture must be column 40, the last
    // one of a source 41 pixels wide.
    const std::pair<int, int> mirrors[] = {{4, 5}, {0, 1}, {6, 7}};
    for (const auto& [left, right] : mirrors) {
        ASSERT_NE(pictures[left], pictures[right]);
        auto* mirrored = dynamic_cast<Lumo::MemoryImage*>(pictures[left]);
        ASSERT_NE(mirrored, nullptr);
        EXPECT_EQ(mirrored->GetBits()[0], 0xFF000000u | 40u) << left;
    }
    EXPECT_EQ(cache_.selecter("move")->picture_ids("snail")[0], "data/bugs/snail/move/left")
        << "computed, never loaded";
    EXPECT_TRUE(cache_.has_pictures("move", "snail"));
    EXPECT_FALSE(cache_.has_pictures("stand", "snail"));
}

// Both types use the folder snail. The five read pictures are shared, while each type makes its
// own three mirrored copies and eight frame holders, which gives 6 and 16 for the two types
// together.
TEST_F(SelecterTest, TypesOfOneFolderShareTheReadPicturesButNotTheirCopiesOrHolders) {
    auto selecter = cache_.selecter("hit");
    // Both results are kept by value, so the first one can still be compared after the second
    // request.
    const BugPictures snail = selecter->pictures("snail", tovek::harvora::bug_folder("snail"));
    const BugPictures butterfly = selecter->pictures("butterfly", tovek::harvora::bug_folder("butterfly"));
    EXPECT_EQ(tovek::harvora::bug_folder("snail"), "snail") << "the type's own name by default";
    for (const int shared : {1, 2, 3, 5, 7})
        EXPECT_EQ(snail[shared], butterfly[shared]) << shared;
    for (const int own : {0, 4, 6})
        EXPECT_NE(snail[own], butterfly[own]) << own;
    EXPECT_EQ(selecter->mirrored_count(), 6u);
    EXPECT_EQ(selecter->frame_holder_count(), 16u);
    EXPECT_EQ(world_.shelf().pictures.size(), 5u) << "the folder's five pictures";
}

TEST_F(SelecterTest, ASecondRequestWithAnotherFolderGivesTheFirstPictures) {
    auto selecter = cache_.selecter("stand");
    const BugPictures first = selecter->pictures("snail", "snail");
    // The type alone decides what is returned here: the folder given later is not read, so the
    // requests stay at the five of the first call.
    const BugPictures second = selecter->pictures("snail", "elsewhere");
    EXPECT_EQ(first, second);
    EXPECT_EQ(world_.shelf().requests.size(), 5u);
    EXPECT_EQ(selecter->frame_holder_count(), 8u) << "the holders are made once";
}

// The properties are changed after the pictures were handed out, and the same pointers must report
// the new grid without another request to the selecter.
TEST_F(SelecterTest, TheFrameGridFollowsThePropertiesLive) {
    const std::string group = "root/bugs/snail/anims/eat";
    world_.world().skin().set(group, "anim_cols", "4");
    const BugPictures pictures = cache_.selecter("eat")->pictures("snail", "snail");
    for (Lumo::Image* picture : pictures)
        EXPECT_EQ(picture->GetCols(), 4);
    world_.world().skin().set(group, "anim_cols", "2");
    world_.world().skin().set(group, "anim_rows", "3");
    for (Lumo::Image* picture : pictures) {
        EXPECT_EQ(picture->GetCols(), 2) << "at once";
        EXPECT_EQ(picture->GetRows(), 3);
    }
}

// The right picture is third in the reading order, so the failure comes after up and right_up. The
// type must not count as loaded with a part of its pictures, and a later request must succeed once
// the picture is there.
TEST_F(SelecterTest, AMissingPictureFailsTheTypeWhichIsTriedAgainWhole) {
    world_.shelf().missing.insert("data/bugs/snail/move/right");
    try {
        cache_.selecter("move")->pictures("snail", "snail");
        FAIL() << "no exception";
    } catch (const tovek::Exception& failure) {
        EXPECT_STREQ(failure.what(), "Can't load the picture data/bugs/snail/move/right");
    }
    EXPECT_FALSE(cache_.has_pictures("move", "snail"));
    world_.shelf().missing.clear();
    EXPECT_NE(cache_.selecter("move")->pictures("snail", "snail")[0], nullptr);
}

TEST_F(SelecterTest, PicturesLoadedAheadOnAnotherThreadAreTheOnesBugsGet) {
    // This lists the types with their animations; it does not fill the cache, as the check of
    // bug_images_loaded below shows.
    const auto types = tovek::harvora::read_bug_pictures({"caterpillar", "snail"});
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].type, "caterpillar");
    EXPECT_EQ(types[0].animations.size(), 5u) << "with its reincorn";
    EXPECT_EQ(types[1].animations.size(), 4u);
    EXPECT_FALSE(tovek::harvora::bug_images_loaded(world_.farm(), "snail"));
    std::atomic<bool> stop{false};
    std::vector<float> progress;
    bool finished = false;
    // The lambda writes finished and progress by reference without a lock. That holds because the
    // test reads them only after join, which also keeps the captured locals alive long enough.
    std::thread worker([&] {
        finished = tovek::harvora::preload_pictures(cache_, types, stop, [&](float done) { progress.push_back(done); });
    });
    worker.join();
    EXPECT_TRUE(finished);
    // Progress is reported once per type, as the share of types done: 1 of 2, then 2 of 2.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_TRUE(cache_.has_pictures("reincorn", "caterpillar"));
    EXPECT_TRUE(tovek::harvora::bug_images_loaded(world_.farm(), "snail"));
    EXPECT_EQ(cache_.selecter("stand")->frame_holder_count(), 0u) << "no property was touched ahead";
    const std::size_t requests = world_.shelf().requests.size();
    // Five animations of the caterpillar and four of the snail make nine, with five read pictures
    // each: 45 requests.
    EXPECT_EQ(requests, 9u * 5u);

    auto bug = world_.spawn("snail", {600, 200});
    ASSERT_NE(bug, nullptr);
    EXPECT_EQ(world_.shelf().requests.size(), requests) << "nothing is read again";
    EXPECT_EQ(cache_.selecter("stand")->frame_holder_count(), 8u) << "the holders come with the first bug";

    // With the stop flag set before the start the call reports false, even though all these
    // pictures are already in the cache.
    std::atomic<bool> stopped{true};
    EXPECT_FALSE(tovek::harvora::preload_pictures(cache_, types, stopped));
}

TEST_F(SelecterTest, AnAnimationSetIsEightPlayingSpotsCentredOnTheWalker) {
    BugAnimationSet set;
    // The position given is the centre, and each spot is placed by its top left corner. Half the
    // size is rounded down to whole pixels, so 41 gives 20 and 21 gives 10, while the fraction of
    // the centre is kept: 80.5.
    tovek::harvora::load_animation_set(cache_, "snail", "hit", set, tovek::math::Point2F(100.5f, 50.0f));
    ASSERT_EQ(set.size(), 8u);
    for (const auto& spot : set) {
        ASSERT_NE(spot, nullptr);
        EXPECT_TRUE(spot->is_playing());
        EXPECT_FALSE(spot->is_looped());
        EXPECT_FLOAT_EQ(spot->play_time(), 0.3f);
        EXPECT_FLOAT_EQ(spot->float_position().x, 80.5f) << "41 wide: 100.5 - 20";
        EXPECT_FLOAT_EQ(spot->float_position().y, 40.0f) << "21 high: 50 - 10";
    }
    // The second animation shows that looping and play time belong to the animation: hit plays
    // once in 0.3 s, stand loops over 1 s.
    BugAnimationSet moving;
    tovek::harvora::load_animation_set(cache_, "snail", "stand", moving, tovek::math::Point2F(0, 0));
    EXPECT_TRUE(moving[0]->is_looped()) << "looping by default";
    EXPECT_FLOAT_EQ(moving[0]->play_time(), 1.0f);
}

}  // namespace
