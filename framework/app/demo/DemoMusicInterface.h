#pragma once
// The music player as the program sees it while a demo is recorded or played back. Whether a
// song still plays is the one answer of a player that comes from outside: the sound device
// plays a song to its end in its own time. Here a song plays from the call that starts it
// (or resumes it) to the call that stops, pauses or unloads it, or until an update begins at
// which it has ended by itself: a recording asks the real player then and logs the songs that
// ended (TakeEndedSongs), playback ends the logged ones (EndSongs). Every call goes on to the
// real player, which the program hears.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/media/MusicInterface.h"

namespace Lumo {

class DemoMusicInterface final : public MusicInterface {
public:
    explicit DemoMusicInterface(std::unique_ptr<MusicInterface> player);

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

    // Recording, as an update begins: the songs counted as playing that the real player no
    // longer plays, in id order; they count as ended from now on.
    std::vector<int> TakeEndedSongs();
    // Playback: the logged songs count as ended from now on.
    void EndSongs(const std::vector<int>& songIds);

private:
    std::unique_ptr<MusicInterface> player_;
    std::set<int> playing_;
    std::set<int> paused_;
};

}  // namespace Lumo
