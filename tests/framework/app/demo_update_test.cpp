// What enters the program as an update begins under a demo. The time the program sees stands
// still between updates, follows the machine's time at each update of a recording, which logs
// the step, and takes the logged steps in playback however the machine's time goes meanwhile;
// the loop's pacing and other threads keep the machine's time. A song that the music player
// ends by itself ends for the program as an update begins, in the recording and the playback.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "framework/app/demo/DemoMusicInterface.h"
#include "framework/app/demo/DemoRecords.h"
#include "framework/app/demo/DemoUpdateData.h"
#include "platform/clock.h"
#include "tests/support/temp_folder.h"

namespace apptest {
namespace {

constexpr std::uint32_t kSeedMs = 7000;

// What the program reads at the end of each update: the counter, in its own ticks.
struct Readings {
    std::vector<std::int64_t> counter;
    std::vector<std::uint32_t> ticks;
};

class DemoClockTest : public AppFixture {
protected:
    TestApp& Start(bool recording, const Lumo::Buffer* log = nullptr)
    {
        TestApp& app = MakeApp();
        app.randomSeed = kSeedMs;
        if (recording) {
            app.recordingDemo = true;
            app.demoFileName = temp_.file("run.dmo");
        } else {
            app.playingDemo = true;
            app.demoBuffer.SetData(log->GetData(), log->GetDataLength());
        }
        app.StartDemo();
        app.afterUpdate = [this] {
            readings_.counter.push_back(platform::performance_counter());
            readings_.ticks.push_back(platform::tick_count());
        };
        return app;
    }

