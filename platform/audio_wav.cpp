// RIFF WAVE images held in memory, for streamed songs.
#include <algorithm>
#include <cstring>

#include "platform/audio_decoders.h"

namespace platform {

namespace {

// Assembles a little-endian value byte by byte, so alignment does not matter: 10 00 00 00 in hex
// gives 16. The top byte is made unsigned first, because shifting it as an int could reach the
// sign bit.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool parse_wav(const std::uint8_t* bytes, std::size_t size, WavLayout& out)
{
    // The size test comes first: it keeps both compares inside the buffer and lets the chunk walk
    // start at 12 without size - at wrapping.
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    PcmFormat format;  // 16-bit mono 22050 Hz until a "fmt " chunk says otherwise
    std::size_t at = 12;
    while (size - at >= 8) {
        const std::uint8_t* id = bytes + at;
        const std::uint32_t chunk = u32(bytes + at + 4);
        at += 8;
        const std::size_t left = size - at;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // The length tests precede the reads of the 16 fixed bytes. Format tag 1 is plain PCM;
            // compressed songs are refused.
            if (chunk < 16 || left < 16 || u16(bytes + at) != 1) return false;
            format.channels = u16(bytes + at + 2);
            format.rate = u32(bytes + at + 4);
            format.bits = u16(bytes + at + 14);
            if (!format.valid()) return false;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // A data size larger than the bytes present, as in a cut-off file, is reduced to what
            // is there.
            std::size_t data = std::min<std::size_t>(chunk, left);
            // Drops a partial last frame: with 4-byte blocks, 1003 bytes become 1000.
            data -= data % format.block_align();
            if (data > kMaxDecodedBytes) return false;
            out = WavLayout{format, at, data};
            return true;
        }
        if (chunk > left) return false;
        at += chunk;
        // Some files leave the pad byte out; a nonzero byte here is then taken as the start of the
        // next chunk's id.
        if ((chunk & 1) != 0 && at < size && bytes[at] == 0) ++at;  // the pad byte, when there is one
    }
    return false;
}

namespace {

class WavStream final : public AudioStream {
public:
    WavStream(SharedBytes bytes, const WavLayout& layout) : bytes_(std::move(bytes)), layout_(layout) {}

    // Reports 16 bits even for 8-bit data, since read() widens it.
    PcmFormat format() const override { return PcmFormat{layout_.format.channels, layout_.format.rate, 16}; }

    std::size_t read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t block = layout_.format.block_align();
        // position_ stays a multiple of block and at most data_size, so this cannot wrap; at the
        // end it is 0 and read() returns 0.
        const std::size_t available = (layout_.data_size - position_) / block;
        const std::size_t count = std::min(frames, available);
        const std::uint8_t* from = bytes_->data() + layout_.data_offset + position_;
        const std::size_t samples = count * layout_.format.channels;
        if (layout_.format.bits == 16) {
            std::memcpy(out, from, samples * 2);
        } else {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>((from[i] - 128) * 256);
        }
        position_ += count * block;
        return count;
    }

    bool rewind() override
    {
        position_ = 0;
        return true;
    }

    // Positions count bytes of the 16-bit output, as for every sampled stream.
    bool seek(std::uint64_t position) override
    {
        const std::uint64_t frame = position / format().block_align();
        const std::uint64_t target = frame * layout_.format.block_align();
        // The exact end is accepted, and the next read() gives 0 frames; a refused seek leaves the
        // position as it was.
        if (target > layout_.data_size) return false;
        position_ = static_cast<std::size_t>(target);
        return true;
    }

private:
    SharedBytes bytes_;
    WavLayout layout_;
    std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<AudioStream> open_wav_stream(SharedBytes bytes)
{
    WavLayout layout;
    if (!bytes || !parse_wav(bytes->data(), bytes->size(), layout)) return nullptr;
    return std::make_unique<WavStream>(std::move(bytes), layout);
}

}  // namespace platform
