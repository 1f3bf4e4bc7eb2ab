#pragma once
// Plays a play list (a text file of song file names, one a line) one song after another, in
// list order or at random, fading each song in and the previous one out. The application
// calls update() on every update.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tovek::tandry {

class MusicPlayer {
public:
    // Songs in list order (repeating).
    static constexpr int in_order = 0;
    // A random song each time, drawn from the game's generator.
    static constexpr int at_random = 1;

    MusicPlayer();
    // Songs still loaded stay with the application's music interface.
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // The longest play list read; a longer one is refused.
    static constexpr std::size_t max_playlist_bytes = 64 * 1024;

    // Replaces the songs by the file's lines; false (nothing changes) when it does not open
    // or is longer than max_playlist_bytes (that is logged). Trailing CR and LF characters are
    // stripped and blank lines skipped. The current song plays on; the next one comes from the
    // new list.
    bool load_playlist(const std::string& file_name);

    void play();
    // Fades the current song out; play() starts again at the top of the list.
    void stop();
    void pause();
    void resume();
    // Fades the current song out and the next one in. A song that does not load is logged and
    // the following entries are tried, at most once round the list, before the player falls
    // silent (it still counts as playing).
    void play_next();
    // Unloads songs that have faded out and moves on once the current song has ended.
    void update();

    // While reading is held, play_next() chooses the next song as always (drawing from the
    // game's generator in random mode) but does not read it: it is read and starts fading in
    // at release_reading() (or before a new play list replaces the list it came from), and
    // until then there is no current song and update() leaves the choice be. The program
    // holds reading over its start so that its first frame does not wait for a song to be
    // read and decoded.
    void hold_reading();
    void release_reading();

    bool is_playing() const;
    bool is_paused() const;
    int mode() const;
    // Any mode other than in_order and at_random plays no further song.
    void set_mode(int mode);
    const std::string& playlist_file() const;
    void set_fade_in_speed(double speed);
    void set_fade_out_speed(double speed);

    // The loaded list, and the song id and list index now playing (-1 for none).
    const std::vector<std::string>& songs() const;
    int current_song() const;
    int current_index() const;

private:
    struct State;
    void fade_out_current();
    // Reads the song at `index` and fades it in, else the following ones, at most once round.
    void start_song_at(int index);
    // Reads the song chosen while reading was held, if one waits.
    void read_chosen_song();
    std::unique_ptr<State> state_;
};

// The lines of a play list text: trailing CR and LF characters stripped, blank lines skipped.
std::vector<std::string> parse_playlist_lines(const std::string& text);

}  // namespace tovek::tandry
