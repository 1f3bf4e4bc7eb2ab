/*
 * Checks the songs and play lists among the entries of main.pak. Each play list is read line by
 * line; a named song is opened and decoded, and its loudness is kept in a map shared by all lists.
 * Song files themselves are only compared by name, to find one song shipped in two formats. The
 * loudness comparison runs last, since it needs the levels from all the lists.
 */
#include "tools/contentcheck/music_check.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "framework/base/StringUtils.h"
#include "platform/audio_decoders.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

namespace {

const std::string kMusicFolder = "data\\music\\";

// Lower case and without the dot. A dot before the last separator belongs to a folder, so
// "data\music.old\song" has no extension; a name ending in a dot gives an empty one too.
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
        // A short read is the end of the stream: 10000 frames arrive as 4096, 4096 and 1808. A
        // stream of exactly 8192 frames needs a third read, which returns 0.
        if (got < 4096) return frames;
    }
}

// The songs of the play lists are heard one after another, so they play about as loud: within
// this many decibels of RMS level of each other, measured over their first minute.
constexpr double kLoudnessSpreadDb = 2.0;
constexpr double kLoudnessSeconds = 60.0;

// Where a play list names a song, and how loud the song plays.
struct SongLevel {
    // The first play list line that names the song, numbered from 1; later mentions do not replace
    // it.
    std::string list;
    int line = 0;
    double db = 0;
};

// The song as the music player opens it (a stream or a module); null with the reason when it
// does not open.
std::unique_ptr<platform::AudioStream> OpenSong(const std::string& name, std::string& why) {
    std::string bytes;
    if (!ReadGameFile(name, bytes)) {
        why = "is not a file of the game";
        return nullptr;
    }
    if (bytes.empty() || bytes.size() > platform::kMaxSongFileBytes) {
        why = "is empty or too large for the music player";
        return nullptr;
    }
    const auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    const std::string extension = SongExtension(name);
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        // The extension only decides between stream and module. Among the stream formats the
        // content decides, so Ogg data in a file called ".mp3" still opens.
        std::unique_ptr<platform::AudioStream> stream = platform::open_wav_stream(shared);
        if (!stream) stream = platform::open_ogg_stream(shared);
        if (!stream) stream = platform::open_mp3_stream(shared);
        if (!stream) why = "does not open as a stream (" + extension + ") with the music player";
        return stream;
    }
    std::unique_ptr<platform::AudioStream> module = platform::open_module_stream(shared->data(), shared->size());
    if (!module) why = "does not open as a module with the music player (a file that is not .wav, .ogg or .mp3 is one)";
    return module;
}

// The RMS level of the song's first minute as the player renders it, in decibels of full scale;
// nothing for a song that does not open or plays silence.
std::optional<double> SongLevelDb(const std::string& name) {
    std::string why;
    const std::unique_ptr<platform::AudioStream> song = OpenSong(name, why);
    if (!song) return std::nullopt;
    const platform::PcmFormat format = song->format();
    const std::size_t channels = format.channels;
    // Counted in frames, not samples. At 44100 Hz the limit is 2646000 frames; reading goes by
    // whole blocks, so a long song is measured over 646 blocks, or 2646016 frames.
    const auto limit = static_cast<std::size_t>(kLoudnessSeconds * format.rate);
    std::vector<std::int16_t> block(4096 * channels);
    double sum = 0;
    std::size_t samples = 0;
    for (std::size_t frames = 0; frames < limit;) {
        const std::size_t got = song->read(block.data(), 4096);
        for (std::size_t i = 0; i < got * channels; ++i) sum += static_cast<double>(block[i]) * block[i];
        samples += got * channels;
        frames += got;
        if (got < 4096) break;
    }
    // Silence has no level: the logarithm of zero would give minus infinity and make the spread
    // infinite.
    if (samples == 0 || sum <= 0) return std::nullopt;
    // Mean square against full scale squared, a ratio of powers, hence the factor 10. Samples that
    // all have the size 16384 give 0.25, about -6.0 dB.
    return 10.0 * std::log10(sum / static_cast<double>(samples) / (32768.0 * 32768.0));
}

