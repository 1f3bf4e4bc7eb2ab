// DSoundManager and DSoundInstance: the volume and pitch laws, ids, channels, volumes, the
// silent manager, and what reaches the headless output.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "framework/media/DSoundInstance.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/PakInterface.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/framework/media/sound_test_support.h"

namespace {

using Lumo::DSoundInstance;
using Lumo::DSoundManager;
using Lumo::SoundInstance;

TEST(SoundLaws, VolumeToDecibels)
{
    struct Case {
        double volume;
        std::int32_t hundredths;
    } cases[] = {
        {1.0, 0},       {0.5, -605},  {0.25, -1138}, {0.1, -1682},      {0.0432, -2000}, {0.043, -10000},
        {0.0, -10000},  {-0.1, -10000}, {-1.0, -10000}, {-HUGE_VAL, -10000},
        // Above 1 nothing is clamped: louder than full, which the voice refuses.
        {1.001, 0},     {2.0, 650},   {4.0, 1325},   {1e300, 699793},
        // A volume that is not a number is silence; an infinite one the loudest value there is.
        {std::nan(""), -10000},       {HUGE_VAL, INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(DSoundManager::VolumeToDecibels(c.volume), c.hundredths) << c.volume;
}

TEST(SoundLaws, PitchShift)
{
    struct Case {
        std::uint32_t base;
        double semitones;
        std::uint32_t hz;
    } cases[] = {{44100, 12, 88200}, {44100, -12, 22049}, {44100, -100, 136}, {44100, -120, 100}, {44100, 24, 100000},
                 {44100, 0, 44100},  {22050, 2, 24750},   {8000, -60, 249}};
    for (const auto& c : cases)
        EXPECT_EQ(DSoundInstance::ShiftedFrequency(c.base, c.semitones), c.hz) << c.base << " " << c.semitones;
}

class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Write("tone.wav", testaudio::Wav16(1, 44100, testaudio::Constant(44100, 10000)));
        Write("short.wav", testaudio::Wav16(1, 44100, testaudio::Constant(100, 10000)));
    }
};

TEST_F(SoundManagerTest, IdsCountDownAndNamesAreRemembered)
{
    auto manager = MakeManager();
    EXPECT_TRUE(manager->IsReady());
    EXPECT_EQ(manager->FindFreeSoundId(), 0);
    EXPECT_EQ(manager->LoadSoundByName("tone"), 255);
    EXPECT_EQ(manager->LoadSoundByName("short"), 254);
    EXPECT_EQ(manager->LoadSoundByName("tone"), 255);
    EXPECT_EQ(manager->CountSounds(), 2);
    // A failed load keeps its name: asking again gives the same, empty id.
    EXPECT_EQ(manager->LoadSoundByName("missing"), -1);
    EXPECT_EQ(manager->GetSourceName(253), "missing");
    EXPECT_EQ(manager->CreateSoundInstance(253), nullptr);
    manager->FreeSound(255);
    EXPECT_EQ(manager->GetSourceName(255), "");
    EXPECT_EQ(manager->LoadSoundByName("tone"), 255);
    // FreeAllSounds keeps the names.
    manager->FreeAllSounds();
    EXPECT_EQ(manager->CountSounds(), 0);
    EXPECT_EQ(manager->LoadSoundByName("tone"), 255);
    EXPECT_FALSE(manager->HasBuffer(255));
    // Ids outside 0..255 are refused everywhere.
    for (int id : {-1, -1000, 256}) {
        EXPECT_FALSE(manager->SetSoundVolumeFactor(id, 0.5)) << id;
        EXPECT_FALSE(manager->SetSoundPanOffset(id, 100)) << id;
        EXPECT_EQ(manager->CreateSoundInstance(id), nullptr) << id;
        manager->FreeSound(id);
    }
    EXPECT_FALSE(manager->LoadSoundFile(256, "tone"));
}

TEST_F(SoundManagerTest, AllIdsTaken)
{
    auto manager = MakeManager();
    for (std::uint32_t id = 0; id < 256; ++id) ASSERT_TRUE(manager->LoadSoundFile(id, "short"));
    EXPECT_EQ(manager->FindFreeSoundId(), -1);
    EXPECT_EQ(manager->CountSounds(), 256);
    EXPECT_EQ(manager->LoadSoundByName("tone"), -1);
}

TEST_F(SoundManagerTest, ThirtyTwoChannelsAndTheirReuse)
{
    auto manager = MakeManager();
    const int id = manager->LoadSoundByName("short");
    std::vector<SoundInstance*> playing;
    for (int i = 0; i < 32; ++i) {
        SoundInstance* instance = manager->CreateSoundInstance(id);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->Play(true, false));
        playing.push_back(instance);
    }
    EXPECT_EQ(manager->CreateSoundInstance(id), nullptr);  // no sound is stolen
    playing[7]->Free();
    EXPECT_NE(manager->CreateSoundInstance(id), nullptr);  // reused at once, no sweep needed
    EXPECT_EQ(manager->CreateSoundInstance(id), nullptr);
    // A sound played with automatic release frees its channel once it has finished.
    manager->FreeAllInstances();
    SoundInstance* once = manager->CreateSoundInstance(id);
    once->Play(false, true);
    for (int i = 1; i < 32; ++i) manager->CreateSoundInstance(id)->Play(true, false);
    EXPECT_EQ(manager->CreateSoundInstance(id), nullptr);
    Capture(200);  // the 100-frame sound ends
    EXPECT_NE(manager->CreateSoundInstance(id), nullptr);
}

