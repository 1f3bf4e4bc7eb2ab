// The Ogg Vorbis side of the sound benchmark, run as its own program:
//     bench_sound_vorbis_reference encode <file>   writes 10 s of 44.1 kHz stereo Ogg Vorbis
//     bench_sound_vorbis_reference decode <file>   prints the nanoseconds libvorbisfile takes
//                                                  to decode 10 ms of it, on average
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;

int Encode(const char* path)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 2, kRate, 0.5f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_packet a, b, c;
    vorbis_analysis_headerout(&dsp, &comment, &a, &b, &c);
    ogg_stream_packetin(&stream, &a);
    ogg_stream_packetin(&stream, &b);
    ogg_stream_packetin(&stream, &c);
    ogg_page page;
    auto write = [&] {
        std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out);
    };
    while (ogg_stream_flush(&stream, &page) != 0) write();
    const int frames = kRate * kSeconds;
    for (int at = 0; at <= frames; at += 1024) {
        const int count = std::min(1024, frames - at);
        if (count <= 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i) {
                const double t = static_cast<double>(at + i) / kRate;
                buffer[0][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 3000 * t));
                buffer[1][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660 * t));
            }
            vorbis_analysis_wrote(&dsp, count);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) write();
            }
        }
        if (count <= 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) write();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0 ? 0 : 1;
}

int Decode(const char* path)
{
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) return 1;
    constexpr int kBlockBytes = 441 * 4;  // 10 ms of 16-bit stereo
    std::vector<char> block(kBlockBytes);
    const int blocks = kSeconds * 100 * 3;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < blocks; ++n) {
        int done = 0;
        while (done < kBlockBytes) {
            int section = 0;
            const long got = ov_read(&file, block.data() + done, kBlockBytes - done, 0, 2, 1, &section);
            if (got <= 0) {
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
