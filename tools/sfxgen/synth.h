#pragma once
// Renders voices (sound_recipe.h) as 16-bit samples of one channel. The same voices always
// give the same samples.
#include <cstdint>
#include <vector>

#include "tools/sfxgen/sound_recipe.h"

namespace harvora::tools {

// The rate of the game's sounds.
constexpr int kSampleRate = 22050;

// The voices summed and limited to the 16-bit range, at the rate given; as long as the last
// voice's end.
std::vector<std::int16_t> Synthesize(const std::vector<Voice>& voices, int rate = kSampleRate);

}  // namespace harvora::tools
