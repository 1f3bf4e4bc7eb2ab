/*
 * Checks the tables that say which part of an image each animation frame shows and at what offset.
 * One kind is worked out from a regular grid, the other is filled frame by frame, saved and
 * loaded. The loading tests build their files number by number with stream_bytes and write_frame,
 * so the accepted layouts are fixed here independently of save(). A file that cannot be read to
 * its end must leave an empty table.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/object_stream.h"
#include "tandry/skin/animation_data.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// The bytes of an object stream holding what the writer puts in (with or without the header).
template <class Writer>
std::string stream_bytes(Writer write, bool header = true) {
    // The output stream lives in the inner block so that it is destroyed before the bytes are
    // read; nothing it might still hold back can then be lacking from the result.
    std::stringbuf bytes;
    {
        tovek::io::OStream out(&bytes);
        if (header)
            out.write_header();
        write(out);
    }
    return bytes.str();
}

// After the leading byte come left, top, right and bottom, then the offset's x and y. Every frame
// made here is 10 x 20 with an offset of y = 1, so only left and x tell the frames apart.
void write_frame(tovek::io::OStream& out, std::int32_t left, std::int32_t x) {
    out << std::int8_t(0) << left << std::int32_t(0) << std::int32_t(left + 10) << std::int32_t(20) << x
        << std::int32_t(1);
}

TEST(AnimationData, RegularGridNumbersFramesDownEachColumn) {
    // A cell is 100/2 = 50 wide and 90/3 = 30 high. Frame k lies in column k/3 and row k%3, so
    // frame 4 starts at 50,30.
    AnimationRegularData grid(Dimensions2I(100, 90), Dimensions2I(2, 3));
    ASSERT_EQ(grid.frame_count(), 6);
    EXPECT_EQ(grid.frame_size(), Dimensions2I(50, 30));
    const Point2I expected[] = {{0, 0}, {0, 30}, {0, 60}, {50, 0}, {50, 30}, {50, 60}};
    for (unsigned k = 0; k < 6; ++k) {
        EXPECT_EQ(grid.frame(k).source.top_left, expected[k]) << k;
        EXPECT_EQ(grid.frame(k).source.size(), Dimensions2I(50, 30)) << k;
    }
    // An index past the end gives an empty frame and no error, so callers can tell it by its size
    // of 0 x 0.
    EXPECT_EQ(grid.frame(6).source.size(), Dimensions2I(0, 0));
    for (const Dimensions2I& empty_grid : {Dimensions2I(0, 3), Dimensions2I(2, 0), Dimensions2I(-1, 2)})
        EXPECT_EQ(AnimationRegularData(Dimensions2I(100, 90), empty_grid).frame_count(), 0);
}

TEST(AnimationData, SavedTableLoadsBack) {
    test_support::TempFolder temp("harvora-anim");
    AnimationOptimizedData table;
    AnimationFrame frame;
    frame.offset = Point2I(3, 4);
    frame.source.top_left = Point2I(10, 0);
    frame.source.bottom_right_corner = Point2I(30, 15);
    table.add_frame(frame);
    // A frame with nothing set is saved too and must count on loading: two frames are expected
    // back.
    table.add_frame(AnimationFrame{});
    table.set_frame_size(Dimensions2I(40, 20));
    const std::string path = temp.file("plant_anim.dat");
    ASSERT_TRUE(table.save(path));
    AnimationOptimizedData read;
    ASSERT_TRUE(read.load(path));
    ASSERT_EQ(read.frame_count(), 2);
    EXPECT_EQ(read.frame(0).offset, Point2I(3, 4));
    EXPECT_EQ(read.frame(0).source, frame.source);
    EXPECT_EQ(read.frame_size(), Dimensions2I(40, 20));
    EXPECT_EQ(read.frame(5).source.size(), Dimensions2I(0, 0));
}

TEST(AnimationData, FilesWithTheCountMarkerOrWithoutHeader) {
    test_support::TempFolder temp("harvora-anim");
    auto body = [](tovek::io::OStream& out) {
        // Here -2 stands where the count would be and the real count, 3, follows it. The frames
        // come next and the common frame size, 10 x 20, closes the file.
        out << std::int8_t(0) << std::int32_t(-2) << std::int32_t(3);
        for (std::int32_t i = 0; i < 3; ++i)
            write_frame(out, i * 10, i);
        out << std::int32_t(10) << std::int32_t(20);
    };
    for (bool header : {true, false}) {
        const std::string path = temp.write(header ? "marked_anim.dat" : "legacy_anim.dat", stream_bytes(body, header));
        AnimationOptimizedData table;
        ASSERT_TRUE(table.load(path)) << header;
        ASSERT_EQ(table.frame_count(), 3);
        EXPECT_EQ(table.frame(2).source.left(), 20);
        EXPECT_EQ(table.frame(2).offset, Point2I(2, 1));
        EXPECT_EQ(table.frame_size(), Dimensions2I(10, 20));
    }
}

TEST(AnimationData, DamagedFilesAreRefused) {
    test_support::TempFolder temp("harvora-anim");
    struct Case {
        const char* name;
        std::int32_t count;
        int frames_written;
        bool size_written;
    };
    // -5 is neither a count nor the marker. The second file promises a million frames and holds
    // one, the third ends after one frame of two, and the last has its frame but no closing size.
    const Case cases[] = {
        {"negative", -5, 0, true},
        {"too_many", 1000000, 1, true},
        {"cut_in_frames", 2, 1, false},
        {"no_size", 1, 1, false},
    };
    for (const Case& c : cases) {
        const std::string path = temp.write(std::string(c.name) + "_anim.dat", stream_bytes([&](tovek::io::OStream& out) {
            out << std::int8_t(0) << c.count;
            for (int i = 0; i < c.frames_written; ++i)
                write_frame(out, 0, 0);
            if (c.size_written)
                out << std::int32_t(1) << std::int32_t(1);
        }));
        AnimationOptimizedData table;
        EXPECT_FALSE(table.load(path)) << c.name;
        // Some of these files fail after a whole frame has been read, so the count shows that such
        // frames are not left behind in the table.
        EXPECT_EQ(table.frame_count(), 0) << c.name;
    }
    AnimationOptimizedData missing;
    EXPECT_FALSE(missing.load(temp.file("none_anim.dat")));
}

}  // namespace
