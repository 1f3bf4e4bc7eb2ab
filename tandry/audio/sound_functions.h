#pragma once
// Sound effects by file name. Sounds load into the application's sound manager under its ids;
// every sound started through play_sound is kept under a small handle of this module (1, 2,
// 3, ...; 0 is never given) so that it can be stopped or its volume changed later. A sound
// that played once is released by the next play_sound after it ended.
//
// File names keep the program's backslash form: "/" is turned into "\" before a name reaches
// the sound manager, so both spellings load the same sound.
#include <string>

namespace Lumo {
class SoundManager;
}

namespace tovek::tandry {

constexpr int invalid_sound_id = -1;
constexpr int invalid_sound_handle = 0;

// The sound manager's id of the named sound (loaded now or earlier); invalid_sound_id when
// it cannot be loaded. A missing sound is logged once per name and plays nothing, and a
// silent WAV file is written for it in the writable copy of its path (writable_copy.h; none
// without a writable root), which later loads of the name read while the sound itself is
// not found.
int load_sound(const std::string& file_name);
// Starts the sound and returns its handle; invalid_sound_handle for an invalid id, when no
// channel is free, or without a sound manager.
int play_sound(int sound_id, bool loop);
int play_sound(const std::string& file_name, bool loop);
// Plays one of the numbered variants "<name>_0<ext>", "<name>_1<ext>", ... found on disk
// (the archives are not looked at), chosen with the game's random generator; the name itself
// when there is no variant.
int play_random_sound(const std::string& file_name, bool loop);

// False for a handle not in use; otherwise the sound is stopped, released and its handle
// forgotten.
bool stop_sound(int handle);
bool is_sound_playing(int handle);
// 0 for a handle not in use.
double playing_volume(int handle);
int playing_volume_percent(int handle);
void set_playing_volume(int handle, double volume);
void set_playing_volume_percent(int handle, int percent);
// Releases every kept sound that no longer plays.
void release_non_playing();
// Frees the loaded sound in the sound manager.
void release_sound(int sound_id);

// Writes a 50-byte silent WAV file (16-bit mono PCM, 22050 Hz, two zero samples), creating
// the missing folders. An existing file is never touched. True when the file was written.
bool create_empty_wav(const std::string& path);

// The application's effects and music volumes in percent (truncated); setting them takes
// percent / 100.
int sound_volume();
void set_sound_volume(int percent);
int music_volume();
void set_music_volume(int percent);

// The application's sound manager, or null.
Lumo::SoundManager* sound_manager();

// The folder, "\" and the file name without its extension; just the name without a folder.
std::string sound_base_path(const std::string& path);
// Turns every "/" of the path into "\".
void to_backslashes(std::string& path);

}  // namespace tovek::tandry
