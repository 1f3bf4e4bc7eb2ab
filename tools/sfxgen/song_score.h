#pragma once
// A song score (content/audio/music/*.song): samples, patterns of up to four channels and the
// order the patterns play in, one record a line. modgen writes it as a four-channel module,
// sfxgen's music mode renders it as an Ogg Vorbis stream; both read it here.
//
//     song    bpm=125 speed=6 rows=64
//     sample  lead  wave=square length=0.4 attack=0.005 release=0.25 gain=0.5
//     sample  bass  wave=triangle length=0.8 release=0.5 gain=0.7 base=C3
//     sample  hat   wave=noise length=0.06 release=0.05 gain=0.3 seed=9
//     pattern verse 1 lead step=4  C5 E5 G5 E5  C5 . G5 ^  ...
//     pattern verse 4 hat  step=2  C4 . C4 . C4:kick ...
//     order   verse verse chorus
//
// - song (the first record, once): bpm 32 to 255 and speed 1 to 31 give the length of a row,
//   speed x 2.5 / bpm seconds (a module's tempo and ticks a row); rows a pattern, 1 to 64
//   (64 by default).
// - sample <name>: a voice of sound_recipe.h without freq, to and start (the notes give the
//   pitch); base is the note the module's sample is made at (C4 by default): a module plays
//   a sample from an octave below its base to two above. At most 31 samples.
// - pattern <name> <channel 1-4> <sample> [step=<rows>] <cells>: the channel's cells of the
//   pattern, one every step rows (1 by default), as many as fill its rows. A cell is a note
//   (C4, F#3, Bb2: letter, sharp or flat, octave 0 to 8), optionally with another sample
//   (C4:kick); "." leaves the channel as it is; "^" silences it. A channel a pattern does not
//   name is silent in it.
// - order <pattern>...: the patterns in playing order (order lines add up), 1 to 128 in all;
//   every pattern is played somewhere.
// Every fault is a TableError at its line.
#include <cstddef>
#include <string>
#include <vector>

#include "tools/sfxgen/sound_recipe.h"

namespace harvora::tools {

struct ScoreSample {
    std::string name;
    Voice voice;        // freq unset: the notes give it
    int baseNote = 60;  // MIDI note number (C4)
    int line = 0;
};

// A cell of a channel: nothing new, a note of a sample, or silence.
struct ScoreCell {
    enum class Kind { Hold, Note, Cut };
    Kind kind = Kind::Hold;
    int note = 0;    // MIDI note number
    int sample = 0;  // index into the samples
    int line = 0;
};

constexpr int kScoreChannels = 4;

struct ScorePattern {
    std::string name;
    int line = 0;
    // cells[channel][row]
    std::vector<std::vector<ScoreCell>> cells;
};

struct Score {
    int bpm = 125;
    int speed = 6;
    int rows = 64;
    std::vector<ScoreSample> samples;
    std::vector<ScorePattern> patterns;  // in the order the file defines them
    std::vector<std::size_t> order;      // indices into patterns
    int orderLine = 0;                   // the first order line

    double RowSeconds() const { return speed * 2.5 / bpm; }
    double Seconds() const { return RowSeconds() * rows * static_cast<double>(order.size()); }
};

Score ReadScore(const std::string& path);
Score ParseScore(const std::string& file, const std::string& text);

// The frequency of a MIDI note number in equal temperament (A4 = note 69 = 440 Hz).
double NoteFrequency(int note);

// The voices that play the score from its first order to its last: each note sounds for its
// sample's length or until the next note or silence of its channel, whichever comes first.
std::vector<Voice> ScoreVoices(const Score& score);

}  // namespace harvora::tools