TEST_F(SoundManagerTest, SweepAcrossTheTickWrap)
{
    platform::ManualClock nearWrap((0xFFFFFFFFull - 500) * 1000);
    platform::ScopedClock scoped(nearWrap);
    auto manager = MakeManager();
    const int id = manager->LoadSoundByName("short");
    for (int i = 0; i < 3; ++i) manager->CreateSoundInstance(id)->Play(false, true);  // swept now
    Capture(200);  // all three finish
    nearWrap.advance_ms(900);
    manager->CreateSoundInstance(id);  // under a second: no sweep, channel 0 reused
    EXPECT_NE(manager->GetChannel(2), nullptr);
    nearWrap.advance_ms(200);  // 1100 ms since the last sweep, across the counter's wrap
    manager->CreateSoundInstance(id);  // the sweep deletes channels 1 and 2; channel 1 is taken
    EXPECT_NE(manager->GetChannel(1), nullptr);
    EXPECT_EQ(manager->GetChannel(2), nullptr);
}

TEST_F(SoundManagerTest, StopAllSoundsKeepsAutomaticRelease)
{
    auto manager = MakeManager();
    const int id = manager->LoadSoundByName("tone");
    auto* automatic = static_cast<DSoundInstance*>(manager->CreateSoundInstance(id));
    auto* owned = static_cast<DSoundInstance*>(manager->CreateSoundInstance(id));
    automatic->Play(false, true);
    owned->Play(true, false);
    manager->StopAllSounds();
    EXPECT_FALSE(automatic->IsPlaying());
    EXPECT_FALSE(owned->IsPlaying());
    EXPECT_TRUE(automatic->GetAutoRelease());
    EXPECT_TRUE(automatic->IsFreed());
    EXPECT_FALSE(owned->IsFreed());
    // An owner's own Stop clears the mark: the sound stays until its owner frees it.
    owned->Play(false, true);
    owned->Stop();
    EXPECT_FALSE(owned->IsFreed());
}

TEST_F(SoundManagerTest, InstanceVolumesPanAndPitchReachTheVoice)
{
    auto manager = MakeManager();
    const int id = manager->LoadSoundByName("tone");
    manager->SetSoundVolumeFactor(id, 0.5);
    manager->SetSoundPanOffset(id, 8000);
    auto* instance = static_cast<DSoundInstance*>(manager->CreateSoundInstance(id));
    EXPECT_EQ(instance->GetVoice()->volume(), -605);
    EXPECT_EQ(instance->GetVoice()->pan(), 8000);
    instance->SetVolume(0.5);
    EXPECT_EQ(instance->GetVoice()->volume(), -1138);
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.5);
    instance->SetVolumeFactor(0.3);
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.5);
    manager->SetVolume(0.0);
    EXPECT_EQ(instance->GetVoice()->volume(), -10000);  // effects volume reaches playing sounds
    manager->SetVolume(1.0);
    instance->SetPan(5000);  // 8000 + 5000: beyond full right, refused by the voice
    EXPECT_EQ(instance->GetVoice()->pan(), 8000);
    instance->SetPan(-20000);  // -12000: beyond full left
    EXPECT_EQ(instance->GetVoice()->pan(), 8000);
    instance->SetPan(-15000);  // -7000
    EXPECT_EQ(instance->GetVoice()->pan(), -7000);
    instance->SetPanOffset(INT32_MAX);  // a sum beyond 32 bits
    EXPECT_EQ(instance->GetVoice()->pan(), -7000);
    instance->SetPanOffset(8000);
    instance->ShiftPitch(2);
    instance->ShiftPitch(2);  // relative to the base, never cumulative
    EXPECT_EQ(instance->GetVoice()->frequency(), DSoundInstance::ShiftedFrequency(44100, 2));
    // Changes to the id affect only later instances.
    manager->SetSoundVolumeFactor(id, 1.0);
    EXPECT_EQ(instance->GetVoice()->volume(), DSoundManager::VolumeToDecibels(0.3 * 0.5));
}

