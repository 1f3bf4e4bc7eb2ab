#include "tools/contentcheck/music_check.h"

#include <map>
#include <memory>

#include "framework/base/StringUtils.h"
#include "platform/audio_decoders.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

namespace {

const std::string kMusicFolder = "data\\music\\";

std::string SongExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t folder = name.find_last_of("\\/");
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return {};
    return Lumo::StringToLower(name.substr(dot + 1));
}

// Frames the stream delivers to its end; negative when it fails on the way.
long long DecodedFrames(platform::AudioStream& stream) {
    std::vector<std::int16_t> block(4096 * 2);
    long long frames = 0;
    for (;;) {
        const std::size_t got = stream.read(block.data(), 4096);
        frames += static_cast<long long>(got);
        if (got < 4096) return frames;
    }
}

void CheckList(const std::string& entry, Findings& findings) {
    std::string text;
    if (!ReadGameFile(entry, text)) {
        findings.Add("main.pak", 0, "V13", entry, "cannot be read");
        return;
    }
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++number;
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        auto fault = [&](const std::string& id, const std::string& why) { findings.Add(entry, number, "V13", id, why); };
        if (line.find('\r') != std::string::npos) {
            fault(entry, "a carriage return in the line: play lists end their lines with LF only (the player takes the CR for "
                         "part of the song's name, and the music stops there)");
            line.erase(line.find('\r'));
        }
        if (line.empty()) {
            fault(entry, "an empty line: the player takes it for a song that never loads, and the music stops there");
            continue;
        }
        if (SongExtension(line).empty()) {
            fault(line, "names a song without its extension (the player tells a stream from a module by it)");
            continue;
        }
        if (const std::string why = SongFault(line); !why.empty()) fault(line, why);
    }
}

}  // namespace

std::string SongFault(const std::string& name) {
    std::string bytes;
    if (!ReadGameFile(name, bytes)) return "is not a file of the game";
    if (bytes.empty() || bytes.size() > platform::kMaxSongFileBytes) return "is empty or too large for the music player";
    const auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    const std::string extension = SongExtension(name);
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        std::unique_ptr<platform::AudioStream> stream = platform::open_wav_stream(shared);
        if (!stream) stream = platform::open_ogg_stream(shared);
        if (!stream) stream = platform::open_mp3_stream(shared);
        if (!stream) return "does not open as a stream (" + extension + ") with the music player";
        if (DecodedFrames(*stream) <= 0) return "opens as a stream but decodes to nothing";
        return {};
    }
    const std::unique_ptr<platform::AudioStream> module = platform::open_module_stream(shared->data(), shared->size());
    if (!module) return "does not open as a module with the music player (a file that is not .wav, .ogg or .mp3 is one)";
    std::vector<std::int16_t> block(4096 * 2);
    if (module->read(block.data(), 4096) == 0) return "opens as a module but plays nothing";
    return {};
}

void CheckMusic(const std::vector<std::string>& mainEntries, Findings& findings) {
    std::map<std::string, std::string> byStem;  // song name without extension -> the first file
    for (const std::string& entry : mainEntries) {
        if (entry.rfind(kMusicFolder, 0) != 0) continue;
        const std::string extension = SongExtension(entry);
        if (extension == "txt") {
            CheckList(entry, findings);
            continue;
        }
        const std::string stem = entry.substr(0, entry.size() - extension.size() - (extension.empty() ? 0 : 1));
        const auto [first, added] = byStem.emplace(stem, entry);
        if (!added)
            findings.Add("main.pak", 0, "V13", entry, "the same song as " + first->second + ": one format a song");
    }
}

}  // namespace harvora::tools
