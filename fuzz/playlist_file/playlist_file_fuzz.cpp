// Fuzz target for the play list's read loop: the input is a play list file. A list that loads
// holds lines without line feeds, none longer than a line is read, no more text than the file
// and the size cap; a list refused leaves the one before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/audio/music_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    using tovek::tandry::MusicPlayer;
    const std::string before = media_fuzz::scratch().Write("before.txt", reinterpret_cast<const std::uint8_t*>("a.ogg\n"), 6);
    MusicPlayer player;
    media_fuzz::Check(player.load_playlist(before), "a small list loads");
    const std::string path = media_fuzz::scratch().Write("list.txt", data, size);
    if (!player.load_playlist(path)) {
        media_fuzz::Check(player.songs().size() == 1 && player.songs()[0] == "a.ogg", "a refused list leaves the old one");
        media_fuzz::Check(size > MusicPlayer::max_playlist_bytes, "only a list over the cap is refused");
        return 0;
    }
    std::size_t total = 0;
    for (const std::string& line : player.songs()) {
        media_fuzz::Check(line.find('\n') == std::string::npos && line.size() <= MusicPlayer::max_playlist_line,
                          "lines are whole");
        total += line.size();
    }
    media_fuzz::Check(total <= size && total <= MusicPlayer::max_playlist_bytes, "no more text than the file and the cap");
    return 0;
}
