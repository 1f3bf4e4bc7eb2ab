#pragma once
// The music player of the FMOD option: tracker modules through LoadSong, and Ogg Vorbis music
// as whole decoded samples (LoadSample, or LoadJoinedSample for an intro followed by a
// repeating part). A decoded Ogg file is kept as a plain WAV file in the folder "cached" of the
// application-data folder, under the song's relative path, and read from there afterwards.
#include <cstdint>
#include <map>
#include <string>

#include "framework/media/MusicInterface.h"
#include "framework/media/MusicSongState.h"
#include "platform/window_messages.h"

namespace Lumo {

class FMOD_INSTANCE;
struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;

struct FModMusicInfo : MusicSongState {
    FSOUND_SAMPLE* sample = nullptr;
    FMUSIC_MODULE* module = nullptr;
    bool loop = false;
};

class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(platform::WindowId window);
    ~FModMusicInterface() override;

    bool IsAvailable() const { return fmod_ != nullptr; }

    bool LoadSong(int songId, const std::string& fileName) override;
    void PlaySong(int songId, int offset, bool noLoop) override;
    void StopSong(int songId) override;
    void PauseSong(int songId) override;
    void ResumeSong(int songId) override;
    void StopAllSongs() override;
    void FadeInSong(int songId, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAllSongs(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;

    // Paths without extension; the Ogg file is path + ".ogg".
    bool LoadJoinedSample(int songId, const std::string& introPath, const std::string& loopPath, bool loop);
    bool LoadSample(int songId, const std::string& path, bool loop);
    FSOUND_SAMPLE* LoadOggSample(const std::string& path);
    // The cache file of a path, or empty for absolute paths and paths with ".." components.
    static std::string SampleCachePath(const std::string& path);

    const FModMusicInfo* GetSongInfo(int songId) const;
    FMOD_INSTANCE* GetFmod() const { return fmod_; }

private:
    FModMusicInfo* Find(int songId);
    void PassVolume(int songId, const FModMusicInfo& info);
    void StopInfo(int songId, FModMusicInfo& info);
    void FreeSong(FModMusicInfo& info);

    FMOD_INSTANCE* fmod_ = nullptr;
    std::map<int, FModMusicInfo> songs_;
    double masterVolume_ = 1.0;
    int moduleVolumeScale_ = 100;
    int sampleVolumeScale_ = 100;
};

}  // namespace Lumo
