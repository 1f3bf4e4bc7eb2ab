// The FMOD-style music player: Ogg samples with their cache, joined samples, modules, fades.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/base/AppDataFolders.h"
#include "framework/media/FModMusicInterface.h"
#include "framework/media/FmodInstance.h"
#include "tests/framework/media/sound_test_support.h"

namespace {

using Lumo::FModMusicInterface;

// Counts the samples whose size exceeds the threshold, on either side of zero. Silence gives 0, so
// the tests can tell sound from silence without comparing exact waveforms.
int Loud(const std::vector<std::int16_t>& samples, int threshold = 500)
{
    int count = 0;
    for (auto s : samples) count += std::abs(s) > threshold;
    return count;
}

// Gives each test a fresh player, a short tone, a small module and an application data folder
// inside the temporary folder, so cached files from one test can't reach another.
class FmodPlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Lumo::SetAppDataFolder(temp_.file("appdata"));
        // 2205 frames at 22050 Hz make a tone of 0.1 s.
        themeOgg_ = testaudio::MakeOgg(1, 22050, testaudio::Sine(2205, 440, 22050, 20000));
        theme_ = Write("music/theme.ogg", themeOgg_);
        Write("music/tune.mod", testaudio::TinyMod());
        player_ = std::make_unique<FModMusicInterface>(platform::WindowId{1});
        ASSERT_TRUE(player_->IsAvailable());
    }

    void TearDown() override
    {
        // The player goes first, while everything the base class set up still exists. The data
        // folder is a global setting and is cleared so that later tests don't inherit it.
        player_.reset();
        Lumo::SetAppDataFolder("");
        SoundTest::TearDown();
    }

    std::string CachePath(const std::string& relative) { return temp_.file("appdata/cached/" + relative); }

    std::string themeOgg_;
    std::string theme_;
    std::unique_ptr<FModMusicInterface> player_;
};

TEST_F(FmodPlayerTest, SampleIsCachedByItsRelativePath)
{
    // The name has a backslash and no extension; the loader has to find music/theme.ogg from it.
    ASSERT_TRUE(player_->LoadSample(1, "music\\theme", true));
    const std::string cache = ReadAll(CachePath("music/theme.wav"));
    ASSERT_GE(cache.size(), 44u);
    EXPECT_EQ(cache.substr(0, 4), "RIFF");
    // A header of 44 bytes and 2205 mono samples of 2 bytes make 4454.
    EXPECT_EQ(cache.size(), 44u + 2205u * 2);
    // Later loads read the cache and never the Ogg file, even after it changes.
    Write("music/theme.ogg", "spoilt");
    ASSERT_TRUE(player_->LoadSample(2, "music\\theme", false));
    // Another folder's file of the same name has a cache of its own.
    Write("other/theme.ogg", testaudio::MakeOgg(2, 11025, testaudio::Sine(2000, 220, 11025)));
    ASSERT_TRUE(player_->LoadSample(3, "other\\theme", false));
    // The two files differ in sample rate, so the rate shows that neither load took the other's
    // cache file.
    EXPECT_EQ(player_->GetFmod()->FSOUND_Sample_GetDefaults(player_->GetSongInfo(3)->sample), 11025u);
    EXPECT_EQ(player_->GetFmod()->FSOUND_Sample_GetDefaults(player_->GetSongInfo(2)->sample), 22050u);
    // A path that climbs out with ".." or is absolute gets no cache path, which keeps cache files
    // inside the cache folder.
    EXPECT_EQ(FModMusicInterface::SampleCachePath("..\\up"), "");
    EXPECT_EQ(FModMusicInterface::SampleCachePath("/abs/x"), "");
}

TEST_F(FmodPlayerTest, CacheWhoseLengthDisagreesIsDecodedAgain)
{
    ASSERT_TRUE(player_->LoadSample(1, "music\\theme", true));
    std::string cache = ReadAll(CachePath("music/theme.wav"));
    // Cutting 10 bytes from the end leaves the header announcing more data than the file holds.
    Write("appdata/cached/music/theme.wav", cache.substr(0, cache.size() - 10));
    ASSERT_TRUE(player_->LoadSample(2, "music\\theme", true));
    EXPECT_EQ(ReadAll(CachePath("music/theme.wav")), cache);  // rewritten whole
    Write("appdata/cached/music/theme.wav", cache.substr(0, cache.size() - 10));
    Write("music/theme.ogg", "spoilt");
    // With the cache cut short and the Ogg file spoilt there is nothing left to load from, so a
    // cache of the wrong length is not used even as a last resort.
    EXPECT_FALSE(player_->LoadSample(3, "music\\theme", true));
}

