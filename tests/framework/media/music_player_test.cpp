// The music players: the silent player, and the BASS-style player with a generated module
// and an Ogg stream, through the headless output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/media/BassInstance.h"
#include "framework/media/BassMusicInterface.h"
#include "tests/framework/media/sound_test_support.h"

namespace {

using Lumo::BASS_INSTANCE;
using Lumo::BassMusicInterface;

// Counts samples, not frames, whose size is above 500, so faint residue does not count as sound.
int LoudSamples(const std::vector<std::int16_t>& samples)
{
    int count = 0;
    for (auto s : samples) count += std::abs(s) > 500;
    return count;
}

// The base class is itself the silent player. Loading reports failure, the other calls are
// accepted for songs that were never loaded, and IsPlaying is false even for ids such as -1 and
// 1000.
TEST(SilentMusicPlayer, AcceptsEverythingAndPlaysNothing)
{
    Lumo::MusicInterface player;
    EXPECT_FALSE(player.LoadSong(1, "anything.ogg"));
    player.PlaySong(1, 0, false);
    player.FadeInSong(1, -1, 0.01, false);
    player.FadeOutAllSongs(true, 0.01);
    player.SetSongVolume(1, 0.5);
    player.Update();
    for (int id : {-1, 0, 1, 1000}) EXPECT_FALSE(player.IsPlaying(id));
}

class BassPlayerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Write("music/tune.mod", testaudio::TinyMod());
        // The extension is in capitals on purpose: it must still be recognised as a stream.
        Write("music/Menu.OGG", testaudio::MakeOgg(1, 44100, testaudio::Sine(44100, 440, 44100, 20000)));
        player_ = std::make_unique<BassMusicInterface>(platform::WindowId{1});
        ASSERT_TRUE(player_->IsAvailable());
    }

    std::unique_ptr<BassMusicInterface> player_;
};

TEST_F(BassPlayerTest, ExtensionDecidesStreamOrModule)
{
    ASSERT_TRUE(player_->LoadSong(1, "music\\Menu.OGG"));
    EXPECT_NE(player_->GetSongInfo(1)->streamHandle, 0u);
    // A stream song holds on to the file's bytes in fileData; a module, as checked below, leaves
    // it null.
    EXPECT_NE(player_->GetSongInfo(1)->fileData, nullptr);
    ASSERT_TRUE(player_->LoadSong(2, "music\\tune.mod"));
    EXPECT_NE(player_->GetSongInfo(2)->musicHandle, 0u);
    EXPECT_EQ(player_->GetSongInfo(2)->fileData, nullptr);
    Write("music/theme", testaudio::TinyMod());
    // The dot is in the folder name, so this song has no extension and must load as a module, like
    // music/theme.
    Write("a.b/theme", testaudio::TinyMod());
    EXPECT_TRUE(player_->LoadSong(3, "music\\theme"));
    EXPECT_TRUE(player_->LoadSong(4, "a.b\\theme"));
    EXPECT_NE(player_->GetSongInfo(4)->musicHandle, 0u);
    Write("music/quiet.mp3", testaudio::SilentMp3(40));
    ASSERT_TRUE(player_->LoadSong(6, "music\\quiet.mp3"));
    EXPECT_NE(player_->GetSongInfo(6)->streamHandle, 0u);
    player_->PlaySong(6, -1, true);
    EXPECT_TRUE(player_->IsPlaying(6));
    // The module bytes are no stream, and the stream bytes no module.
    Write("music/wrong.ogg", testaudio::TinyMod());
    // The extension alone chooses how the file is opened. There is no second try as the other
    // kind, and a failed load leaves no song under the id.
    EXPECT_FALSE(player_->LoadSong(5, "music\\wrong.ogg"));
    EXPECT_EQ(player_->GetSongInfo(5), nullptr);
    EXPECT_FALSE(player_->LoadSong(5, "music\\missing.mod"));
    EXPECT_FALSE(player_->IsPlaying(5));
}

