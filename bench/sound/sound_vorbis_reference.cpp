// The Ogg Vorbis side of the sound benchmark, run as its own program:
//     bench_sound_vorbis_reference encode <file>   writes 10 s of 44.1 kHz stereo Ogg Vorbis
//     bench_sound_vorbis_reference decode <file>   prints the nanoseconds libvorbisfile takes
//                                                  to decode 10 ms of it, on average
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/vorbis_encode.h"

namespace {

// Synthesises a test tone and compresses it to a file, or times block-by-block decoding of such a
// file. The modes share only that file and kSeconds, so an encode run must come first. The exit
// code is 0 on success, 1 when a step fails, 2 for bad arguments.
constexpr int kRate = 44100;
constexpr int kSeconds = 10;

int Encode(const char* path)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate) * kSeconds * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The two amplitudes sum to at most 12000, well inside the 16-bit range, so the cast
        // cannot overflow.
        samples[2 * i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 3000 * t)));
        samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * M_PI * 660 * t)));
    }
    const std::string ogg = testaudio::EncodeVorbis(2, kRate, samples);
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    const bool ok = std::fwrite(ogg.data(), 1, ogg.size(), out) == ogg.size();
    // fclose comes first so the file is closed even after a short write; it also reports buffered
    // data that failed to flush.
    return std::fclose(out) == 0 && ok && !ogg.empty() ? 0 : 1;
}

int Decode(const char* path)
{
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) return 1;
    constexpr int kBlockBytes = 441 * 4;  // 10 ms of 16-bit stereo
    std::vector<char> block(kBlockBytes);
    // 10 * 100 * 3 = 3000 blocks, 30 s of audio, so a 10 s file is played three times.
    const int blocks = kSeconds * 100 * 3;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < blocks; ++n) {
        int done = 0;
        // ov_read may return fewer bytes than asked, so a block is gathered over several calls.
        while (done < kBlockBytes) {
            int section = 0;
            const long got = ov_read(&file, block.data() + done, kBlockBytes - done, 0, 2, 1, &section);
            if (got <= 0) {
                // At the end of the stream, rewind and go on filling the same block.
                ov_pcm_seek(&file, 0);
                continue;
            }
            done += static_cast<int>(got);
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ov_clear(&file);
    std::printf("%.1f\n", std::chrono::duration<double, std::nano>(elapsed).count() / blocks);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    if (std::strcmp(argv[1], "encode") == 0) return Encode(argv[2]);
    if (std::strcmp(argv[1], "decode") == 0) return Decode(argv[2]);
    return 2;
}
