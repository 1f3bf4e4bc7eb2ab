#pragma once
// The music player as the application sees it. This base class is the silent player: every
// operation does nothing (LoadSong and IsPlaying answer false), so a program started without
// sound runs the same code. Real players derive from it.
//
// Songs are addressed by ids the caller chooses. Volumes are linear, 0 to 1. A fade changes
// a song's volume by its speed once per Update (100 updates a second).
#include <string>

namespace Lumo {

class MusicInterface {
public:
    MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;
    virtual ~MusicInterface() = default;

    virtual bool LoadSong(int songId, const std::string& fileName);
    // offset: an order of a module, a byte position of a stream, -1 for none.
    virtual void PlaySong(int songId, int offset, bool noLoop);
    virtual void StopSong(int songId);
    virtual void PauseSong(int songId);
    virtual void ResumeSong(int songId);
    virtual void StopAllSongs();
    virtual void UnloadSong(int songId);
    virtual void UnloadAllSongs();
    virtual void PauseAllSongs();
    virtual void ResumeAllSongs();
    virtual void FadeInSong(int songId, int offset, double speed, bool noLoop);
    virtual void FadeOutSong(int songId, bool stopWhenFaded, double speed);
    virtual void FadeOutAllSongs(bool stopWhenFaded, double speed);
    virtual void SetSongVolume(int songId, double volume);
    virtual void SetSongVolumeCap(int songId, double cap);
    virtual bool IsPlaying(int songId);
    // Master volume of the music, 0 to 1.
    virtual void SetVolume(double volume);
    virtual void SetAmplification(int songId, double amplification);
    // Advances fades; called once per fixed update.
    virtual void Update();
};

}  // namespace Lumo
