#pragma once
// Renders a sound recipe as a WAV file: PCM, 16 bits, one channel, 22050 samples a second.
// The same recipe always gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sfxgen/sound_recipe.h"

namespace harvora::tools {

constexpr int kSampleRate = 22050;

// The samples of the sound: the voices summed and limited to the 16-bit range.
std::vector<std::int16_t> Synthesize(const SoundRecipe& recipe);

// A RIFF WAVE file of the samples: "fmt " (PCM) then "data".
std::string WaveFile(const std::vector<std::int16_t>& samples);

}  // namespace harvora::tools