TEST_F(BassPlayerTest, ModuleOrdersRepeatAndNoLoop)
{
    ASSERT_TRUE(player_->LoadSong(1, "music\\tune.mod"));
    // For a module the second argument is the order to start at; the third, when true, turns
    // repeating off.
    player_->PlaySong(1, 0, true);
    EXPECT_TRUE(player_->IsPlaying(1));
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->volume, 1.0);
    EXPECT_GT(LoudSamples(Capture(1000)), 100);
    Capture(44100);  // far past its end: a song played without loop stops
    EXPECT_FALSE(player_->IsPlaying(1));
    player_->PlaySong(1, 1, false);  // order 1 is silent
    EXPECT_EQ(LoudSamples(Capture(1000)), 0);
    player_->PlaySong(1, 0, false);  // repeating
    // The same stretch that ended the song above, so still playing means that it went round.
    Capture(44100);
    EXPECT_TRUE(player_->IsPlaying(1));
}

TEST_F(BassPlayerTest, AmplificationIsALinearGainOnTheModule)
{
    ASSERT_TRUE(player_->LoadSong(1, "music\\tune.mod"));
    // Each measurement restarts the module at order 0, so both peaks cover the same 1500 frames.
    auto peak = [&] {
        player_->PlaySong(1, 0, false);
        int most = 0;
        for (auto s : Capture(1500)) most = std::max(most, std::abs(static_cast<int>(s)));
        return most;
    };
    player_->SetAmplification(1, 1.0);
    const int full = peak();
    player_->SetAmplification(1, 0.25);
    const int quarter = peak();
    // Keeps the ratio below meaningful: a silent module would divide by zero. With a full peak of
    // 8000 the quarter peak may lie between 1760 and 2240.
    ASSERT_GT(full, 1000);
    EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.03);
}

TEST_F(BassPlayerTest, PauseStatesAndVolumes)
{
    ASSERT_TRUE(player_->LoadSong(1, "music\\Menu.OGG"));
    ASSERT_TRUE(player_->LoadSong(2, "music\\tune.mod"));
    player_->PlaySong(1, -1, false);
    player_->PauseAllSongs();
    BASS_INSTANCE* bass = player_->GetBass();
    // Pausing touches the song that was playing; song 2 stays stopped rather than paused, which is
    // why resuming must not start it.
    EXPECT_EQ(bass->BASS_ChannelIsActive(player_->GetSongInfo(1)->Channel()), BASS_INSTANCE::kActivePaused);
    EXPECT_EQ(bass->BASS_ChannelIsActive(player_->GetSongInfo(2)->Channel()), BASS_INSTANCE::kActiveStopped);
    EXPECT_FALSE(player_->IsPlaying(1));
    EXPECT_EQ(LoudSamples(Capture(500)), 0);
    player_->ResumeAllSongs();
    EXPECT_TRUE(player_->IsPlaying(1));
    EXPECT_FALSE(player_->IsPlaying(2));
    const int full = LoudSamples(Capture(4410));
    EXPECT_GT(full, 1000);
    // Volumes run from 0 to 1 here and from 0 to 100 in the BASS settings. Modules and streams
    // have separate settings, and both follow this call.
    player_->SetVolume(0.0);
    EXPECT_EQ(LoudSamples(Capture(4410)), 0);
    EXPECT_EQ(bass->BASS_GetConfig(BASS_INSTANCE::kConfigMusicVolume), 0u);
    player_->SetVolume(0.5);
    EXPECT_EQ(bass->BASS_GetConfig(BASS_INSTANCE::kConfigStreamVolume), 50u);
    // A cap also lowers a volume already above it: 1.0 becomes 0.5, and the channel itself is set
    // to 50.
    player_->SetSongVolumeCap(1, 0.5);
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->volume, 0.5);
    int volume = 0;
    bass->BASS_ChannelGetAttributes(player_->GetSongInfo(1)->Channel(), volume);
    EXPECT_EQ(volume, 50);
    player_->StopSong(1);
    EXPECT_FALSE(player_->IsPlaying(1));
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->volume, 0.0);
}

