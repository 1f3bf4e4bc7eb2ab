#include "tandry/audio/music_player.h"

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
    int current_index = -1;
    std::vector<int> fading_songs;
    double fade_in_speed = 0.002;
    double fade_out_speed = 0.002;
    std::string playlist_file;
    bool reading_held = false;
    bool song_chosen_unread = false;  // current_index chosen while reading was held
};

std::vector<std::string> parse_playlist_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

MusicPlayer::MusicPlayer() : state_(std::make_unique<State>()) {}
MusicPlayer::~MusicPlayer() = default;

bool MusicPlayer::load_playlist(const std::string& file_name) {
    const Lumo::PakFilePtr file = Lumo::PakFOpen(file_name, "r");
    if (file == nullptr) return false;
    std::string text;
    std::array<char, 1024> buffer{};
    while (Lumo::PakFGetS(buffer.data(), static_cast<int>(buffer.size()), file.get()) != nullptr) {
        text += buffer.data();
        if (text.size() > max_playlist_bytes) {
            warning_log.default_stream() << "Music: play list '" << file_name << "' is longer than "
                                         << max_playlist_bytes << " bytes and is not read" << std::endl;
            return false;
        }
    }
    // A song chosen from the old list is read now: like a playing song, it plays on.
    read_chosen_song();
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
    state_->playing = false;
    fade_out_current();
    state_->current_index = -1;
    state_->song_chosen_unread = false;
}

void MusicPlayer::pause() {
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
    state_->fading_songs.push_back(state_->current_song);
    state_->current_song = invalid_song_handle();
}

void MusicPlayer::play_next() {
    Lumo::SoundManager* manager = sound_manager();
    if (manager == nullptr || !manager->IsReady()) return;
    fade_out_current();
    State& s = *state_;
    // A song chosen but not yet read goes as a playing one would.
    s.song_chosen_unread = false;
    const int count = static_cast<int>(s.songs.size());
    if (count == 0) return;

    int index = 0;
    if (s.mode == in_order)
        index = (s.current_index == -1 || s.current_index + 1 >= count) ? 0 : s.current_index + 1;
    else if (s.mode == at_random)
        index = game_random().next() % count;
    else
        return;

    s.song_chosen_unread = s.reading_held;
    if (s.reading_held) {
        s.current_index = index;
        return;
    }
    start_song_at(index);
}

void MusicPlayer::start_song_at(int index) {
    State& s = *state_;
    const int count = static_cast<int>(s.songs.size());
    for (int tried = 0; tried < count; ++tried, index = (index + 1) % count) {
        s.current_index = index;
        const std::string& file = s.songs[static_cast<std::size_t>(index)];
        s.current_song = load_song(file);
        if (s.current_song != invalid_song_handle()) {
            fade_in_song(s.current_song, 0, s.fade_in_speed, true);
            return;
        }
        warning_log.default_stream() << "Music: song '" << file << "' of play list '" << s.playlist_file
                                     << "' could not be loaded" << std::endl;
    }
}

void MusicPlayer::update() {
    State& s = *state_;
    if (!s.playing || s.current_song == invalid_song_handle() || s.paused) return;
    for (auto it = s.fading_songs.begin(); it != s.fading_songs.end();) {
        if (is_song_playing(*it)) {
            ++it;
            continue;
        }
        unload_song(*it);
        it = s.fading_songs.erase(it);
    }
    if (!is_song_playing(s.current_song)) play_next();
}

void MusicPlayer::hold_reading() { state_->reading_held = true; }

void MusicPlayer::release_reading() {
    state_->reading_held = false;
    read_chosen_song();
}

void MusicPlayer::read_chosen_song() {
    State& s = *state_;
    if (!s.song_chosen_unread) return;
    s.song_chosen_unread = false;
    start_song_at(s.current_index);
    // Paused while the choice waited: the song waits with the others.
    if (s.paused) pause_all_songs();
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