    test_support::TempFolder temp_{"demo-update"};
    Readings readings_;
};

TEST_F(DemoClockTest, TheProgramsTimeStandsStillBetweenUpdatesAndIsTheMachinesAtEachOne)
{
    TestApp& app = Start(true);
    EXPECT_EQ(platform::tick_count(), kSeedMs) << "the demo's time starts at its seed";
    EXPECT_EQ(platform::performance_frequency(), 1000000);
    EXPECT_EQ(platform::performance_counter(), std::int64_t{kSeedMs} * 1000);

    clock_.advance_ms(25);
    platform::sleep_ms(10);  // the machine's sleep
    EXPECT_EQ(platform::tick_count(), kSeedMs) << "no update began";
    EXPECT_EQ(platform::pace_tick_count(), kSeedMs + 35) << "the loop paces itself by the machine";
    std::uint32_t otherThread = 0;
    std::thread([&otherThread] { otherThread = platform::tick_count(); }).join();
    EXPECT_EQ(otherThread, kSeedMs + 35) << "other threads read the machine's time";

    ASSERT_TRUE(app.TryUpdate());
    clock_.advance_us(3500);
    ASSERT_TRUE(app.TryUpdate());
    EXPECT_EQ(readings_.ticks, (std::vector<std::uint32_t>{kSeedMs + 35, kSeedMs + 38}));
    EXPECT_EQ(readings_.counter, (std::vector<std::int64_t>{(kSeedMs + 35) * 1000, (kSeedMs + 38) * 1000 + 500}));
    EXPECT_EQ(platform::tick_count(), kSeedMs + 38);

    // The application's end gives the machine's clock back.
    app_.reset();
    EXPECT_EQ(platform::tick_count(), kStartMs + 38);
}

TEST_F(DemoClockTest, PlaybackGivesEveryUpdateTheRecordedTimeHoweverTheMachinesTimeGoes)
{
    // A recording whose updates came irregularly: a stall, catch-up updates in a row, a pause.
    const std::vector<std::uint64_t> gapsUs = {10000, 9700, 240000, 0, 0, 10300, 12'000'000, 10000};
    TestApp& recorder = Start(true);
    for (const std::uint64_t gap : gapsUs) {
        clock_.advance_us(gap);
        ASSERT_TRUE(recorder.TryUpdate());
    }
    const Readings recorded = readings_;
    ASSERT_EQ(recorded.counter.size(), gapsUs.size());
    Lumo::Buffer log;
    log.SetData(recorder.demoBuffer.GetData(), recorder.demoBuffer.GetDataLength());
    // One record an update, each a step of application data stamped with its update.
    log.RewindRead();
    for (int update = 1; update <= static_cast<int>(gapsUs.size()); ++update) {
        int delta = -1;
        Lumo::DemoRecord record;
        ASSERT_EQ(Lumo::ReadDemoRecord(log, delta, record), Lumo::DemoReadResult::Record);
        EXPECT_EQ(delta, 1);
        EXPECT_EQ(record.kind, Lumo::demo_kind::kRelayBuffer);
    }
    app_.reset();

    // Played back while the machine's clock runs otherwise: still, then in big jumps.
    readings_ = Readings{};
    clock_.advance_ms(123456);
    TestApp& player = Start(false, &log);
    for (std::size_t i = 0; i < gapsUs.size(); ++i) {
        clock_.advance_ms(i % 2 == 0 ? 0 : 5000);
        ASSERT_TRUE(player.TryUpdate());
    }
    EXPECT_EQ(readings_.counter, recorded.counter);
    EXPECT_EQ(readings_.ticks, recorded.ticks);
}

TEST_F(DemoClockTest, ALogWithoutTimeStepsMovesTheTimeOnByTheFrameTime)
{
    // A demo recorded before the time was logged: only its input.
    Lumo::Buffer log;
    Lumo::WriteDemoRecordStart(log, 2, false, Lumo::demo_kind::kKeyDown);
    Lumo::DemoRecord key;
    key.kind = Lumo::demo_kind::kKeyDown;
    key.value = 'A';
    Lumo::WriteDemoPayload(log, key);
    TestApp& player = Start(false, &log);
    player.frameTime = 20;
    ASSERT_TRUE(player.TryUpdate());
    ASSERT_TRUE(player.TryUpdate());
    EXPECT_EQ(readings_.ticks, (std::vector<std::uint32_t>{kSeedMs + 20, kSeedMs + 40}));
    EXPECT_FALSE(player.TryUpdate()) << "the key of update 2 is due";
}

// A player whose songs end when the test says so.
class EndingMusic : public Lumo::MusicInterface {
public:
    void PlaySong(int songId, int, bool) override { playing.insert(songId); }
    void FadeInSong(int songId, int, double, bool) override { playing.insert(songId); }
    bool IsPlaying(int songId) override { return playing.count(songId) != 0; }
    std::set<int> playing;
};

TEST(DemoMusicInterfaceTest, ASongEndsByItselfOnlyAsAnUpdateBeginsAndAsTheLogSays)
{
    auto real = std::make_unique<EndingMusic>();
    EndingMusic& device = *real;
    Lumo::DemoMusicInterface recording(std::move(real));
    recording.FadeInSong(3, 0, 0.01, true);
    recording.PlaySong(5, 0, true);
    recording.PlaySong(8, 0, true);
    EXPECT_TRUE(recording.IsPlaying(3));
    device.playing.erase(3);
    device.playing.erase(8);
    EXPECT_TRUE(recording.IsPlaying(3)) << "until an update begins";
    EXPECT_EQ(recording.TakeEndedSongs(), (std::vector<int>{3, 8}));
    EXPECT_FALSE(recording.IsPlaying(3));
    EXPECT_TRUE(recording.IsPlaying(5));
    EXPECT_TRUE(recording.TakeEndedSongs().empty());

    // Pausing, resuming and stopping are the program's own calls: they count at once.
    recording.PauseAllSongs();
    EXPECT_FALSE(recording.IsPlaying(5));
    recording.ResumeSong(5);
    EXPECT_TRUE(recording.IsPlaying(5));
    recording.StopSong(5);
    EXPECT_FALSE(recording.IsPlaying(5));
    recording.ResumeAllSongs();
    EXPECT_FALSE(recording.IsPlaying(5)) << "a stopped song is not resumed";

    // Playback: the real player plays on; the log ends the song.
    Lumo::DemoMusicInterface playback(std::make_unique<Lumo::MusicInterface>());
    playback.FadeInSong(3, 0, 0.01, true);
    EXPECT_TRUE(playback.IsPlaying(3)) << "the silent player plays nothing, the program's song plays";
    playback.EndSongs({3});
    EXPECT_FALSE(playback.IsPlaying(3));
}

TEST(DemoUpdateDataTest, TheStepAndTheEndedSongsComeBackAndOtherBytesAreRefused)
{
    const std::vector<Lumo::DemoUpdateData> cases = {
        {0, {}}, {10000, {}}, {255, {7}}, {0xFFFFFFFFFFFFFFFFull, {1, -2, 70000}}};
    for (const Lumo::DemoUpdateData& data : cases) {
        SCOPED_TRACE(data.stepUs);
        Lumo::Buffer buffer;
        Lumo::WriteDemoUpdateData(buffer, data);
        Lumo::DemoUpdateData read;
        ASSERT_TRUE(Lumo::ReadDemoUpdateData(buffer, read));
        EXPECT_EQ(read.stepUs, data.stepUs);
        EXPECT_EQ(read.endedSongs, data.endedSongs);
    }
    Lumo::Buffer quiet;
    Lumo::WriteDemoUpdateData(quiet, Lumo::DemoUpdateData{10000, {}});
    EXPECT_EQ(quiet.GetDataLength(), 3u) << "a length byte and two of the step";

    // Nothing, a step of no or nine bytes, a step longer than the bytes, a cut song id.
    const std::vector<std::string> refused = {std::string(), std::string(1, '\0'), std::string("\x09") + std::string(9, 'x'),
                                              std::string("\x03\x10"), std::string("\x01\x10\x01\x02")};
    for (const std::string& bytes : refused) {
        SCOPED_TRACE(bytes.size());
        Lumo::Buffer buffer;
        buffer.SetData(bytes.data(), bytes.size());
        Lumo::DemoUpdateData read{42, {9}};
        EXPECT_FALSE(Lumo::ReadDemoUpdateData(buffer, read));
        EXPECT_EQ(read.stepUs, 42u);
        EXPECT_EQ(read.endedSongs, std::vector<int>{9});
    }
}

}  // namespace
}  // namespace apptest
