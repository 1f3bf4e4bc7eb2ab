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
#include <cstdint>
#include <string>
#include <vector>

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

struct SoundRecipe {
    std::string name;
    std::vector<Voice> voices;
};

// The recipe of that sound; a TableError names the file and line of a bad line (every line
// is checked), or the file when no line names the sound.
SoundRecipe ReadSoundRecipe(const std::string& recipeFile, const std::string& name);

}  // namespace harvora::tools
