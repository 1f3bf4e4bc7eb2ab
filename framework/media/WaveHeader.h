#pragma once
// Bytes of the RIFF WAVE files the sound caches write: little-endian values, chunk tags, and
// the start every such file has ("RIFF", its size, "WAVE" and a 16-byte PCM "fmt " chunk).
#include <cstdint>
#include <vector>

#include "platform/audio_mixer.h"

namespace Lumo {

inline void AppendLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void AppendTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

inline void AppendWaveStart(std::vector<std::uint8_t>& out, std::uint32_t riffSize, const platform::PcmFormat& format)
{
    AppendTag(out, "RIFF");
    AppendLe(out, riffSize, 4);
    AppendTag(out, "WAVE");
    AppendTag(out, "fmt ");
    AppendLe(out, 16, 4);
    AppendLe(out, 1, 2);  // PCM
    AppendLe(out, format.channels, 2);
    AppendLe(out, format.rate, 4);
    AppendLe(out, format.block_align() * format.rate, 4);
    AppendLe(out, format.block_align(), 2);
    AppendLe(out, format.bits, 2);
}

}  // namespace Lumo