// A volume above full gives a positive level, which the voice refuses: the instance keeps the
// level it had, however it got there (its own volume, the id's factor, the effects volume).
TEST_F(SoundManagerTest, AVolumeAboveFullLeavesTheLevelAsItWas)
{
    auto manager = MakeManager();
    const int id = manager->LoadSoundByName("tone");
    auto* instance = static_cast<DSoundInstance*>(manager->CreateSoundInstance(id));
    instance->SetVolume(0.5);
    ASSERT_EQ(instance->GetVoice()->volume(), -605);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::int32_t level;
    } cases[] = {
        {"own volume 2", [&] { instance->SetVolume(2.0); }, -605},
        {"own volume 1", [&] { instance->SetVolume(1.0); }, 0},
        {"factor 4", [&] { instance->SetVolumeFactor(4.0); }, 0},
        {"own volume 1/16 under factor 4", [&] { instance->SetVolume(0.0625); }, -1138},
        {"effects volume 5", [&] { manager->SetVolume(5.0); }, -1138},
        {"effects volume 0.4", [&] { manager->SetVolume(0.4); }, -1682},
        {"factor 1", [&] { instance->SetVolumeFactor(1.0); }, -10000},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(instance->GetVoice()->volume(), c.level) << c.what;
    }
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.0625) << "the instance's own volume is kept as set";
}

TEST_F(SoundManagerTest, CapturedToneAtVolumePanAndPitch)
{
    auto manager = MakeManager();
    Write("ramp.wav", testaudio::Wav16(1, 22050, {0, 2000, 4000, 6000, 8000, 10000, 12000, 14000}));
    const int tone = manager->LoadSoundByName("tone");
    SoundInstance* instance = manager->CreateSoundInstance(tone);
    instance->SetVolume(0.5);   // -605 hundredths: gain 0.4989...
    instance->SetPan(-605);     // right side lowered once more
    ASSERT_TRUE(instance->Play(false, false));
    auto out = Capture(4);
    const std::int64_t gain = platform::decibels_to_q16(-605);
    EXPECT_EQ(out[0], (10000 * gain) >> 16);
    EXPECT_EQ(out[1], (10000 * ((gain * gain) >> 16)) >> 16);
    instance->Stop();
    // Pitch: the 22050 Hz ramp shifted an octave up plays at 44100 Hz, one source frame per output frame.
    SoundInstance* ramp = manager->CreateSoundInstance(manager->LoadSoundByName("ramp"));
    ramp->ShiftPitch(12);
    ramp->Play(false, true);
    out = Capture(9);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], 2000 * i) << i;
    EXPECT_EQ(out[16], 0);
    // Master gain.
    manager->SetMasterVolume(0.5);
    EXPECT_DOUBLE_EQ(manager->GetMasterVolume(), 0.5);
    instance->SetVolume(1.0);
    instance->SetPan(0);
    instance->Play(true, false);
    out = Capture(2);
    EXPECT_EQ(out[0], 5000);
}

// A sound that lies only inside the archive is found there and heard.
TEST_F(SoundManagerTest, ASoundOnlyInsideTheArchiveIsHeard)
{
    Write("main.pak", media_test::BuiltArchive({{"data/sounds/chime.wav",
                                                  testaudio::Wav16(1, 22050, {9000, -9000, 9000, -9000, 9000, -9000})}}));
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    ASSERT_FALSE(platform::exists("data/sounds/chime.wav"));
    auto manager = MakeManager();
    const int chime = manager->LoadSoundByName("data/sounds/chime");
    ASSERT_GE(chime, 0);
    SoundInstance* instance = manager->CreateSoundInstance(chime);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->Play(false, false));
    const auto out = Capture(12);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](std::int16_t sample) { return std::abs(sample) > 1000; }))
        << "the mixed output is silent";
}

TEST_F(SoundManagerTest, AFreedSoundPlaysOnInItsInstances)
{
    auto manager = MakeManager();
    const int id = manager->LoadSoundByName("tone");
    SoundInstance* instance = manager->CreateSoundInstance(id);
    instance->Play(true, false);
    manager->FreeSound(id);
    manager->FreeAllSounds();
    EXPECT_FALSE(manager->HasBuffer(id));
    const auto out = Capture(100);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[199], 10000);
    EXPECT_TRUE(instance->IsPlaying());
}

TEST_F(SoundManagerTest, SilentManagerAcceptsEverything)
{
    DSoundManager manager(platform::WindowId{0}, false);
    EXPECT_FALSE(manager.IsReady());
    EXPECT_TRUE(manager.LoadSoundFile(3, "missing"));
    EXPECT_EQ(manager.GetSourceName(3), "");
    EXPECT_EQ(manager.FindFreeSoundId(), 0);
    SoundInstance* instance = manager.CreateSoundInstance(3);
    ASSERT_NE(instance, nullptr);
    instance->SetVolume(0.7);
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.7);
    EXPECT_FALSE(instance->IsFreed());  // never played
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsFreed());
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 0.0);
}

TEST_F(SoundManagerTest, NoAudioDeviceMakesTheManagerSilent)
{
    platform::headless::set_audio_device_available(false);
    DSoundManager manager(platform::WindowId{1}, false);
    platform::headless::set_audio_device_available(true);
    EXPECT_FALSE(manager.IsReady());
}

}  // namespace
