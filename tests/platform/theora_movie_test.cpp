// Ogg Theora movies as the player takes them: the frame due at a time, exact for any rate; the
// pictures, coded frames and rates it refuses, with the reason, and the padded frames it plays;
// and the work of one turn, bounded however far the movie is behind, without a frame decoded on
// top of one passed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/movie.h"
#include "platform/theora_video.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_movie.h"

namespace {

using test_movie::MovieShape;

TEST(TheoraMovie, TheFrameDueAtATimeNeverWraps) {
    constexpr std::uint64_t kMostMs = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint32_t kMostRate = std::numeric_limits<std::uint32_t>::max();
    const struct {
        std::uint64_t ms;
        std::uint32_t numerator, denominator;
        std::int64_t frame;
    } cases[] = {
        {0, 12, 1, 0},
        {999, 12, 1, 11},
        {1000, 12, 1, 12},
        {3'600'000, 24000, 1001, 86313},
        {1000, kMostRate, 1, 4294967295},  // one second at the largest rate
        {kMostMs, 12, 1, 221360928884514619},
        {kMostMs, 1, kMostRate, 4294967},
        {kMostMs, kMostRate, 1, std::numeric_limits<std::int64_t>::max()},
        {5, 0, 1, 0},
        {5, 7, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::frame_at(c.ms, c.numerator, c.denominator), c.frame)
            << c.ms << " ms at " << c.numerator << "/" << c.denominator;
}

class TheoraMovieFiles : public ::testing::Test {
protected:
    std::string movie(const std::string& name, const MovieShape& shape) {
        const std::string path = folder_.file(name);
        EXPECT_TRUE(test_movie::make_movie(path, shape)) << name;
        return path;
    }
    // Frame k of the movie decoded frame by frame from its start.
    static std::vector<std::uint32_t> full_frame(const std::string& path, int k) {
        auto video = platform::TheoraVideo::open(path, nullptr);
        std::vector<std::uint32_t> frame;
        for (int i = 0; i <= k && video != nullptr; ++i) video->next_frame(frame);
        return frame;
    }

    test_support::TempFolder folder_{"harvora-theora"};
};

TEST_F(TheoraMovieFiles, AHeaderAskingMoreThanThePlayerShowsIsRefusedWithTheReason) {
    // Flat movies declare coded frames of any size in a few kilobytes: {picture, rate, frames,
    // coded frame, the picture's place in it, flat}.
    const struct {
        const char* name;
        MovieShape shape;
        const char* reason;  // empty: it plays
    } cases[] = {
        {"a frame a quarter of a million pixels wide around the largest picture",
         {2048, 2048, 120, 1, 2, 0, 262144, 2288, 0, 0, true},
         "its coded frame of 262144 x 2288 pixels is larger than its picture of 2048 x 2048 needs (2304 x 2304 at "
         "most)"},
        {"the tallest frame a header holds, the picture at its bottom",
         {16, 16, 12, 1, 1, 0, 16, 1048560, 0, 1048289, true},
         "its coded frame of 16 x 1048560 pixels is larger than its picture of 16 x 16 needs (272 x 272 at most)"},
        {"a block wider than the picture and its offset need", {16, 16, 12, 1, 1, 0, 288, 16, 0, 0, true},
         "its coded frame of 288 x 16 pixels is larger than its picture of 16 x 16 needs"},
        {"a block taller than the picture and its offset need", {48, 16, 12, 1, 1, 0, 48, 288, 0, 32, true},
         "its coded frame of 48 x 288 pixels is larger than its picture of 48 x 16 needs (304 x 272 at most)"},
        {"the widest margins", {16, 16, 12, 1, 2, 0, 272, 272, 255, 1}, ""},
        {"the largest frame, flat", {2048, 2048, 120, 1, 2, 0, 2304, 2304, 255, 1, true}, ""},
        {"hostile", {4096, 4096, 1000, 1, 1, 3000}, "its picture of 4096 x 4096 pixels is larger than the player shows (2048 a side)"},
        {"wide", {2064, 16, 12, 1, 1, 0}, "its picture of 2064 x 16 pixels is larger than the player shows"},
        {"tall", {16, 2064, 12, 1, 1, 0}, "its picture of 16 x 2064 pixels is larger than the player shows"},
        {"fast", {64, 64, 1000, 1, 1, 3000}, "its frame rate of 1000/1 frames a second is above the 120 the player shows"},
        {"a little fast", {64, 64, 120001, 1000, 1, 0}, "its frame rate of 120001/1000 frames a second is above the 120"},
        {"largest", {2048, 2048, 120, 1, 1, 0}, ""},
        {"fastest", {64, 64, 240, 2, 1, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = movie(std::string(c.name) + ".ogv", c.shape);
        std::string why;
        const auto video = platform::TheoraVideo::open(path, &why);
        if (*c.reason == 0) {
            EXPECT_NE(video, nullptr) << why;
            continue;
        }
        EXPECT_EQ(video, nullptr);
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
        // The player says the same, naming the file.
        auto player = platform::create_movie_player(nullptr, nullptr);
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(player->Load(path));
        EXPECT_EQ(player->LoadProblem(), path + ": " + why);
    }
}

TEST_F(TheoraMovieFiles, APictureInsideALargerFrameIsShownFromItsPlace) {
    // The pattern's first frame: a white square at the picture's top left on grey. Around the
    // picture the frame repeats its edges, so a picture read from the wrong place shows white
    // where grey belongs.
    const struct {
        const char* name;
        MovieShape shape;
    } cases[] = {
        {"padded to whole blocks", {56, 40, 12, 1, 1, 0}},
        {"at the largest offsets", {64, 48, 12, 1, 1, 0, 320, 304, 255, 240}},
        {"at the top left of a larger frame", {64, 48, 12, 1, 1, 0, 320, 304, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto video = platform::TheoraVideo::open(movie("placed.ogv", c.shape), nullptr);
        ASSERT_NE(video, nullptr);
        const int frame_width = c.shape.frame_width > 0 ? c.shape.frame_width : (c.shape.width + 15) / 16 * 16;
        const int frame_height = c.shape.frame_height > 0 ? c.shape.frame_height : (c.shape.height + 15) / 16 * 16;
        EXPECT_EQ(video->frame_width(), frame_width);
        EXPECT_EQ(video->frame_height(), frame_height);
        std::vector<std::uint32_t> frame;
        ASSERT_TRUE(video->next_frame(frame));
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(c.shape.width * c.shape.height));
        const auto at = [&](int x, int y) { return frame[static_cast<std::size_t>(y * c.shape.width + x)]; };
        // Each channel of a pixel near white or near the grey of 0x80, as lossy coding leaves them.
        const auto channels_within = [](std::uint32_t pixel, int low, int high) {
            for (const int shift : {16, 8, 0}) {
                const int channel = static_cast<int>((pixel >> shift) & 0xFF);
                if (channel < low || channel > high) return false;
            }
            return true;
        };
        EXPECT_TRUE(channels_within(at(4, 4), 0xF0, 0xFF)) << std::hex << at(4, 4);
        for (const auto& [x, y] : {std::pair{c.shape.width - 8, 4}, std::pair{4, c.shape.height - 8},
                                   std::pair{c.shape.width - 8, c.shape.height - 8}})
            EXPECT_TRUE(channels_within(at(x, y), 0x78, 0x88)) << x << ", " << y << ": " << std::hex << at(x, y);
    }
}

TEST_F(TheoraMovieFiles, FlatMoviesAreGreyFramesOfTheirPicture) {
    // The movie tool's flat frames, which the hostile headers above are made of, are sound
    // frames: mid grey, of the picture's size, the empty ones after them shown too.
    const std::string path = movie("flat.ogv", {64, 48, 12, 1, 3, 2, 96, 64, 8, 8, true});
    auto video = platform::TheoraVideo::open(path, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->frame_width(), 96);
    EXPECT_EQ(video->frame_height(), 64);
    std::vector<std::uint32_t> frame;
    int frames = 0;
    while (video->next_frame(frame)) {
        ++frames;
        // Y'CbCr 128, 128, 128 in video range.
        EXPECT_EQ(frame, std::vector<std::uint32_t>(64 * 48, 0xFF828282u)) << "frame " << frames;
    }
    EXPECT_EQ(frames, 5);
}

TEST_F(TheoraMovieFiles, EmptyFramesCostNoDecoding) {
    const std::string path = movie("repeats.ogv", {64, 64, 120, 1, 3, 3000});
    auto video = platform::TheoraVideo::open(path, nullptr);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->advance_to(2000, 4), 3);
    EXPECT_EQ(video->frames_read(), 2000);
    EXPECT_EQ(video->frames_decoded(), 3);
    EXPECT_FALSE(video->ended());
    std::vector<std::uint32_t> picture;
    video->picture(picture);
    EXPECT_EQ(picture, full_frame(path, 2));
    EXPECT_EQ(video->advance_to(std::numeric_limits<std::int64_t>::max(), 4), 0);
    EXPECT_EQ(video->frames_read(), 3003);
    EXPECT_TRUE(video->ended());
}

TEST_F(TheoraMovieFiles, FarBehindItDecodesBoundedlyAndPassesOverToTheNextKeyFrame) {
    // A key frame every 64 frames at most.
    const std::string path = movie("coded.ogv", {64, 64, 120, 1, 200, 0});
    auto video = platform::TheoraVideo::open(path, nullptr);
    ASSERT_NE(video, nullptr);
    // Every frame as it is meant to be, decoded one after another from the start.
    std::vector<std::vector<std::uint32_t>> frames;
    auto whole = platform::TheoraVideo::open(path, nullptr);
    ASSERT_NE(whole, nullptr);
    for (std::vector<std::uint32_t> frame; whole->next_frame(frame);) frames.push_back(frame);
    ASSERT_EQ(frames.size(), 200u);
    std::vector<std::uint32_t> picture;
    int last_read = 0;
    for (const std::int64_t count : {50, 100, 150, 200}) {
        SCOPED_TRACE(count);
        const int decoded_before = video->frames_decoded();
        const int decoded = video->advance_to(count, 4);
        EXPECT_GE(decoded, 1);
        EXPECT_LE(decoded, 4);
        EXPECT_EQ(video->frames_read(), count);
        EXPECT_LE(video->frames_decoded() - decoded_before, 4);
        // The picture is a frame as it is meant to be, one after those shown before.
        video->picture(picture);
        bool faultless = false;
        for (int k = last_read; k < count && !faultless; ++k) {
            if (picture == frames[static_cast<std::size_t>(k)]) {
                faultless = true;
                last_read = k + 1;
            }
        }
        EXPECT_TRUE(faultless);
    }
}

TEST_F(TheoraMovieFiles, ThePlayerFarBehindShowsTheDueFrameAndEnds) {
    platform::ManualClock clock(1'000'000'000);
    platform::ScopedClock scoped(clock);
    const std::string path = movie("long.ogv", {64, 64, 120, 1, 2, 3000});
    auto player = platform::create_movie_player(nullptr, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Load(path)) << player->LoadProblem();
    ASSERT_TRUE(player->Play());
    clock.advance_ms(10'000);
    player->Advance();
    EXPECT_TRUE(player->IsPlaying());
    std::vector<std::uint32_t> pixels(64 * 64, 0);
    player->Render(pixels.data(), 64, 64, 64, {0, 0, 64, 64});
    EXPECT_EQ(pixels, full_frame(path, 1));
    clock.advance_ms(1'000'000);
    player->Advance();
    EXPECT_FALSE(player->IsPlaying()) << "its last frame's time is past";
}

}  // namespace
