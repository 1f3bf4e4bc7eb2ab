/*
 * Lets a test run the sound and song functions with nothing audible and then inspect what they
 * asked for. SoundFixture builds the application, hands it a FakeSoundManager and a FakeMusic, and
 * keeps raw pointers to both for the test to set up and read. Loading by name gives an id, the id
 * gives an instance, and the instance remembers how it was played; songs leave a log of calls plus
 * a small playing state. RecordedSounds swaps the sound manager of an application that already
 * exists. Both release kept sounds before their fake manager is destroyed.
 */
#pragma once
// Recording stand-ins for the application's sound manager and music interface, and a fixture
// that runs a bare application (headless) holding them, so the sound and song functions reach
// them through the global application.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "framework/app/LumoAppBase.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"
#include "platform/video.h"
#include "tandry/audio/sound_functions.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace tandry_test {

// The public fields are record and input at once: IsPlaying, IsFreed and GetVolume answer from
// them, so a test can end a sound by setting playing to false. A sound does not end by itself,
// even when played without looping.
class FakeSoundInstance : public Lumo::SoundInstance {
public:
    // Only marks the instance: playing is untouched and the object stays owned by its
    // FakeSoundManager, so a test can still read it after the call.
    void Free() override { freed = true; }
    void SetVolumeFactor(double) override {}
    void SetPanOffset(int) override {}
    void ShiftPitch(double) override {}
    void SetVolume(double value) override { volume = value; }
    void SetPan(int) override {}
    bool Play(bool looping, bool autoRelease) override {
        playing = true;
        playedLooping = looping;
        playedAutoRelease = autoRelease;
        return true;
    }
    void Stop() override {
        playing = false;
        stopped = true;
    }
    bool IsPlaying() override { return playing; }
    bool IsFreed() override { return freed; }
    double GetVolume() override { return volume; }

    int soundId = -1;
    bool playing = false;
    bool stopped = false;
    bool freed = false;
    bool playedLooping = false;
    // Starts as true so that a Play call with autoRelease false leaves a visible change.
    bool playedAutoRelease = true;
    double volume = 1.0;
};

class FakeSoundManager : public Lumo::SoundManager {
public:
    bool IsReady() override { return ready; }
    // How often a sound was asked for by its file name ("data\\sounds\\tick"): every play
    // loads its sound by name first.
    int played(const std::string& name) const {
        int count = 0;
        for (const std::string& loaded : loadedNames) count += loaded == name ? 1 : 0;
        return count;
    }
    int LoadSoundByName(const std::string& name) override {
        // Recorded before the lookup, so a name absent from known is counted by played() too,
        // although the caller gets -1.
        loadedNames.push_back(name);
        auto found = known.find(name);
        return found != known.end() ? found->second : -1;
    }
    bool LoadSoundFile(std::uint32_t, const std::string&) override { return false; }
    void FreeSound(int soundId) override { freedSounds.push_back(soundId); }
    void SetVolume(double) override {}
    bool SetSoundVolumeFactor(int, double) override { return true; }
    bool SetSoundPanOffset(int, int) override { return true; }
    Lumo::SoundInstance* CreateSoundInstance(int soundId) override {
        // With channelsFree false the request fails and nothing is added to instances.
        if (!channelsFree) return nullptr;
        instances.push_back(std::make_unique<FakeSoundInstance>());
        instances.back()->soundId = soundId;
        // The manager keeps ownership. The vector holds pointers, so its growth does not move the
        // instances and earlier results stay valid until the manager goes.
        return instances.back().get();
    }
    void FreeAllSounds() override {}
    void FreeAllInstances() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void SetOwnerWindow(platform::WindowId, bool) override {}
    void StopAllSounds() override {}
    int FindFreeSoundId() override { return 0; }
    int CountSounds() override { return 0; }

    bool ready = true;
    bool channelsFree = true;
    std::map<std::string, int> known;
    std::vector<std::string> loadedNames;
    std::vector<int> freedSounds;
    std::vector<std::unique_ptr<FakeSoundInstance>> instances;
};

// Songs load unless their file is listed as missing. A song plays from its fade in until the
// test ends it; a fade out with "stop when faded" ends it after fadeUpdates calls of Update.
class FakeMusic : public Lumo::MusicInterface {
public:
    // The meaning of value depends on what: the speed for fades, the offset for play, the volume
    // or cap for the two volume calls, otherwise 0. Pausing and resuming concern all songs and use
    // -1 as id.
    struct Call {
        std::string what;
        int id;
        double value;
    };

