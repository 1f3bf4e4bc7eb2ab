#pragma once
// Plain access to the application's music interface: songs are loaded under ids this module
// hands out (0, 1, 2, ... one per successful load, never reused) and then played, faded,
// paused and sized through those ids.
#include <string>

namespace tovek::tandry {

// The id of no song.
constexpr int invalid_song_handle() { return -1; }

// Loads the file under the next song id and returns that id; invalid_song_handle() when there
// is no application or music interface, or the load fails (no id is used up then).
int load_song(const std::string& file);

// The functions below act on the application's music interface; they do nothing when there
// is none.
void unload_song(int id);
void play_song(int id, int offset, bool no_loop);
void stop_song(int id);
void pause_all_songs();
void resume_all_songs();
bool is_song_playing(int id);
void fade_in_song(int id, int offset, double speed, bool no_loop);
void fade_out_song(int id, bool stop_when_faded, double speed);
void set_song_volume_percent(int id, int percent);
void set_song_volume_cap_percent(int id, int percent);

}  // namespace tovek::tandry
