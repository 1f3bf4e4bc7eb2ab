/*
 * Plays the songs of a play list one after another, fading each in and the one before it out. A
 * play list is read into memory and cut into song names, from which play_next() picks by mode. The
 * player holds one current song, and songs on their way out wait in a separate list. update() must
 * be called repeatedly: it unloads the songs that have faded out and moves on when the current one
 * ends.
 */
#include "tandry/audio/music_player.h"

#include <algorithm>
#include <array>

#include "foundation/game_random.h"
#include "foundation/log.h"
#include "framework/base/PerfProfiler.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/SoundManager.h"
#include "tandry/audio/song_functions.h"
#include "tandry/audio/sound_functions.h"

namespace tovek::tandry {

struct MusicPlayer::State {
    bool playing = false;
    bool paused = false;
    int mode = in_order;
    std::vector<std::string> songs;
    int current_song = invalid_song_handle();
    // Place of the last picked song in songs; -1 makes the next in-order pick the first song.
    int current_index = -1;
    // Handles given up as current but still loaded; update() unloads them once they are silent.
    std::vector<int> fading_songs;
    double fade_in_speed = 0.002;
    double fade_out_speed = 0.002;
    std::string playlist_file;
};

// Blank lines stay as empty entries, and a final line feed adds none: "a\n\nb\n" gives "a", "" and
// "b". A line over the limit is split into several entries.
std::vector<std::string> parse_playlist_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // One read of a line: up to its line feed, at most max_playlist_line characters.
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        end = std::min(end, start + MusicPlayer::max_playlist_line);
        std::string line = text.substr(start, end - start);
        if (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(std::move(line));
        start = end;
    }
    return lines;
}

MusicPlayer::MusicPlayer() : state_(std::make_unique<State>()) {}
MusicPlayer::~MusicPlayer() = default;

bool MusicPlayer::load_playlist(const std::string& file_name) {
    const Lumo::PakFilePtr file = Lumo::PakFOpen(file_name, "r");
    if (file == nullptr) return false;
    std::string text;
    // One character more than the longest piece, for the terminating null that the append below
    // relies on.
    std::array<char, max_playlist_line + 1> buffer{};
    while (Lumo::PakFGetS(buffer.data(), static_cast<int>(buffer.size()), file.get()) != nullptr) {
        text += buffer.data();
        // Checked after every piece, so an oversized file is given up early. The earlier list and
        // its name stay, as they are replaced only after a full read.
        if (text.size() > max_playlist_bytes) {
            warning_log.default_stream() << "Music: play list '" << file_name << "' is longer than "
                                         << max_playlist_bytes << " bytes and is not read" << std::endl;
            return false;
        }
    }
    state_->playlist_file = file_name;
    state_->songs = parse_playlist_lines(text);
    return true;
}

void MusicPlayer::play() {
    state_->playing = true;
    play_next();
}

void MusicPlayer::stop() {
    Lumo::PerfScope scope("MusicPlayer::stop()");
    // Cleared before the fade, and update() does nothing while it is false, so no next song is
    // started.
    state_->playing = false;
    fade_out_current();
    state_->current_index = -1;
}

void MusicPlayer::pause() {
    // playing stays true, so update() takes up its work again after resume().
    state_->paused = true;
    pause_all_songs();
}

void MusicPlayer::resume() {
    state_->paused = false;
    resume_all_songs();
}

void MusicPlayer::fade_out_current() {
    if (state_->current_song == invalid_song_handle()) return;
    fade_out_song(state_->current_song, true, state_->fade_out_speed);
    // The song must stay loaded while it fades, so its handle moves to this list. Clearing
    // current_song then makes a second call do nothing.
    state_->fading_songs.push_back(state_->current_song);
    state_->current_song = invalid_song_handle();
}

void MusicPlayer::play_next() {
    Lumo::SoundManager* manager = sound_manager();
    if (manager == nullptr || !manager->IsReady()) return;
    // Comes before the list and mode are looked at, so an empty list or an unknown mode still
    // fades the current song out.
    fade_out_current();
    State& s = *state_;
    const int count = static_cast<int>(s.songs.size());
    if (count == 0) return;

    int index = 0;
    // With three songs, index 1 leads to 2, and 2 wraps to 0 because 2 + 1 reaches the count. The
    // same test covers a newly loaded, shorter list.
    if (s.mode == in_order)
        index = (s.current_index == -1 || s.current_index + 1 >= count) ? 0 : s.current_index + 1;
    else if (s.mode == at_random)
        index = game_random().next() % count;
    else
        return;

    // A song that does not load leaves no current song: the music stops there until the
    // player is started again or moves on.
    s.current_index = index;
    const std::string& file = s.songs[static_cast<std::size_t>(index)];
    s.current_song = load_song(file);
    if (s.current_song == invalid_song_handle()) {
        warning_log.default_stream() << "Music: song '" << file << "' of play list '" << s.playlist_file
                                     << "' could not be loaded; the music stops" << std::endl;
        return;
    }
    fade_in_song(s.current_song, 0, s.fade_in_speed, true);
}

void MusicPlayer::update() {
    State& s = *state_;
    // Without the pause test, a paused song that reports it is not playing would be taken for a
    // finished one.
    if (!s.playing || s.current_song == invalid_song_handle() || s.paused) return;
    for (auto it = s.fading_songs.begin(); it != s.fading_songs.end();) {
        if (is_song_playing(*it)) {
            ++it;
            continue;
        }
        unload_song(*it);
        it = s.fading_songs.erase(it);
    }
    // An ended song passes through fade_out_current() into fading_songs, so a later update()
    // unloads it.
    if (!is_song_playing(s.current_song)) play_next();
}

bool MusicPlayer::is_playing() const { return state_->playing; }
bool MusicPlayer::is_paused() const { return state_->paused; }
int MusicPlayer::mode() const { return state_->mode; }
void MusicPlayer::set_mode(int mode) { state_->mode = mode; }
const std::string& MusicPlayer::playlist_file() const { return state_->playlist_file; }
void MusicPlayer::set_fade_in_speed(double speed) { state_->fade_in_speed = speed; }
void MusicPlayer::set_fade_out_speed(double speed) { state_->fade_out_speed = speed; }
const std::vector<std::string>& MusicPlayer::songs() const { return state_->songs; }
int MusicPlayer::current_song() const { return state_->current_song; }
int MusicPlayer::current_index() const { return state_->current_index; }

}  // namespace tovek::tandry
