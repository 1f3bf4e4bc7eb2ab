#include "tools/modgen/module_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/sfxgen/synth.h"
#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// Amiga periods of the three octaves a module plays, finetune 0; the middle octave's C (428)
// plays a sample at the pitch it was made at.
constexpr std::array<int, 36> kPeriods{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                       428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                       214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr int kBaseIndex = 12;
constexpr int kRows = 64;
constexpr std::size_t kMaxSampleBytes = 65535 * 2;

enum Effect : int { kNoEffect = -1, kSetVolume = 0xC, kPatternBreak = 0xD, kSetSpeed = 0xF };

struct Cell {
    int sample = 0;  // 1-based, 0 for none
    int period = 0;
    int effect = kNoEffect;
    int parameter = 0;
};

using PatternCells = std::array<std::array<Cell, kScoreChannels>, kRows>;

void PutBig16(std::string& out, int value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

std::string Padded(const std::string& text, std::size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

// Puts an effect in a free effect column of the row, looking from the last channel to the
// first; a row whose columns are all taken fails at the line.
void PlaceEffect(std::array<Cell, kScoreChannels>& row, int effect, int parameter, const std::string& file, int line,
                 const std::string& what) {
    for (int channel = kScoreChannels - 1; channel >= 0; --channel) {
        Cell& cell = row[static_cast<std::size_t>(channel)];
        if (cell.effect == kNoEffect) {
            cell.effect = effect;
            cell.parameter = parameter;
            return;
        }
    }
    throw TableError(file, line, "no free effect column left for " + what);
}

PatternCells PatternOf(const std::string& file, const Score& score, const ScorePattern& pattern, bool first) {
    PatternCells cells{};
    for (int channel = 0; channel < kScoreChannels; ++channel) {
        for (int r = 0; r < score.rows; ++r) {
            const ScoreCell& in = pattern.cells[static_cast<std::size_t>(channel)][static_cast<std::size_t>(r)];
            Cell& out = cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(channel)];
            if (in.kind == ScoreCell::Kind::Cut) {
                out.effect = kSetVolume;
                out.parameter = 0;
            } else if (in.kind == ScoreCell::Kind::Note) {
                const ScoreSample& sample = score.samples[static_cast<std::size_t>(in.sample)];
                // Noise has no pitch: it plays at the rate it was made at.
                const int index = sample.voice.wave == Wave::Noise ? kBaseIndex : kBaseIndex + in.note - sample.baseNote;
                if (index < 0 || index >= static_cast<int>(kPeriods.size()))
                    throw TableError(file, in.line,
                                     "a module plays the sample \"" + sample.name +
                                         "\" from an octave below its base note to two octaves above: a note lies outside");
                out.sample = in.sample + 1;
                out.period = kPeriods[static_cast<std::size_t>(index)];
            }
        }
    }
    if (first) {
        if (score.bpm != 125) PlaceEffect(cells[0], kSetSpeed, score.bpm, file, pattern.line, "the tempo at the first row");
        if (score.speed != 6) PlaceEffect(cells[0], kSetSpeed, score.speed, file, pattern.line, "the speed at the first row");
    }
    if (score.rows < kRows)
        PlaceEffect(cells[static_cast<std::size_t>(score.rows - 1)], kPatternBreak, 0, file, pattern.line,
                    "the break after the pattern's last row");
    return cells;
}

// The sample as 8-bit signed bytes, made at its base note and full scale; its gain becomes the
// module's volume.
std::string SampleBytes(const std::string& file, const ScoreSample& sample) {
    Voice voice = sample.voice;
    voice.start = 0;
    voice.gain = 1;
    voice.freq = voice.to = NoteFrequency(sample.baseNote);
    const std::vector<std::int16_t> samples = Synthesize({voice}, static_cast<int>(std::lround(kModuleSampleRate)));
    std::string bytes;
    bytes.reserve(samples.size() + 1);
    for (const std::int16_t value : samples) bytes += static_cast<char>(std::clamp((value + 128) >> 8, -128, 127));
    if (bytes.size() % 2 != 0) bytes += '\0';  // lengths are counted in words
    // The first word of a sample that does not loop is silent, as players expect.
    for (std::size_t i = 0; i < 2 && i < bytes.size(); ++i) bytes[i] = '\0';
    if (bytes.size() > kMaxSampleBytes) throw TableError(file, sample.line, "the sample is longer than a module holds (about 15 s)");
    return bytes;
}

}  // namespace

std::string ModuleFile(const std::string& scoreFile, const Score& score, const std::string& title) {
    std::string out = Padded(title, 20);
    std::vector<std::string> sampleData;
    for (std::size_t i = 0; i < 31; ++i) {
        if (i >= score.samples.size()) {
            out += std::string(22, '\0');
            PutBig16(out, 0);
            out += '\0';  // finetune
            out += '\0';  // volume
            PutBig16(out, 0);
            PutBig16(out, 1);
            continue;
        }
        const ScoreSample& sample = score.samples[i];
        sampleData.push_back(SampleBytes(scoreFile, sample));
        out += Padded(sample.name, 22);
        PutBig16(out, static_cast<int>(sampleData.back().size() / 2));
        out += '\0';
        out += static_cast<char>(std::lround(sample.voice.gain * 64));
        PutBig16(out, 0);  // loop start
        PutBig16(out, 1);  // loop length of one word: no loop
    }
    out += static_cast<char>(score.order.size());
    out += static_cast<char>(127);
    std::string orders(128, '\0');
    for (std::size_t i = 0; i < score.order.size(); ++i) orders[i] = static_cast<char>(score.order[i]);
    out += orders;
    out += "M.K.";
    for (std::size_t p = 0; p < score.patterns.size(); ++p) {
        const PatternCells cells = PatternOf(scoreFile, score, score.patterns[p], score.order.front() == p);
        for (const auto& row : cells)
            for (const Cell& cell : row) {
                const int effect = cell.effect == kNoEffect ? 0 : cell.effect;
                out += static_cast<char>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F));
                out += static_cast<char>(cell.period & 0xFF);
                out += static_cast<char>(((cell.sample & 0x0F) << 4) | effect);
                out += static_cast<char>(cell.effect == kNoEffect ? 0 : cell.parameter);
            }
    }
    for (const std::string& data : sampleData) out += data;
    return out;
}

}  // namespace harvora::tools
