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
    // The most characters one line is read with; the rest of a longer line is the next entry.
    static constexpr std::size_t max_playlist_line = 1023;

    // Replaces the songs by the file's lines (parse_playlist_lines); false (nothing changes)
    // when it does not open or is longer than max_playlist_bytes (that is logged). The current
    // song plays on; the next one comes from the new list.
    bool load_playlist(const std::string& file_name);

    void play();
    // Fades the current song out; play() starts again at the top of the list.
    void stop();
    void pause();
    void resume();
    // Fades the current song out and the next one in. A song that does not load (an empty
    // line's among them) is logged and the music stops at it: no song plays until play() or
    // play_next() is called again, though the player still counts as playing.
    void play_next();
    // Unloads songs that have faded out and moves on once the current song has ended.
    void update();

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
    std::unique_ptr<State> state_;
};

// The entries of a play list text, one a line read: each line up to its line feed, at most
// max_playlist_line characters (a longer line goes on as the next entry), with one line feed
// or carriage return at its end removed. Every line is an entry, empty ones included.
std::vector<std::string> parse_playlist_lines(const std::string& text);

}  // namespace tovek::tandry
