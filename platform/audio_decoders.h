#pragma once
// Decoders for the sound formats the program plays: Ogg Vorbis (Tremor), MP3 (libmpg123),
// tracker modules (libopenmpt) and RIFF WAVE streams. Every length a file gives is checked
// against the bytes there are and against kMaxDecodedBytes, so a damaged or hostile file
// cannot make a decoder allocate without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"

namespace platform {

// Decoded sounds are refused above this size (about 12 minutes of 44.1 kHz 16-bit stereo).
inline constexpr std::uint64_t kMaxDecodedBytes = 128ull << 20;
// Song files are refused above this size.
inline constexpr std::uint64_t kMaxSongFileBytes = 64ull << 20;

// Where a decoder reads its bytes: the caller's file functions, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;  // closes what the source opened
    virtual std::size_t read(void* out, std::size_t bytes) = 0;
    // whence as fseek: 0 from the start, 1 from here, 2 from the end. False on failure.
    virtual bool seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t tell() = 0;
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A source over bytes in memory, shared with whoever else holds them.
std::unique_ptr<ByteSource> memory_source(SharedBytes bytes);

// Ogg Vorbis through Tremor. 16-bit output at the stream's rate and channel count (streams
// with more than 2 channels, or a rate outside 1000..192000, are refused).
class OggDecoder {
public:
    // Null when the source is not an Ogg Vorbis stream.
    static std::unique_ptr<OggDecoder> open(std::unique_ptr<ByteSource> source);
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    PcmFormat format() const { return format_; }
    // Frames of the whole stream; negative when unknown or damaged.
    std::int64_t total_frames();
    // Up to `bytes` bytes of 16-bit little-endian PCM; 0 at the end, negative on a damaged
    // stream.
    long read_bytes(void* out, int bytes);
    bool seek_frame(std::uint64_t frame);

private:
    struct Impl;
    explicit OggDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    PcmFormat format_;
};

// Decodes a whole Ogg Vorbis or MP3 file held in memory. False (and `out` untouched) for a
// damaged file or one that decodes beyond kMaxDecodedBytes.
bool decode_ogg(std::unique_ptr<ByteSource> source, PcmData& out);
bool decode_mp3(SharedBytes bytes, PcmData& out);

// Where the PCM data of a RIFF WAVE image lies. Chunks of odd length may or may not be
// followed by a pad byte: a zero byte after one is taken as the pad. The data is cut to the
// bytes there are.
struct WavLayout {
    PcmFormat format;
    std::size_t data_offset = 0;
    std::size_t data_size = 0;
};
bool parse_wav(const std::uint8_t* bytes, std::size_t size, WavLayout& out);

// Streams for the mixer; null when the bytes are not of that kind. Each keeps the shared
// bytes while it exists.
std::unique_ptr<AudioStream> open_wav_stream(SharedBytes bytes);
std::unique_ptr<AudioStream> open_ogg_stream(SharedBytes bytes);
std::unique_ptr<AudioStream> open_mp3_stream(SharedBytes bytes);
// A tracker module (MOD, XM, S3M, IT and the rest libopenmpt reads); the module takes its own
// copy of the bytes. Rendered at 44100 Hz stereo. Positions are orders (row 0).
std::unique_ptr<AudioStream> open_module_stream(const std::uint8_t* bytes, std::size_t size);

}  // namespace platform
