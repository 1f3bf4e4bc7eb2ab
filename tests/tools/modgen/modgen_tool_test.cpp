// Runs the module maker as the build does and plays what it wrote with the music player's
// module decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_decoders.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"
#include "tools/sfxgen/song_score.h"

namespace {

tool_test::ToolRun MakeModule(const test_support::TempFolder& temp, const std::string& score, const std::string& output) {
    temp.write("tune.mod.song", score);
    return tool_test::RunTool(HARVORA_MODGEN_TOOL, temp, {temp.file("tune.mod.song"), temp.file(output)});
}

// Two patterns of 16 rows at 0.1 s a row (speed 5 at 125 bpm), played a, b, a: 4.8 s.
const char kModuleScore[] =
    "song bpm=125 speed=5 rows=16\n"
    "sample lead wave=square length=0.3 attack=0.01 release=0.1 gain=0.5\n"
    "sample bass wave=triangle length=0.4 release=0.2 gain=0.6\n"
    "sample hat  wave=noise length=0.04 release=0.03 gain=0.3 seed=5\n"
    "pattern a 1 lead step=4 C4 E4 G4 ^\n"
    "pattern a 2 bass step=8 C3 G3\n"
    "pattern a 4 hat step=4 C4 C4 C4 C4\n"
    "pattern b 3 lead step=4 F4 A4 C5 B4\n"
    "order a b a\n";

// The module stream ends up to about a tenth of a second after the last row (it finishes its
// last block of rendering): lengths are checked from the scored length to that much more.
constexpr double kEndSlack = 0.15;

struct Played {
    double seconds = 0;
    int peak = 0;
};

// Renders the module to its end (its own repeat off).
Played Play(const std::string& bytes) {
    Played played;
    std::unique_ptr<platform::AudioStream> stream =
        platform::open_module_stream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_NE(stream, nullptr);
    if (!stream) return played;
    stream->set_repeat(false);
    const platform::PcmFormat format = stream->format();
    std::vector<std::int16_t> block(4096 * format.channels);
    std::size_t frames = 0;
    for (std::size_t got = 0; (got = stream->read(block.data(), 4096)) > 0 && frames < 60u * format.rate;) {
        frames += got;
        for (std::size_t i = 0; i < got * format.channels; ++i) played.peak = std::max(played.peak, std::abs(int{block[i]}));
    }
    played.seconds = static_cast<double>(frames) / format.rate;
    return played;
}

TEST(ModgenToolTest, AModuleHasFourChannelsAndPlaysForItsScoredLength) {
    test_support::TempFolder temp;
    const tool_test::ToolRun run = MakeModule(temp, kModuleScore, "music/tune.mod");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = temp.read("music/tune.mod");
    ASSERT_GT(bytes.size(), 1084u);
    EXPECT_EQ(bytes.substr(1080, 4), "M.K.") << "the four-channel signature";
    EXPECT_EQ(bytes.substr(0, 4), "tune") << "the title from the file name";
    EXPECT_EQ(static_cast<unsigned char>(bytes[950]), 3u) << "three positions in the order table";
    EXPECT_EQ(bytes.substr(952, 3), std::string("\0\1\0", 3)) << "patterns a, b, a";
    // Two patterns of 64 rows x 4 channels x 4 bytes before the samples.
    const std::size_t samples = bytes.size() - 1084 - 2 * 1024;
    std::size_t declared = 0;
    for (int i = 0; i < 31; ++i) {
        const std::size_t at = 20 + 30 * static_cast<std::size_t>(i) + 22;
        declared += 2 * ((static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]));
    }
    EXPECT_EQ(declared, samples) << "the sample headers cover the sample data";

    const Played played = Play(bytes);
    EXPECT_GE(played.seconds, 4.8 - 0.01);
    EXPECT_LE(played.seconds, 4.8 + kEndSlack);
    EXPECT_GT(played.peak, 2000);
    // The same score gives the same bytes.
    ASSERT_EQ(MakeModule(temp, kModuleScore, "again/tune.mod").exitCode, 0);
    EXPECT_EQ(temp.read("again/tune.mod"), bytes);
}

TEST(ModgenToolTest, SpeedAndTempoOtherThanTheDefaultsSetTheLength) {
    // 8 rows a pattern: each pattern breaks after its last row. Speed 3 at 150 bpm: 0.05 s.
    const struct {
        const char* song;
        int rows;
        double seconds;
    } cases[] = {
        {"song bpm=150 speed=3", 8, 0.05 * 8 * 2},
        {"song bpm=125 speed=6", 64, 0.12 * 64 * 2},
        {"song bpm=90 speed=4", 32, 4 * 2.5 / 90 * 32 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.song);
        const std::string rows = std::to_string(c.rows);
        const std::string text = std::string(c.song) + " rows=" + rows + "\nsample s wave=sine length=0.1\npattern p 1 s step=" + rows +
                                 " C4\norder p p\n";
        EXPECT_NEAR(harvora::tools::ParseScore("x", text).Seconds(), c.seconds, 1e-9);
        test_support::TempFolder temp;
        const tool_test::ToolRun run = MakeModule(temp, text, "t.mod");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const double seconds = Play(temp.read("t.mod")).seconds;
        EXPECT_GE(seconds, c.seconds - 0.01);
        EXPECT_LE(seconds, c.seconds + kEndSlack);
    }
}

TEST(ModgenToolTest, WhatAModuleCannotHoldIsRefusedAndNothingWritten) {
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"C4 E4 G4 ^", "C4 E4 G6 ^", ":5: a module plays the sample \"lead\" from an octave below its base note to two "
                                      "octaves above: a note lies outside"},
        {"C3 G3", "C1 G3", ":6: a module plays the sample \"bass\" from an octave below"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        test_support::TempFolder temp;
        std::string score = kModuleScore;
        score.replace(score.find(c.from), std::strlen(c.from), c.to);
        const tool_test::ToolRun run = MakeModule(temp, score, "tune.mod");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind(temp.file("tune.mod.song") + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(temp.exists("tune.mod"));
    }
    test_support::TempFolder temp;
    const tool_test::ToolRun run = MakeModule(temp, kModuleScore, "tune.ogg");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "modgen: " + temp.file("tune.ogg") + ": a module's file name ends in \".mod\"\n");
}

}  // namespace
