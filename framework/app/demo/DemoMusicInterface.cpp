/*
 * Forwards calls to a real player while keeping its own account of which songs play and which are
 * paused. IsPlaying answers from that account alone, so the program's view changes only through
 * its own calls and through the songs ended as an update begins. A song is in at most one of the
 * two sets, and a song in neither counts as stopped.
 */
#include "framework/app/demo/DemoMusicInterface.h"

#include <utility>

namespace Lumo {

// Takes over the player, which must not be null: the calls use it without a test.
DemoMusicInterface::DemoMusicInterface(std::unique_ptr<MusicInterface> player) : player_(std::move(player)) {}

bool DemoMusicInterface::LoadSong(int songId, const std::string& fileName)
{
    return player_->LoadSong(songId, fileName);
}

void DemoMusicInterface::PlaySong(int songId, int offset, bool noLoop)
{
    player_->PlaySong(songId, offset, noLoop);
    playing_.insert(songId);
    // A song started afresh is no longer paused; leaving it in paused_ would put it in both sets.
    paused_.erase(songId);
}

void DemoMusicInterface::StopSong(int songId)
{
    player_->StopSong(songId);
    playing_.erase(songId);
    paused_.erase(songId);
}

void DemoMusicInterface::PauseSong(int songId)
{
    player_->PauseSong(songId);
    // Only a song counted as playing becomes paused. Pausing a stopped one records nothing, so a
    // later resume doesn't make it count as playing.
    if (playing_.erase(songId) != 0)
        paused_.insert(songId);
}

void DemoMusicInterface::ResumeSong(int songId)
{
    player_->ResumeSong(songId);
    if (paused_.erase(songId) != 0)
        playing_.insert(songId);
}

void DemoMusicInterface::StopAllSongs()
{
    player_->StopAllSongs();
    playing_.clear();
    paused_.clear();
}

void DemoMusicInterface::UnloadSong(int songId)
{
    player_->UnloadSong(songId);
    playing_.erase(songId);
    paused_.erase(songId);
}

void DemoMusicInterface::UnloadAllSongs()
{
    player_->UnloadAllSongs();
    playing_.clear();
    paused_.clear();
}

void DemoMusicInterface::PauseAllSongs()
{
    player_->PauseAllSongs();
    // Songs paused one by one before stay in paused_ and are joined by the rest, so ResumeAllSongs
    // brings back both kinds.
    paused_.insert(playing_.begin(), playing_.end());
    playing_.clear();
}

void DemoMusicInterface::ResumeAllSongs()
{
    player_->ResumeAllSongs();
    playing_.insert(paused_.begin(), paused_.end());
    paused_.clear();
}

void DemoMusicInterface::FadeInSong(int songId, int offset, double speed, bool noLoop)
{
    player_->FadeInSong(songId, offset, speed, noLoop);
    playing_.insert(songId);
    paused_.erase(songId);
}

void DemoMusicInterface::FadeOutSong(int songId, bool stopWhenFaded, double speed)
{
    // The sets stay as they are: even with stopWhenFaded the song counts as playing until it is
    // stopped, paused or unloaded, or reported as ended when an update begins.
    player_->FadeOutSong(songId, stopWhenFaded, speed);
}

void DemoMusicInterface::FadeOutAllSongs(bool stopWhenFaded, double speed)
{
    player_->FadeOutAllSongs(stopWhenFaded, speed);
}

void DemoMusicInterface::SetSongVolume(int songId, double volume) { player_->SetSongVolume(songId, volume); }

void DemoMusicInterface::SetSongVolumeCap(int songId, double cap) { player_->SetSongVolumeCap(songId, cap); }

bool DemoMusicInterface::IsPlaying(int songId) { return playing_.count(songId) != 0; }

void DemoMusicInterface::SetVolume(double volume) { player_->SetVolume(volume); }

void DemoMusicInterface::SetAmplification(int songId, double amplification)
{
    player_->SetAmplification(songId, amplification);
}

void DemoMusicInterface::Update() { player_->Update(); }

std::vector<int> DemoMusicInterface::TakeEndedSongs()
{
    std::vector<int> ended;
    // The ended songs are gathered first and erased afterwards, because erasing from playing_
    // inside this loop would invalidate its iterator.
    for (const int song : playing_)
        if (!player_->IsPlaying(song))
            ended.push_back(song);
    EndSongs(ended);
    return ended;
}

void DemoMusicInterface::EndSongs(const std::vector<int>& songIds)
{
    // An id that isn't counted as playing is passed over without effect, and paused songs are not
    // touched.
    for (const int song : songIds)
        playing_.erase(song);
}

}  // namespace Lumo
