#pragma once
// The files a sound is written as: a RIFF WAVE of 16-bit PCM, or a Sun AU sound of 8-bit
// mu-law (encoding 1) or 8-bit linear samples (encoding 2). One channel each, at the rate
// given. (Ogg Vorbis files come from the encoder program, ogg_encoder_run.h.)
#include <cstdint>
#include <string>
#include <vector>

namespace harvora::tools {

// "RIFF", "WAVE", "fmt " (PCM, 16 bits, one channel), then "data".
std::string WaveFile(const std::vector<std::int16_t>& samples, int rate);

enum class AuEncoding : std::uint32_t { MuLaw = 1, Linear8 = 2 };

// ".snd", a 24-byte header (big-endian: data offset, data size, encoding, rate, one channel),
// then a byte a sample.
std::string AuFile(const std::vector<std::int16_t>& samples, AuEncoding encoding, int rate);

// The mu-law byte whose value, as the game's AU reader expands it, lies nearest the sample.
std::uint8_t MuLawByte(std::int16_t sample);

}  // namespace harvora::tools
