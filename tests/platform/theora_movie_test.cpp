// Ogg Theora movies as the player takes them: the frame due at a time, exact for any rate; the
// sizes and rates it refuses, with the reason; and the work of one turn, bounded however far
// the movie is behind, without a frame decoded on top of one passed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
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

TEST_F(TheoraMovieFiles, APictureTooLargeOrARateTooHighIsRefusedWithTheReason) {
    const struct {
        const char* name;
        MovieShape shape;
        const char* reason;  // empty: it plays
    } cases[] = {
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
