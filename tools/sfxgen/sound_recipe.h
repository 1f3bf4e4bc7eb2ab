#pragma once
// The sound recipes of content/audio/sfx.txt. A sound is the sum of its voices, one voice a
// line, every line starting with the sound's name (its path under data/sounds, without
// extension):
//
//     # sound                          voice
//     buttons/simple_button_activated  wave=sine freq=660 to=990 length=0.09 attack=0.004 release=0.06 gain=0.5
//     buttons/simple_button_activated  wave=noise length=0.02 gain=0.15 seed=7
//
// Voice keys: wave (sine, square, triangle, saw, noise), freq and to (Hz, a linear glide
// from freq to to; noise takes none), start and length (seconds), attack and release
// (seconds of linear fade in and out inside the length), gain (0 to 1), seed (noise only:
// the start of its fixed pseudo-random sequence, 1 by default).
//
// One line of a sound may name the file format it is written in, once for the sound:
// format=wav (the default; PCM, 16 bits), format=ogg (Ogg Vorbis), format=au-mulaw (Sun AU,
// 8-bit mu-law) or format=au-linear (Sun AU, 8-bit linear). The format gives the file its
// extension (.wav, .ogg, .au).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/table_reader/table_reader.h"

namespace harvora::tools {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double freq = 0;
    double to = 0;
    double start = 0;
    double length = 0;
    double attack = 0;
    double release = 0;
    double gain = 0;
    std::uint32_t seed = 1;
};

enum class SoundFormat { Wave, Ogg, AuMuLaw, AuLinear };

struct SoundRecipe {
    std::string name;
    SoundFormat format = SoundFormat::Wave;
    std::vector<Voice> voices;
};

// The extension a format's files take: ".wav", ".ogg" or ".au".
std::string FormatExtension(SoundFormat format);

// The recipe of that sound; a TableError names the file and line of a bad line (every line
// is checked), or the file when no line names the sound.
SoundRecipe ReadSoundRecipe(const std::string& recipeFile, const std::string& name);

// How a voice gets its pitch: from its own freq= and to= keys, or from the notes of a score
// (then the line has neither).
enum class VoicePitch { OwnKeys, FromNotes };

// The voice keys of a line (wave, length, start, attack, release, gain, seed, and freq and to
// for OwnKeys), already split by KeyValues; a bad value fails at the line.
Voice ReadVoice(const TableLine& line, const std::map<std::string, std::string>& values, VoicePitch pitch);

}  // namespace harvora::tools
