// A movie as the movie player of the Linux build plays it: an Ogg Theora file of 48 frames at
// 12 a second (made by the test movie tool), played in the movie widget at its own rate on the
// platform clock to its end, the widget showing the decoder's frame; its load events, the pause
// that holds its time, and the files it refuses (a pipe never waited on, a file of a gibibyte
// never read).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/widgets/FlashWidget.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/movie.h"
#include "platform/theora_video.h"
#include "tests/support/bytes_read.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_movie.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 48;

// The movie of the tests, made once for the program: 48 frames of a moving pattern at 12 a
// second, every frame another picture.
const std::string& MoviePath()
{
    static test_support::TempFolder folder("harvora-movie-player");
    static const std::string path = [] {
        const std::string made = folder.file("movie.ogv");
        if (!test_movie::make_movie(made, {kWidth, kHeight, 12, 1, kFrames, 0}))
            ADD_FAILURE() << "the test movie tool made no movie";
        return made;
    }();
    return path;
}

// Frame k of the movie as the decoder gives it.
std::vector<std::uint32_t> DecodedFrame(int k)
{
    auto video = platform::TheoraVideo::open(MoviePath(), nullptr);
    std::vector<std::uint32_t> frame;
    for (int i = 0; i <= k && video != nullptr; ++i)
        video->next_frame(frame);
    return frame;
}

class RecordingEvents : public platform::MovieEvents {
public:
    void OnMovieRepaint(const platform::MovieRect*) override { ++repaints; }
    void OnMovieEvent(int eventId, const std::vector<platform::MovieEventArg>& args) override
    {
        events.push_back(std::to_string(eventId) + ":" + (args.empty() ? std::string() : args[0].text));
    }
    int repaints = 0;
    std::vector<std::string> events;
};

class EndListener : public Lumo::MovieListener {
public:
    void OnMovieEnded(int id) override { ended.push_back(id); }
    void OnMovieCommand(int, const std::string&, const std::string&) override {}
    std::vector<int> ended;
};

class MoviePlayer : public ::testing::Test {
protected:
    MoviePlayer() : clock_(1'000'000'000), scoped_(clock_) {}

    // What the player draws over a cleared picture of the movie's size.
    std::vector<std::uint32_t> Rendered(platform::MoviePlayer& player)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
        player.Render(pixels.data(), kWidth, kHeight, kWidth, {0, 0, kWidth, kHeight});
        return pixels;
    }

    platform::ManualClock clock_;
    platform::ScopedClock scoped_;
};

TEST_F(MoviePlayer, IsAnOggTheoraMovieOfFortyEightFramesAtTwelveASecond)
{
    std::string why;
    auto video = platform::TheoraVideo::open(MoviePath(), &why);
    ASSERT_NE(video, nullptr) << why;
    EXPECT_EQ(video->width(), kWidth);
    EXPECT_EQ(video->height(), kHeight);
    EXPECT_EQ(video->rate_numerator(), 12u);
    EXPECT_EQ(video->rate_denominator(), 1u);
    std::vector<std::uint32_t> frame;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> middle;
    while (video->next_frame(frame)) {
        if (video->frames_read() == 1)
            first = frame;
        if (video->frames_read() == kFrames / 2)
            middle = frame;
    }
    EXPECT_EQ(video->frames_read(), kFrames);
    EXPECT_NE(middle, first) << "the pattern moves";
    video->rewind();
    ASSERT_TRUE(video->next_frame(frame));
    EXPECT_EQ(frame, first) << "rewound, it starts over";
}

TEST_F(MoviePlayer, PlaysInTheWidgetAtItsOwnRateToItsEndWithTheBackdropBeforeItsFirstFrame)
{
    EndListener listener;
    Lumo::FlashWidget widget(7, &listener);
    ASSERT_TRUE(widget.HasPlayer());
    widget.Resize(0, 0, kWidth, kHeight);
    widget.backdropColor = Lumo::Color(10, 20, 30);
    // An opaque window, as the screen is.
    Lumo::MemoryImage target;
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
    target.SetBits(black.data(), kWidth, kHeight);
    Lumo::Graphics graphics(&target);

    // Held while it loads: the backdrop shows until the movie's first frame.
    widget.HoldPlayback();
    widget.StartMovie(MoviePath());
    widget.Draw(&graphics);
    EXPECT_EQ(target.GetPixel(5, 5), Lumo::Color(10, 20, 30));
    widget.ReleasePlayback();
    ASSERT_EQ(widget.playState, Lumo::FlashWidget::kPlaying);

    // 10 ms updates, a draw every other one, as the program runs it.
    std::vector<std::uint32_t> middle;
    int endedAt = -1;
    for (int ms = 0; ms <= 5000 && endedAt < 0; ms += 10) {
        widget.Update();
        if (!listener.ended.empty())
            endedAt = ms;
        if (ms % 20 == 0) {
            widget.Draw(&graphics);
            if (ms == 2040)  // frame 24 lies from 2000 to 2083 ms
                middle.assign(target.GetBits(), target.GetBits() + kWidth * kHeight);
        }
        clock_.advance_ms(10);
    }
    // 48 frames at 12 a second: the last one's time ends at 4 s.
    EXPECT_EQ(endedAt, 4000);
    EXPECT_EQ(listener.ended, (std::vector<int>{7}));
    EXPECT_EQ(widget.playState, Lumo::FlashWidget::kFinished);

    std::vector<std::uint32_t> expected = DecodedFrame(24);
    ASSERT_EQ(middle.size(), expected.size());
    EXPECT_NE(expected, DecodedFrame(23));
    EXPECT_NE(expected, DecodedFrame(25));
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(middle[i] | 0xFF000000u, expected[i]) << "pixel " << i << ": the widget shows frame 24";
}