TEST_F(BassPlayerTest, FadesAndCapsThroughUpdate)
{
    ASSERT_TRUE(player_->LoadSong(1, "music\\Menu.OGG"));
    player_->SetSongVolumeCap(1, 0.5);
    // The fade starts from 0 and adds 0.1 in each Update, so four updates give 0.4, compared
    // loosely because of rounding.
    player_->FadeInSong(1, -1, 0.1, false);
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->volume, 0.0);
    for (int i = 0; i < 4; ++i) player_->Update();
    EXPECT_NEAR(player_->GetSongInfo(1)->volume, 0.4, 1e-9);
    player_->Update();
    player_->Update();
    // The sixth update would reach 0.6 without the cap. The volume is held at exactly 0.5 and the
    // fade is switched off.
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->volume, 0.5);  // stopped at the cap
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->fadeSpeed, 0.0);

    player_->SetSongVolumeCap(1, 1.0);
    player_->SetSongVolume(1, 1.0);
    player_->FadeOutSong(1, true, 0.01);
    int updates = 0;
    // The bound of 200 keeps a fade that does not end from hanging the test.
    while (player_->IsPlaying(1) && updates < 200) {
        player_->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 100);  // the update in which the volume first falls below 0
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->volume, 0.0);
    // A silent song starts no fade-out.
    player_->FadeOutSong(1, true, 0.01);
    EXPECT_DOUBLE_EQ(player_->GetSongInfo(1)->fadeSpeed, 0.0);
}

TEST_F(BassPlayerTest, StreamByteOffsets)
{
    Write("music/steps.wav", testaudio::Wav16(1, 44100, {1000, 2000, 3000, 4000, 5000, 6000}));
    ASSERT_TRUE(player_->LoadSong(1, "music\\steps.wav"));
    // Mono 16-bit frames take 2 bytes, so byte 4 is frame 2, holding 3000. The captured output has
    // two samples per frame, so out[2] is the next frame.
    player_->PlaySong(1, 4, true);  // byte 4: the third frame
    auto out = Capture(2);
    EXPECT_EQ(out[0], 3000);
    EXPECT_EQ(out[2], 4000);
    // Playing again at 0 rewinds a song that is already under way.
    player_->PlaySong(1, 0, true);
    EXPECT_EQ(Capture(1)[0], 1000);
}

TEST_F(BassPlayerTest, IdTakenKeepsTheFirstSongAndUnloadFrees)
{
    ASSERT_TRUE(player_->LoadSong(1, "music\\tune.mod"));
    const std::uint32_t handle = player_->GetSongInfo(1)->musicHandle;
    auto mixer = platform::open_audio_output();
    // The mixer's voice count serves as a leak check: a handle that was opened and forgotten would
    // stay in it.
    const std::size_t before = mixer->stream_voice_count();
    // Returns true although the new file is not taken: the id already holds a song, and that one
    // stays.
    EXPECT_TRUE(player_->LoadSong(1, "music\\Menu.OGG"));
    EXPECT_EQ(player_->GetSongInfo(1)->musicHandle, handle);
    EXPECT_EQ(mixer->stream_voice_count(), before);  // the second song's handle is freed
    player_->UnloadSong(1);
    EXPECT_EQ(player_->GetSongInfo(1), nullptr);
    EXPECT_EQ(mixer->stream_voice_count(), before - 1);
    player_->PlaySong(1, 0, false);  // ignored
    EXPECT_FALSE(player_->IsPlaying(1));
}

TEST_F(BassPlayerTest, OversizedSongFileIsRefused)
{
    std::string big = testaudio::TinyMod();
    // Zero bytes pad a valid module to one byte over the limit, so its size is the reason to
    // refuse it.
    big.resize(platform::kMaxSongFileBytes + 1, '\0');
    Write("music/big.mod", big);
    EXPECT_FALSE(player_->LoadSong(1, "music\\big.mod"));
}

}  // namespace
