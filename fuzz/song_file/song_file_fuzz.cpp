// Fuzz target for songs: the first byte of the input picks the file's extension, the rest is
// the file. It is loaded through the music player's open path (streams for ".wav", ".ogg" and
// ".mp3", a module for the rest), and decoded as the mixer would: a stretch read, a rewind and
// a seek, each read giving no more frames than asked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/media/BassMusicInterface.h"
#include "fuzz/media_fuzz_file.h"
#include "platform/audio_decoders.h"

namespace {

constexpr std::array<const char*, 8> kExtensions = {".wav", ".ogg", ".mp3", ".mod", ".xm", ".s3m", ".it", ".mid"};
constexpr std::size_t kChunk = 4096;     // frames a read asks for
constexpr std::size_t kMostFrames = 32768;  // frames decoded per stretch

Lumo::BassMusicInterface& player() {
    static Lumo::BassMusicInterface instance(platform::WindowId{1});
    return instance;
}

void ReadStretch(platform::AudioStream& stream) {
    const platform::PcmFormat format = stream.format();
    media_fuzz::Check(format.channels >= 1 && format.channels <= 2 && format.bits == 16, "a stream delivers 16-bit mono or stereo");
    std::vector<std::int16_t> samples(kChunk * format.channels);
    for (std::size_t done = 0; done < kMostFrames;) {
        const std::size_t got = stream.read(samples.data(), kChunk);
        media_fuzz::Check(got <= kChunk, "no more frames than asked");
        if (got < kChunk) break;
        done += got;
    }
}

void Decode(std::unique_ptr<platform::AudioStream> stream) {
    if (!stream) return;
    ReadStretch(*stream);
    if (stream->rewind()) ReadStretch(*stream);
    if (stream->seek(1)) ReadStretch(*stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t kind = data[0] % kExtensions.size();
    const std::string path = media_fuzz::scratch().Write(std::string("input") + kExtensions[kind], data + 1, size - 1);
    if (player().LoadSong(1, path)) player().UnloadSong(1);

    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size);
    if (kind < 3) {
        // As the player opens a stream: the first reader that takes the bytes.
        std::unique_ptr<platform::AudioStream> stream = platform::open_wav_stream(bytes);
        if (!stream) stream = platform::open_ogg_stream(bytes);
        if (!stream) stream = platform::open_mp3_stream(bytes);
        Decode(std::move(stream));
    } else {
        Decode(platform::open_module_stream(bytes->data(), bytes->size()));
    }
    return 0;
}
