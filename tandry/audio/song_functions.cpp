/*
 * Forwards song calls to the application's music interface, which is looked up again on each call,
 * so a call made without an application or interface has no effect. load_song hands out the ids
 * that the other functions take, and the counter behind them is the one piece of state kept for
 * this.
 */
#include "tandry/audio/song_functions.h"

#include <atomic>

#include "framework/app/LumoAppBase.h"
#include "framework/media/MusicInterface.h"
#include "tandry/base/library_state.h"

namespace tovek::tandry {
namespace {

struct SongIds {
    std::atomic<int> next{0};
};

// The counter belongs to the library state in use, so numbering follows that state.
std::atomic<int>& next_song_id() { return LibraryState::in_use().part<SongIds>().next; }

Lumo::MusicInterface* music() {
    return Lumo::gApplication != nullptr ? Lumo::gApplication->musicInterface.get() : nullptr;
}

}  // namespace

int load_song(const std::string& file) {
    Lumo::MusicInterface* player = music();
    if (player == nullptr) return invalid_song_handle();
    const int id = next_song_id().load();
    if (!player->LoadSong(id, file)) return invalid_song_handle();
    // The counter moves on only after a successful load: if loading under id 3 fails, the next
    // call tries 3 again.
    next_song_id().store(id + 1);
    return id;
}

void unload_song(int id) {
    if (Lumo::MusicInterface* player = music()) player->UnloadSong(id);
}

void play_song(int id, int offset, bool no_loop) {
    if (Lumo::MusicInterface* player = music()) player->PlaySong(id, offset, no_loop);
}

void stop_song(int id) {
    if (Lumo::MusicInterface* player = music()) player->StopSong(id);
}

void pause_all_songs() {
    if (Lumo::MusicInterface* player = music()) player->PauseAllSongs();
}

void resume_all_songs() {
    if (Lumo::MusicInterface* player = music()) player->ResumeAllSongs();
}

bool is_song_playing(int id) {
    Lumo::MusicInterface* player = music();
    return player != nullptr && player->IsPlaying(id);
}

void fade_in_song(int id, int offset, double speed, bool no_loop) {
    if (Lumo::MusicInterface* player = music()) player->FadeInSong(id, offset, speed, no_loop);
}

void fade_out_song(int id, bool stop_when_faded, double speed) {
    if (Lumo::MusicInterface* player = music()) player->FadeOutSong(id, stop_when_faded, speed);
}

void set_song_volume_percent(int id, int percent) {
    // Dividing by 100.0 keeps the fraction: 50 becomes 0.5, where integer division would give 0.
    // Nothing is clamped here, so 150 is passed on as 1.5.
    if (Lumo::MusicInterface* player = music()) player->SetSongVolume(id, percent / 100.0);
}

void set_song_volume_cap_percent(int id, int percent) {
    if (Lumo::MusicInterface* player = music()) player->SetSongVolumeCap(id, percent / 100.0);
}

}  // namespace tovek::tandry