    bool LoadSong(int songId, const std::string& fileName) override {
        // Noted before the check for missing files, so loadAttempts also lists failures, while
        // files holds just the songs that loaded, under their ids.
        loadAttempts.push_back(fileName);
        if (missing.count(fileName) != 0) return false;
        files[songId] = fileName;
        return true;
    }
    void FadeInSong(int songId, int offset, double speed, bool noLoop) override {
        calls.push_back({"fade_in", songId, speed});
        lastOffset = offset;
        lastNoLoop = noLoop;
        playing.insert(songId);
    }
    void FadeOutSong(int songId, bool stopWhenFaded, double speed) override {
        calls.push_back({"fade_out", songId, speed});
        // Only a playing song gets a countdown; without stopWhenFaded the call is logged and
        // IsPlaying keeps its answer. A second fade out starts the countdown again from
        // fadeUpdates.
        if (stopWhenFaded && playing.count(songId) != 0) fading[songId] = fadeUpdates;
    }
    void Update() override {
        // With fadeUpdates at 3 the counter drops to 2, then 1, then 0, so the third call ends the
        // song. erase already returns the next entry, so the loop advances the iterator itself
        // only when an entry stays.
        for (auto it = fading.begin(); it != fading.end();) {
            if (--it->second > 0) {
                ++it;
                continue;
            }
            playing.erase(it->first);
            it = fading.erase(it);
        }
    }
    void UnloadSong(int songId) override { calls.push_back({"unload", songId, 0.0}); }
    void PauseAllSongs() override { calls.push_back({"pause_all", -1, 0.0}); }
    void ResumeAllSongs() override { calls.push_back({"resume_all", -1, 0.0}); }
    // Does not touch playing, which FadeInSong fills, so IsPlaying does not turn true through this
    // call.
    void PlaySong(int songId, int offset, bool noLoop) override {
        calls.push_back({"play", songId, static_cast<double>(offset)});
        lastNoLoop = noLoop;
    }
    void StopSong(int songId) override { calls.push_back({"stop", songId, 0.0}); }
    void SetSongVolume(int songId, double volume) override { calls.push_back({"volume", songId, volume}); }
    void SetSongVolumeCap(int songId, double cap) override { calls.push_back({"volume_cap", songId, cap}); }
    bool IsPlaying(int songId) override { return playing.count(songId) != 0; }

    // Ends the song as if it had played to its end.
    void finish(int songId) { playing.erase(songId); }
    // Gives the song ids of one kind of call in call order, repeats included, so a test can
    // compare a whole sequence at once.
    std::vector<int> ids_of(const std::string& what) const {
        std::vector<int> ids;
        for (const Call& call : calls)
            if (call.what == what) ids.push_back(call.id);
        return ids;
    }

    std::set<std::string> missing;
    std::vector<std::string> loadAttempts;
    std::map<int, std::string> files;
    std::vector<Call> calls;
    std::set<int> playing;
    std::map<int, int> fading;
    int fadeUpdates = 3;
    int lastOffset = -2;
    bool lastNoLoop = false;
};

class BareApp : public Lumo::LumoAppBase {};

// An application's sound manager replaced by a recording one while this lives.
class RecordedSounds {
public:
    // app is held by reference and must outlive this object. Its manager is parked in real_ before
    // the fake takes the empty slot.
    explicit RecordedSounds(Lumo::LumoAppBase& app) : app_(app), real_(std::move(app.soundManager)) {
        auto fake = std::make_unique<FakeSoundManager>();
        fake_ = fake.get();
        app_.soundManager = std::move(fake);
    }
    ~RecordedSounds() {
        // Kept sounds must not outlive the manager that made them.
        for (auto& instance : fake_->instances) instance->playing = false;
        // Has to run while the fake is still installed: the assignment below destroys it together
        // with its instances.
        tovek::tandry::release_non_playing();
        app_.soundManager = std::move(real_);
    }
    RecordedSounds(const RecordedSounds&) = delete;
    RecordedSounds& operator=(const RecordedSounds&) = delete;

    int played(const std::string& name) const { return fake_->played(name); }

private:
    Lumo::LumoAppBase& app_;
    std::unique_ptr<Lumo::SoundManager> real_;
    FakeSoundManager* fake_ = nullptr;
};

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves app_ null. gtest still calls TearDown, which is why that
        // checks the pointer first.
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
        app_ = std::make_unique<BareApp>();
        auto music = std::make_unique<FakeMusic>();
        music_ = music.get();
        app_->musicInterface = std::move(music);
        auto sound = std::make_unique<FakeSoundManager>();
        sound_ = sound.get();
        app_->soundManager = std::move(sound);
    }

    void TearDown() override {
        // Kept sounds must not outlive the manager that made them.
        if (app_ != nullptr) {
            for (auto& instance : sound_->instances) instance->playing = false;
            tovek::tandry::release_non_playing();
        }
        // music_ and sound_ dangle from here on. The application goes before the video is stopped,
        // the reverse of SetUp.
        app_.reset();
        platform::stop_video();
    }

    // Declared first, so it is destroyed after the other members.
    tandry_test::FreshLibraryState fresh_state_;
    std::unique_ptr<BareApp> app_;
    FakeMusic* music_ = nullptr;
    FakeSoundManager* sound_ = nullptr;
};

}  // namespace tandry_test