TEST_F(FmodPlayerTest, JoinedSamplePlaysTheIntroThenRepeatsTheSecondPart)
{
    // The second part must match the intro's rate and channel count. One candidate differs in
    // rate, one in channels and one doesn't exist. The failed loads leave id 1 free for the good
    // pair after them.
    Write("music/intro.ogg", testaudio::MakeOgg(1, 22050, testaudio::Constant(2205, 0)));
    Write("music/fast.ogg", testaudio::MakeOgg(1, 44100, testaudio::Constant(2205, 0)));
    Write("music/stereo.ogg", testaudio::MakeOgg(2, 22050, testaudio::Constant(2205, 0, 2)));
    EXPECT_FALSE(player_->LoadJoinedSample(1, "music\\intro", "music\\fast", true));
    EXPECT_FALSE(player_->LoadJoinedSample(1, "music\\intro", "music\\stereo", true));
    EXPECT_FALSE(player_->LoadJoinedSample(1, "music\\intro", "music\\missing", true));
    ASSERT_TRUE(player_->LoadJoinedSample(1, "music\\intro", "music\\theme", true));
    auto* fmod = player_->GetFmod();
    const auto* sample = player_->GetSongInfo(1)->sample;
    EXPECT_EQ(fmod->FSOUND_Sample_GetLength(sample), 4410u);
    // The loop starts where the second part begins, right after the 2205 frames of the intro.
    EXPECT_EQ(sample->loopStart, 2205u);
    player_->PlaySong(1, 0, true);  // the load-time loop flag decides
    // The intro lasts 0.1 s, which is 4410 frames of output. The first 4000 lie inside it, and the
    // 410 captured next reach its end.
    EXPECT_EQ(Loud(Capture(4000)), 0);  // the silent intro, 4410 frames at 22050 Hz ≈ 4410 output frames
    Capture(410);
    EXPECT_GT(Loud(Capture(4410)), 1000);
    // Ten times the length of the second part: without the loop it would have ended with the
    // capture before, leaving silence here.
    EXPECT_GT(Loud(Capture(44100)), 10000);  // still repeating the theme
    EXPECT_TRUE(player_->IsPlaying(1));
}

TEST_F(FmodPlayerTest, SampleSongsFadeStopPauseAndStayLoaded)
{
    ASSERT_TRUE(player_->LoadSample(1, "music\\theme", false));
    player_->PlaySong(1, 0, false);
    EXPECT_TRUE(player_->IsPlaying(1));
    player_->PauseSong(1);
    // A paused song gives silence and keeps its place, so resuming has sound left to play.
    EXPECT_EQ(Loud(Capture(1000)), 0);
    player_->ResumeSong(1);
    EXPECT_GT(Loud(Capture(1000)), 100);
    Capture(10000);  // the 0.1 s sample ends: no loop
    EXPECT_FALSE(player_->IsPlaying(1));
    // A fade-out set on a silent song still stops it at the next update.
    player_->StopSong(1);
    // A fade-in speed of 0 never raises the volume, which gives a song that is playing but silent.
    player_->FadeInSong(1, -1, 0.0, false);
    EXPECT_TRUE(player_->IsPlaying(1));
    player_->FadeOutSong(1, true, 0.01);
    // A fade-out is stored as a negative speed, so its sign gives the direction.
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->fadeSpeed, -0.01);
    player_->Update();
    EXPECT_FALSE(player_->IsPlaying(1));
    player_->UnloadSong(1);  // songs stay loaded
    // Playing again without another load shows that the unload call left the sample in place.
    player_->PlaySong(1, 0, false);
    EXPECT_TRUE(player_->IsPlaying(1));
    player_->SetVolume(0.0);
    EXPECT_EQ(Loud(Capture(1000)), 0);
}

TEST_F(FmodPlayerTest, ModulesWithOrdersAndLooping)
{
    ASSERT_TRUE(player_->LoadSong(5, "music/tune.mod"));
    EXPECT_FALSE(player_->LoadSong(6, "music/missing.mod"));
    player_->PlaySong(5, 1, false);  // order 1 is silent
    EXPECT_EQ(Loud(Capture(1000)), 0);
    // With the last argument true the module plays once and has ended after the long capture; the
    // fade-in below passes false and repeats.
    player_->PlaySong(5, 0, true);
    EXPECT_GT(Loud(Capture(1000)), 100);
    Capture(44100);
    EXPECT_FALSE(player_->IsPlaying(5));
    player_->FadeInSong(5, 0, 0.5, false);
    // Three steps of 0.5 would pass full volume; the fade has to stop at exactly 1.0.
    player_->Update();
    player_->Update();
    player_->Update();
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(5)->volume, 1.0);
    Capture(44100);
    EXPECT_TRUE(player_->IsPlaying(5));  // repeating
    // An id already taken keeps its song.
    const auto* module = player_->GetSongInfo(5)->module;
    // The second load reports success, yet the module pointer is unchanged, so a song that is
    // playing isn't replaced under the player.
    EXPECT_TRUE(player_->LoadSong(5, "music/tune.mod"));
    EXPECT_EQ(player_->GetSongInfo(5)->module, module);
}

}  // namespace
