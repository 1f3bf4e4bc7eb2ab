// Fuzz target for the play list reader: the input is the text of one play list. Every entry
// must be free of line feeds and no longer than a line is read; together the entries hold no
// more than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tandry/audio/music_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const std::string& line : tovek::tandry::parse_playlist_lines(text)) {
        if (line.find('\n') != std::string::npos || line.size() > tovek::tandry::MusicPlayer::max_playlist_line)
            std::abort();
        total += line.size();
    }
    if (total > size) std::abort();
    return 0;
}