TEST_F(MoviePlayer, TellsItsLoadAndHoldsItsTimeWhileStopped)
{
    RecordingEvents events;
    std::unique_ptr<platform::MoviePlayer> player = platform::create_movie_player(&events, nullptr);
    ASSERT_NE(player, nullptr);
    player->SetRect({0, 0, kWidth, kHeight});
    ASSERT_TRUE(player->Load(MoviePath()));
    EXPECT_EQ(events.events, (std::vector<std::string>{"-609:0", "1958:100", "-609:4"}));
    EXPECT_FALSE(player->IsPlaying()) << "loaded, not started";
    player->Advance();
    EXPECT_EQ(events.repaints, 0);

    ASSERT_TRUE(player->Play());
    player->Advance();
    EXPECT_EQ(events.repaints, 1);
    EXPECT_EQ(Rendered(*player), DecodedFrame(0));
    // A second of 10 ms turns, as the program gives them.
    for (int i = 0; i < 100; ++i) {
        clock_.advance_ms(10);
        player->Advance();
    }
    EXPECT_EQ(Rendered(*player), DecodedFrame(12));

    // Stopped for five seconds, it goes on from where it stood.
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    const int before = events.repaints;
    clock_.advance_ms(5000);
    player->Advance();
    EXPECT_EQ(events.repaints, before);
    ASSERT_TRUE(player->Play());
    clock_.advance_ms(90);
    player->Advance();
    EXPECT_EQ(Rendered(*player), DecodedFrame(13));
    EXPECT_TRUE(player->IsPlaying());

    // Scaled to a drawing area of another size, pixel by nearest pixel.
    std::vector<std::uint32_t> half(static_cast<std::size_t>(kWidth / 2) * (kHeight / 2), 0);
    player->Render(half.data(), kWidth / 2, kHeight / 2, kWidth / 2, {0, 0, kWidth / 2, kHeight / 2});
    const std::vector<std::uint32_t> frame = DecodedFrame(13);
    EXPECT_EQ(half[static_cast<std::size_t>(50) * (kWidth / 2) + 70], frame[static_cast<std::size_t>(100) * kWidth + 140]);
}

TEST_F(MoviePlayer, AFileThePlayerCannotPlayIsRefusedWithTheReason)
{
    test_support::TempFolder folder("harvora-movie");
    const auto movie = platform::read_file(MoviePath());
    ASSERT_TRUE(movie.has_value());
    std::string damaged(movie->begin(), movie->end());
    damaged.replace(damaged.find("theora"), 6, "xxxxxx");
    // The movie, then a gibibyte of zeros that takes no room on the disk.
    const std::string huge = folder.write("huge.ogv", damaged);
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    const std::string pipe = folder.file("pipe.ogv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a vector movie", folder.write("logo.swf", "FWS\x06 vector movie"), "not an Ogg file"},
        {"no such file", folder.path() + "/none.ogv", "the file cannot be read"},
        {"an Ogg file without video", folder.write("damaged.ogv", damaged), "no Theora video stream in it"},
        {"cut off in its headers", folder.write("short.ogv", std::string(movie->begin(), movie->begin() + 200)),
         "its video headers break off"},
        {"a gibibyte", huge, "it is larger than 67108864 bytes"},
        {"a pipe", pipe, "it is a pipe, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEvents events;
        std::unique_ptr<platform::MoviePlayer> player = platform::create_movie_player(&events, nullptr);
        const test_support::BytesRead reading;
        EXPECT_FALSE(player->Load(c.path));
        EXPECT_LE(reading.count(), platform::kMaxMovieBytes) << "nothing is read past the limit";
        EXPECT_NE(player->LoadProblem().find(c.reason), std::string::npos) << player->LoadProblem();
        EXPECT_FALSE(player->Play());
        EXPECT_FALSE(player->IsPlaying());

        EndListener listener;
        Lumo::FlashWidget widget(1, &listener);
        widget.Resize(0, 0, 8, 8);
        widget.backdropColor = Lumo::Color(9, 8, 7);
        widget.StartMovie(c.path);
        EXPECT_EQ(widget.playState, Lumo::FlashWidget::kStopped);
        widget.Update();
        EXPECT_TRUE(listener.ended.empty());
    }
}

}  // namespace
