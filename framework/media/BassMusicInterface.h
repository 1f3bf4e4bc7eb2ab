#pragma once
// The default music player: streams (".wav", ".ogg", ".mp3") and tracker modules (every other
// extension) through the BASS binding, with volume fades and caps done here in Update.
#include <cstdint>
#include <map>
#include <string>

#include "framework/media/MusicInterface.h"
#include "framework/media/MusicSongState.h"
#include "platform/audio_decoders.h"
#include "platform/window_messages.h"

namespace Lumo {

class BASS_INSTANCE;

struct BassMusicInfo : MusicSongState {
    std::uint32_t musicHandle = 0;   // a module; 0 for a stream
    std::uint32_t streamHandle = 0;  // a stream; 0 for a module
    platform::SharedBytes fileData;  // the stream's file, read in place while it plays

    std::uint32_t Channel() const { return musicHandle != 0 ? musicHandle : streamHandle; }
};

class BassMusicInterface : public MusicInterface {
public:
    // Acquires the shared binding; check IsAvailable() (false without an audio output).
    explicit BassMusicInterface(platform::WindowId window);
    ~BassMusicInterface() override;

    bool IsAvailable() const { return bass_ != nullptr; }

    bool LoadSong(int songId, const std::string& fileName) override;
    void PlaySong(int songId, int offset, bool noLoop) override;
    void StopSong(int songId) override;
    void PauseSong(int songId) override;
    void ResumeSong(int songId) override;
    void StopAllSongs() override;
    void UnloadSong(int songId) override;
    void UnloadAllSongs() override;
    void PauseAllSongs() override;
    void ResumeAllSongs() override;
    void FadeInSong(int songId, int offset, double speed, bool noLoop) override;
    void FadeOutSong(int songId, bool stopWhenFaded, double speed) override;
    void FadeOutAllSongs(bool stopWhenFaded, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    void SetSongVolumeCap(int songId, double cap) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void SetAmplification(int songId, double amplification) override;
    void Update() override;

    const BassMusicInfo* GetSongInfo(int songId) const;
    BASS_INSTANCE* GetBass() const { return bass_; }

private:
    BassMusicInfo* Find(int songId);
    void PassVolume(const BassMusicInfo& info);
    void PlayStream(const BassMusicInfo& info, int offset, bool noLoop);

    BASS_INSTANCE* bass_ = nullptr;
    std::map<int, BassMusicInfo> songs_;
    std::uint32_t moduleLoadFlags_ = 0x204;
};

// Reads a whole song file through the archive file functions; null when it cannot be opened,
// is empty, or is larger than platform::kMaxSongFileBytes.
platform::SharedBytes ReadSongFile(const std::string& path);

}  // namespace Lumo