// A line is dropped at its first fault, except for a carriage return, which is reported and cut
// off so that the song behind it is still checked.
void CheckList(const std::string& entry, std::map<std::string, SongLevel>& levels, Findings& findings) {
    std::string text;
    if (!ReadGameFile(entry, text)) {
        findings.Add("main.pak", 0, "V13", entry, "cannot be read");
        return;
    }
    int number = 0;
    std::size_t start = 0;
    // A final line feed opens no further line: "a.ogg\nb.ogg\n" has two lines, while a blank line
    // in between is still seen as empty.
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
            // Cuts from the first carriage return to the end of the line. A line holding nothing
            // else becomes empty and gets the second fault as well.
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
        if (const std::string why = SongFault(line); !why.empty()) {
            fault(line, why);
        } else if (!levels.count(line)) {
            // Measured once per name, however many lists share the song. A silent song has no
            // level and stays out of the comparison.
            if (const std::optional<double> db = SongLevelDb(line)) levels[line] = {entry, number, *db};
        }
    }
}

std::string Decibels(double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", db);
    return text;
}

// The loudest and the quietest song of all play lists, when they lie too far apart.
void CheckLevels(const std::map<std::string, SongLevel>& levels, Findings& findings) {
    // One song has nothing to differ from, and with an empty map the iterators below could not be
    // dereferenced.
    if (levels.size() < 2) return;
    auto quietest = levels.begin();
    auto loudest = levels.begin();
    for (auto song = levels.begin(); song != levels.end(); ++song) {
        if (song->second.db < quietest->second.db) quietest = song;
        if (song->second.db > loudest->second.db) loudest = song;
    }
    const double spread = loudest->second.db - quietest->second.db;
    // A spread of exactly the limit passes. Songs at -12.0 and -15.5 dB lie 3.5 dB apart and give
    // one finding, at the louder song's line; other songs that are too loud show up only once this
    // one is corrected.
    if (spread <= kLoudnessSpreadDb) return;
    findings.Add(loudest->second.list, loudest->second.line, "V13", loudest->first,
                 "plays at " + Decibels(loudest->second.db) + " RMS, " + Decibels(spread) + " louder than " + quietest->first +
                     " (" + Decibels(quietest->second.db) + "): the songs play within " + Decibels(kLoudnessSpreadDb) +
                     " of each other");
}

}  // namespace

std::string SongFault(const std::string& name) {
    std::string why;
    const std::unique_ptr<platform::AudioStream> song = OpenSong(name, why);
    if (!song) return why;
    const std::string extension = SongExtension(name);
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        // A stream is decoded to its end, while a module below only has to deliver its first
        // block.
        if (DecodedFrames(*song) <= 0) return "opens as a stream but decodes to nothing";
        return {};
    }
    std::vector<std::int16_t> block(4096 * 2);
    if (song->read(block.data(), 4096) == 0) return "opens as a module but plays nothing";
    return {};
}

void CheckMusic(const std::vector<std::string>& mainEntries, Findings& findings) {
    std::map<std::string, SongLevel> levels;
    std::map<std::string, std::string> byStem;  // song name without extension -> the first file
    for (const std::string& entry : mainEntries) {
        if (entry.rfind(kMusicFolder, 0) != 0) continue;
        const std::string extension = SongExtension(entry);
        if (extension == "txt") {
            CheckList(entry, levels, findings);
            continue;
        }
        // Takes off the extension and its dot: "data\music\a.ogg" has 16 characters, less 3 and 1
        // leaves "data\music\a". Without an extension the whole name is the stem.
        const std::string stem = entry.substr(0, entry.size() - extension.size() - (extension.empty() ? 0 : 1));
        const auto [first, added] = byStem.emplace(stem, entry);
        // The first file keeps the stem, so a third format is also reported against the first one.
        if (!added)
            findings.Add("main.pak", 0, "V13", entry, "the same song as " + first->second + ": one format a song");
    }
    CheckLevels(levels, findings);
}

}  // namespace harvora::tools
