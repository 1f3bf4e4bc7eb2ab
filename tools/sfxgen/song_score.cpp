/*
 * Turns the text of a song score into a checked Score, and a Score into timed voices.
 * ScoreFromLines hands each table line to the reader of its record, and these readers fill one
 * shared Score in file order: the song line fixes the row count that patterns are sized by, and
 * names resolve only to samples and patterns already read. Once all lines are in, it checks the
 * score as a whole and fills the channels left open. ScoreVoices relies on that: it indexes
 * samples, patterns and cells without checking them again.
 */
#include "tools/sfxgen/song_score.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

namespace {

// ReadSample's failure message spells this number out, as ReadOrder's does the next one, so each
// changes together with its text.
constexpr int kMaxSamples = 31;
constexpr std::size_t kMaxOrders = 128;

// "C4", "F#3", "Bb2" as a MIDI note number; false for anything else.
bool ParseNote(const std::string& text, int& note) {
    // Semitones above C. A sharp or flat may step out of 0 to 11 and so into the next octave: Cb4
    // is 59, one below C4, and B#4 is 72, the same as C5.
    static const std::map<char, int> kSteps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (text.size() < 2 || text.size() > 3 || !kSteps.count(text[0])) return false;
    int step = kSteps.at(text[0]);
    std::size_t at = 1;
    if (text.size() == 3) {
        if (text[1] == '#')
            ++step;
        else if (text[1] == 'b')
            --step;
        else
            return false;
        at = 2;
    }
    if (text[at] < '0' || text[at] > '8') return false;
    // Octave 0 starts at note 12, so C4 is 12 x 5 + 0 = 60 and Bb2 is 12 x 3 + 10 = 46.
    note = 12 * (text[at] - '0' + 1) + step;
    return true;
}

// The index stays good while the file is read, because samples are only appended. Fail has to
// throw, as nothing is returned after it.
std::size_t SampleIndex(const Score& score, const TableLine& line, const std::string& name) {
    for (std::size_t i = 0; i < score.samples.size(); ++i)
        if (score.samples[i].name == name) return i;
    line.Fail("no sample \"" + name + "\" is defined before this line");
}

int CheckedNote(const TableLine& line, const std::string& text) {
    int note = 0;
    if (!ParseNote(text, note)) line.Fail("\"" + text + "\" is not a note (C4, F#3, Bb2), \".\" or \"^\"");
    const double frequency = NoteFrequency(note);
    // The same range as freq= in ReadVoice. It cuts off the bottom of octave 0: Eb0 (about 19.4
    // Hz) fails, E0 (about 20.6 Hz) passes.
    if (frequency < 20 || frequency > 11000) line.Fail("the note " + text + " lies outside 20 to 11000 Hz");
    return note;
}

void ReadSong(Score& score, const TableLine& line) {
    const auto values = KeyValues(line, 1, {"bpm", "speed", "rows"});
    score.bpm = static_cast<int>(KeyNumber(line, values, "bpm", 32, 255, 125));
    score.speed = static_cast<int>(KeyNumber(line, values, "speed", 1, 31, 6));
    score.rows = static_cast<int>(KeyNumber(line, values, "rows", 1, 64, 64));
    // KeyNumber yields a double that the casts above truncate, so a value written with a point,
    // such as bpm=125.5, is refused here instead of being rounded down.
    for (const auto& [key, value] : values)
        if (value.find('.') != std::string::npos) line.Fail(key + " \"" + value + "\" is not a whole number");
}

void ReadSample(Score& score, const TableLine& line) {
    if (line.fields.size() < 3) line.Fail("a sample needs its name and its voice");
    ScoreSample sample;
    sample.name = line.fields[1];
    sample.line = line.number;
    if (sample.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        line.Fail("sample name \"" + sample.name + "\" is not lower-case letters, digits and '_'");
    for (const ScoreSample& other : score.samples)
        if (other.name == sample.name) line.Fail("the sample \"" + sample.name + "\" is defined twice");
    if (static_cast<int>(score.samples.size()) == kMaxSamples) line.Fail("more than 31 samples");
    // freq, to and start are left out of this list because ScoreVoices sets them for each note.
    // base is not a voice key, so it is read separately below.
    const auto values = KeyValues(line, 2, {"wave", "length", "attack", "release", "gain", "seed", "base"});
    sample.voice = ReadVoice(line, values, VoicePitch::FromNotes);
    const auto base = values.find("base");
    if (base != values.end()) {
        if (sample.voice.wave == Wave::Noise) line.Fail("noise has no base=");
        sample.baseNote = CheckedNote(line, base->second);
    }
    score.samples.push_back(sample);
}

void ReadPattern(Score& score, const TableLine& line) {
    if (line.fields.size() < 5) line.Fail("a pattern line needs its name, channel, sample and cells");
    const std::string& name = line.fields[1];
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        line.Fail("pattern name \"" + name + "\" is not lower-case letters, digits and '_'");
    // Channels are 1 to 4 in the file and 0 to 3 in the cells.
    const int channel = static_cast<int>(line.Integer(2, 1, kScoreChannels, "channel")) - 1;
    const std::size_t sample = SampleIndex(score, line, line.fields[3]);
    std::size_t first = 4;
    int step = 1;
    // step= counts only directly before the cells; anywhere later it is read as a cell and fails
    // as a note.
    if (line.fields[4].rfind("step=", 0) == 0) {
        long value = 0;
        if (!ParseInteger(std::string_view(line.fields[4]).substr(5), 1, 64, value))
            line.Fail("step \"" + line.fields[4].substr(5) + "\" is not a whole number from 1 to 64");
        step = static_cast<int>(value);
        first = 5;
    }
    const std::size_t cellCount = line.fields.size() - first;
    // With 64 rows and step=4 exactly 16 cells fit, the last at row 60, so the writes below stay
    // inside the channel. A line with step= but no cells counts 0 and fails too, since a song has
    // at least one row.
    if (cellCount * static_cast<std::size_t>(step) != static_cast<std::size_t>(score.rows))
        line.Fail(std::to_string(cellCount) + " cells of " + std::to_string(step) + " rows where the song's " +
                  std::to_string(score.rows) + " rows belong");

    // Lines with the same name build up one pattern, a channel each. The pattern keeps the number
    // of its first line for later faults.
    auto pattern = std::find_if(score.patterns.begin(), score.patterns.end(), [&](const ScorePattern& p) { return p.name == name; });
    if (pattern == score.patterns.end()) {
        ScorePattern made;
        made.name = name;
        made.line = line.number;
        made.cells.assign(kScoreChannels, {});
        score.patterns.push_back(made);
        // push_back may move the patterns and invalidate the iterator, so it is taken anew.
        pattern = score.patterns.end() - 1;
    }
    std::vector<ScoreCell>& cells = pattern->cells[static_cast<std::size_t>(channel)];
    // An empty vector means the channel has not been given yet. This works because rows is at
    // least 1, so a channel that was read is never empty.
    if (!cells.empty()) line.Fail("channel " + std::to_string(channel + 1) + " of the pattern \"" + name + "\" is given twice");
    // Every row starts as Hold, so the rows between two steps leave the channel as it is.
    cells.assign(static_cast<std::size_t>(score.rows), ScoreCell{});
    for (std::size_t i = 0; i < cellCount; ++i) {
        const std::string& text = line.fields[first + i];
        ScoreCell& cell = cells[i * static_cast<std::size_t>(step)];
        cell.line = line.number;
        if (text == ".") continue;
        if (text == "^") {
            cell.kind = ScoreCell::Kind::Cut;
            continue;
        }
        const std::size_t colon = text.find(':');
        cell.kind = ScoreCell::Kind::Note;
        // Without a colon, substr takes the whole text and the line's own sample applies;
        // "C4:kick" gives note 60 with the sample kick. The line's sample must exist even if every
        // cell names another.
        cell.note = CheckedNote(line, text.substr(0, colon));
        cell.sample = static_cast<int>(colon == std::string::npos ? sample : SampleIndex(score, line, text.substr(colon + 1)));
    }
}

void ReadOrder(Score& score, const TableLine& line) {
    if (score.orderLine == 0) score.orderLine = line.number;
    for (std::size_t i = 1; i < line.fields.size(); ++i) {
        const auto pattern = std::find_if(score.patterns.begin(), score.patterns.end(),
                                          [&](const ScorePattern& p) { return p.name == line.fields[i]; });
        if (pattern == score.patterns.end()) line.Fail("no pattern \"" + line.fields[i] + "\" is defined before this line");
        if (score.order.size() == kMaxOrders) line.Fail("more than 128 patterns in the order");
        // The order keeps an index, not a copy, so a pattern line further down can still add a
        // channel to a pattern already ordered.
        score.order.push_back(static_cast<std::size_t>(pattern - score.patterns.begin()));
    }
}

Score ScoreFromLines(const std::string& file, const std::vector<TableLine>& lines) {
    Score score;
    bool songSeen = false;
    for (const TableLine& line : lines) {
        const std::string& record = line.fields[0];
        if (record == "song") {
            if (songSeen || !score.samples.empty() || !score.patterns.empty() || !score.order.empty())
                line.Fail("the song line comes first, once");
            songSeen = true;
            ReadSong(score, line);
        } else if (!songSeen) {
            line.Fail("the score begins with its song line (bpm=, speed=, rows=)");
        } else if (record == "sample") {
            ReadSample(score, line);
        } else if (record == "pattern") {
            ReadPattern(score, line);
        } else if (record == "order") {
            if (line.fields.size() < 2) line.Fail("an order line names one pattern or more");
            ReadOrder(score, line);
        } else {
            line.Fail("unknown record \"" + record + "\" (song, sample, pattern, order)");
        }
    }
    if (!songSeen) throw TableError(file, 0, "no song line: the score is empty");
    if (score.order.empty()) throw TableError(file, 0, "no order line: the song plays nothing");
    for (std::size_t i = 0; i < score.patterns.size(); ++i) {
        if (std::find(score.order.begin(), score.order.end(), i) == score.order.end())
            throw TableError(file, score.patterns[i].line, "the pattern \"" + score.patterns[i].name + "\" is never played");
        // Channels that no line gave get a full set of Hold cells, so ScoreVoices can index every
        // channel by row.
        for (std::vector<ScoreCell>& cells : score.patterns[i].cells)
            if (cells.empty()) cells.assign(static_cast<std::size_t>(score.rows), ScoreCell{});
    }
    return score;
}

TableFormat ScoreFormat() {
    TableFormat format;
    format.split = TableFormat::Split::Blanks;
    format.minFields = 1;
    // The longest pattern line: record, name, channel and sample, then 64 cells, plus one field
    // for step=.
    format.maxFields = 4 + 64 + 1;
    return format;
}

}  // namespace

// Twelve notes up double the frequency: note 81 gives 880 Hz, note 60 about 261.6 Hz.
double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Score ParseScore(const std::string& file, const std::string& text) { return ScoreFromLines(file, ParseTable(file, text, ScoreFormat())); }

Score ReadScore(const std::string& path) { return ScoreFromLines(path, ReadTable(path, ScoreFormat())); }

// Voices come out channel by channel, so their start times rise within a channel but not over the
// whole list.
std::vector<Voice> ScoreVoices(const Score& score) {
    const double row = score.RowSeconds();
    const double end = score.Seconds();
    std::vector<Voice> voices;
    for (int channel = 0; channel < kScoreChannels; ++channel) {
        // The channel's events over the whole song: a note starts a voice, a note or silence
        // ends the one before.
        bool sounding = false;
        // An index rather than a pointer, because push_back may move the voices.
        std::size_t soundingIndex = 0;
        auto endSounding = [&](double at) {
            if (!sounding) return;
            Voice& voice = voices[soundingIndex];
            const double length = std::min(voice.length, at - voice.start);
            if (length < voice.length) {
                const double fades = voice.attack + voice.release;
                // Shrinks both fades in proportion, so that attack plus release still fit the
                // length as ReadVoice demands. A voice with attack 0.1 and release 0.3 cut to 0.2
                // seconds gets 0.05 and 0.15.
                if (fades > length) {
                    voice.attack *= length / fades;
                    voice.release *= length / fades;
                }
                voice.length = length;
            }
            sounding = false;
        };
        for (std::size_t position = 0; position < score.order.size(); ++position) {
            const ScorePattern& pattern = score.patterns[score.order[position]];
            const std::vector<ScoreCell>& cells = pattern.cells[static_cast<std::size_t>(channel)];
            for (int r = 0; r < score.rows; ++r) {
                const ScoreCell& cell = cells[static_cast<std::size_t>(r)];
                // Computed from the row count instead of summed up, so rounding errors do not
                // build up. At 0.12 seconds a row and 64 rows, row 4 of the second pattern starts
                // at 68 x 0.12 = 8.16 seconds.
                const double at = (static_cast<double>(position) * score.rows + r) * row;
                if (cell.kind == ScoreCell::Kind::Hold) continue;
                endSounding(at);
                if (cell.kind == ScoreCell::Kind::Cut) continue;
                Voice voice = score.samples[static_cast<std::size_t>(cell.sample)].voice;
                voice.start = at;
                // Equal freq and to hold the pitch without a glide. Noise ignores the cell's note,
                // which only triggers it.
                if (voice.wave != Wave::Noise) voice.freq = voice.to = NoteFrequency(cell.note);
                voices.push_back(voice);
                soundingIndex = voices.size() - 1;
                sounding = true;
            }
        }
        // Cuts a note still sounding, so no voice lasts past the end of the score.
        endSounding(end);
    }
    return voices;
}

}  // namespace harvora::tools
