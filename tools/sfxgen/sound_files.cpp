#include "tools/sfxgen/sound_files.h"

#include <cstdlib>

namespace harvora::tools {

namespace {

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutBig32(std::string& out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The magnitude a mu-law code k (0 to 127: segment k >> 4, step k & 15) stands for, in units
// of four: the reader's 4 x (step x 2^(segment + 1) + 32 x (2^segment - 1)).
int MuLawMagnitude(int code) {
    const int segment = code >> 4;
    return (code & 15) * (2 << segment) + 32 * ((1 << segment) - 1);
}

}  // namespace

std::string WaveFile(const std::vector<std::int16_t>& samples, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    PutLittle(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2);  // PCM
    PutLittle(out, 1, 2);  // one channel
    PutLittle(out, static_cast<std::uint32_t>(rate), 4);
    PutLittle(out, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes a second
    PutLittle(out, 2, 2);                                      // bytes a sample frame
    PutLittle(out, 16, 2);                                     // bits a sample
    out += "data";
    PutLittle(out, dataBytes, 4);
    for (const std::int16_t sample : samples) PutLittle(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

std::uint8_t MuLawByte(std::int16_t sample) {
    const int wanted = std::abs(static_cast<int>(sample));
    int best = 0;
    for (int code = 1; code < 128; ++code)
        if (std::abs(4 * MuLawMagnitude(code) - wanted) < std::abs(4 * MuLawMagnitude(best) - wanted)) best = code;
    // The byte holds 127 - code, with its top bit set for a sample of zero or more.
    return static_cast<std::uint8_t>((127 - best) | (sample >= 0 ? 0x80 : 0x00));
}

std::string AuFile(const std::vector<std::int16_t>& samples, AuEncoding encoding, int rate) {
    constexpr std::uint32_t kHeaderBytes = 24;
    std::string out = ".snd";
    PutBig32(out, kHeaderBytes);
    PutBig32(out, static_cast<std::uint32_t>(samples.size()));
    PutBig32(out, static_cast<std::uint32_t>(encoding));
    PutBig32(out, static_cast<std::uint32_t>(rate));
    PutBig32(out, 1);
    for (const std::int16_t sample : samples)
        out += static_cast<char>(encoding == AuEncoding::MuLaw ? MuLawByte(sample) : static_cast<std::uint8_t>(sample >> 8));
    return out;
}

}  // namespace harvora::tools
