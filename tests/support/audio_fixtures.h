#pragma once
// Sound files that tests make themselves: PCM WAV images, a tiny ProTracker module, and Ogg
// Vorbis streams encoded on the spot (link vorbisenc for MakeOgg).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef HARVORA_TEST_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace testaudio {

inline void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutBe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct Chunk {
    std::string id;
    std::string body;
    bool pad = false;  // a pad byte after an odd body
};

inline std::string Riff(const std::vector<Chunk>& chunks)
{
    std::string body = "WAVE";
    for (const auto& c : chunks) {
        body += c.id;
        Put(body, static_cast<std::uint32_t>(c.body.size()), 4);
        body += c.body;
        if (c.pad && c.body.size() % 2 == 1) body.push_back('\0');
    }
    std::string out = "RIFF";
    Put(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

inline std::string Fmt(int channels, int rate, int bits, int tag = 1)
{
    std::string f;
    Put(f, tag, 2);
    Put(f, channels, 2);
    Put(f, rate, 4);
    Put(f, rate * channels * bits / 8, 4);
    Put(f, channels * bits / 8, 2);
    Put(f, bits, 2);
    return f;
}

inline std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string out(samples.size() * 2, '\0');
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

inline std::string Wav16(int channels, int rate, const std::vector<std::int16_t>& samples)
{
    return Riff({{"fmt ", Fmt(channels, rate, 16)}, {"data", Samples16(samples)}});
}

inline std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t value, int channels = 1)
{
    return std::vector<std::int16_t>(frames * channels, value);
}

inline std::vector<std::int16_t> Sine(std::size_t frames, double hz, int rate, double amplitude = 16000)
{
    std::vector<std::int16_t> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    return out;
}

// A 4-channel ProTracker module of two orders, each pattern two rows at one tick a row (about
// 40 ms a pattern): order 0 (pattern 0) starts a looping square wave on channel 0; order 1
// (pattern 1) sets that channel's volume to 0. So playing from order 0 sounds, from order 1
// is silent, and the whole song lasts about 80 ms.
inline std::string TinyMod()
{
    std::string out(20, '\0');
    std::memcpy(out.data(), "harvora test", 12);
    for (int s = 0; s < 31; ++s) {
        std::string sample(22, '\0');
        if (s == 0) {
            PutBe(sample, 32, 2);  // length in words
            sample.push_back(0);   // finetune
            sample.push_back(64);  // volume
            PutBe(sample, 0, 2);   // repeat start
            PutBe(sample, 32, 2);  // repeat length
        } else {
            PutBe(sample, 0, 2);
            sample.push_back(0);
            sample.push_back(0);
            PutBe(sample, 0, 2);
            PutBe(sample, 1, 2);
        }
        out += sample;
    }
    out.push_back(2);    // song length
    out.push_back(127);  // restart
    std::string orders(128, '\0');
    orders[1] = 1;
    out += orders;
    out += "M.K.";
    auto cell = [](int sample, int period, int effect, int param) {
        std::string c(4, '\0');
        c[0] = static_cast<char>((sample & 0xF0) | ((period >> 8) & 0x0F));
        c[1] = static_cast<char>(period & 0xFF);
        c[2] = static_cast<char>(((sample & 0x0F) << 4) | (effect & 0x0F));
        c[3] = static_cast<char>(param);
        return c;
    };
    for (int pattern = 0; pattern < 2; ++pattern) {
        for (int row = 0; row < 64; ++row) {
            for (int channel = 0; channel < 4; ++channel) {
                if (row == 0 && channel == 0)
                    out += pattern == 0 ? cell(1, 428, 0xF, 1) : cell(0, 0, 0xC, 0);
                else if (row == 0 && channel == 1)
                    out += cell(0, 0, 0xF, 1);
                else if (row == 1 && channel == 0)
                    out += cell(0, 0, 0xD, 0);  // next pattern
                else
                    out += cell(0, 0, 0, 0);
            }
        }
    }
    for (int i = 0; i < 64; ++i) out.push_back(static_cast<char>(i < 32 ? 100 : -100));
    return out;
}

#ifdef HARVORA_TEST_VORBISENC
// Encodes interleaved 16-bit samples as an Ogg Vorbis stream.
inline std::string MakeOgg(int channels, int rate, const std::vector<std::int16_t>& samples)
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
#endif

}  // namespace testaudio
