#include "tools/contentcheck/sound_check.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "framework/media/WaveHeader.h"
#include "platform/audio_decoders.h"
#include "tools/contentcheck/game_files.h"

namespace harvora::tools {

namespace {

// In the order the game's loader tries them.
const char* const kPlayedExtensions[] = {".wav", ".ogg", ".au"};

// The place of the entry's extension in the loader's order; -1 for a format it never plays.
int LoadOrder(const std::string& entry) {
    for (int i = 0; i < static_cast<int>(std::size(kPlayedExtensions)); ++i)
        if (entry.size() > std::strlen(kPlayedExtensions[i]) && entry.ends_with(kPlayedExtensions[i])) return i;
    return -1;
}

// Whether a "fmt " chunk comes before the data the game plays. The reader starts from 16-bit
// mono 22050 Hz and takes every "fmt " it meets until "data": put a format that no file of the
// game has in front of the file's own chunks, and the platform's reader still reports it when
// none of the file's chunks before its data replaced it.
bool FormatBeforeData(const std::string& bytes, const platform::WavLayout& layout) {
    static const platform::PcmFormat marker{2, 1001, 8};
    std::vector<std::uint8_t> probe;
    Lumo::AppendWaveStart(probe, 0, marker);
    probe.insert(probe.end(), bytes.begin() + 12, bytes.begin() + static_cast<std::ptrdiff_t>(layout.data_offset));
    platform::WavLayout seen;
    return platform::parse_wav(probe.data(), probe.size(), seen) && (!(seen.format == marker) || layout.format == marker);
}

void CheckWave(const std::string& entry, SoundProbe& sounds, Findings& findings) {
    auto fault = [&](const std::string& text) { findings.Add("main.pak", 0, "V12", entry, text); };
    if (!sounds.LoadsFile(entry)) {
        fault("the game's reader refuses it (a RIFF WAVE of PCM, 8 or 16 bits, 1 or 2 channels)");
        return;
    }
    std::string bytes;
    platform::WavLayout layout;
    if (!ReadGameFile(entry, bytes) ||
        !platform::parse_wav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), layout)) {
        fault("cannot be read whole as a RIFF WAVE");
        return;
    }
    if (!FormatBeforeData(bytes, layout))
        fault("its \"data\" chunk comes before its \"fmt \" chunk (the game plays it as 16-bit mono 22050 Hz)");
}

}  // namespace

void CheckSounds(const std::vector<std::string>& mainEntries, SoundProbe& sounds, Findings& findings) {
    const std::string folder = "data\\sounds\\";
    // Name without extension -> its files, in the order the loader tries them.
    std::map<std::string, std::vector<std::string>> byName;
    for (const std::string& entry : mainEntries) {
        if (entry.rfind(folder, 0) != 0) continue;
        const int rank = LoadOrder(entry);
        if (rank < 0) {
            findings.Add("main.pak", 0, "V12", entry, "is not a sound the game plays from an archive (.wav, .ogg, .au)");
            continue;
        }
        std::vector<std::string>& files = byName[entry.substr(0, entry.size() - std::strlen(kPlayedExtensions[rank]))];
        files.insert(std::find_if(files.begin(), files.end(), [&](const std::string& other) { return LoadOrder(other) > rank; }),
                     entry);
    }
    for (const auto& [name, files] : byName) {
        const std::string& played = files.front();
        for (std::size_t i = 1; i < files.size(); ++i)
            findings.Add("main.pak", 0, "V12", files[i],
                         "the same sound as " + played + ", which the game loads first: this one never plays");
        const std::string extension = kPlayedExtensions[LoadOrder(played)];
        if (extension == ".wav")
            CheckWave(played, sounds, findings);
        else if (!sounds.LoadsFile(played))
            findings.Add("main.pak", 0, "V12", played,
                         extension == ".ogg" ? "does not decode as Ogg Vorbis with the game's reader"
                                             : "the game's reader refuses it (an AU sound of encoding 1, mu-law, or 2, "
                                               "8-bit linear; 1 or 2 channels)");
    }
}

}  // namespace harvora::tools
