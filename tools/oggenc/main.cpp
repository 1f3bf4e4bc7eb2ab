// oggenc: encodes one channel of 16-bit little-endian samples, read from standard input, as
// an Ogg Vorbis stream on standard output, at quality 3 (variable bit rate).
//
//     oggenc <rate> <serial>
//
// The serial number of the stream is given, so the same samples always give the same bytes
// with the same libvorbis. The program links libvorbis and nothing of the game: the game's
// integer decoder defines the same symbols. sfxgen runs it (ogg_encoder_run.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/oggenc/vorbis_writer.h"
#include "tools/table_reader/table_reader.h"

namespace {

constexpr float kQuality = 0.3f;  // libvorbis' scale of -0.1 to 1: quality 3

}  // namespace

int main(int argc, char** argv) {
    long rate = 0;
    long serial = 0;
    if (argc != 3 || !harvora::tools::ParseInteger(argv[1], 8000, 192000, rate) ||
        !harvora::tools::ParseInteger(argv[2], 0, 4294967295L, serial)) {
        std::fprintf(stderr, "usage: oggenc <rate 8000 to 192000> <serial 0 to 4294967295> < samples > stream.ogg\n");
        return 2;
    }
    std::vector<std::int16_t> samples;
    unsigned char block[65536];
    std::string pending;
    while (const std::size_t got = std::fread(block, 1, sizeof block, stdin)) pending.append(reinterpret_cast<const char*>(block), got);
    if (std::ferror(stdin) != 0 || pending.size() % 2 != 0) {
        std::fprintf(stderr, "oggenc: the input is not whole 16-bit samples\n");
        return 1;
    }
    for (std::size_t i = 0; i < pending.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(pending[i]) |
                                                    static_cast<unsigned char>(pending[i + 1]) << 8));
    const std::string stream =
        vorbis_writer::EncodeVorbis(1, static_cast<int>(rate), kQuality, static_cast<std::uint32_t>(serial), samples);
    if (stream.empty()) {
        std::fprintf(stderr, "oggenc: libvorbis refuses %ld Hz at quality 3\n", rate);
        return 1;
    }
    if (std::fwrite(stream.data(), 1, stream.size(), stdout) != stream.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "oggenc: cannot write the stream\n");
        return 1;
    }
    return 0;
}
