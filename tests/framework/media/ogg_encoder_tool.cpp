// Test helper program: encodes raw 16-bit samples as Ogg Vorbis.
//     harvora_test_ogg_encoder <channels> <rate> <raw input> <ogg output>
// It runs apart from the tests because libvorbis and the integer decoder the program uses
// define the same symbols.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Encodes interleaved 16-bit samples as an Ogg Vorbis stream.
static std::string Encode(int channels, int rate, const std::vector<std::int16_t>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    std::string out;
    auto take = [&](ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) take(page);
    const std::size_t frames = samples.size() / channels;
    std::size_t at = 0;
    bool end = false;
    while (!end) {
        const std::size_t count = std::min<std::size_t>(1024, frames - at);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    take(page);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
        if (count == 0 && !end) {
            while (ogg_stream_flush(&stream, &page) != 0) take(page);
            end = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const int channels = std::atoi(argv[1]);
    const int rate = std::atoi(argv[2]);
    std::vector<std::int16_t> samples;
    if (FILE* in = std::fopen(argv[3], "rb")) {
        std::int16_t buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 2, 4096, in)) > 0) samples.insert(samples.end(), buffer, buffer + got);
        std::fclose(in);
    }
    const std::string ogg = Encode(channels, rate, samples);
    FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) return 1;
    const bool ok = std::fwrite(ogg.data(), 1, ogg.size(), out) == ogg.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
