#pragma once
// Sound files that tests make themselves: PCM WAV images, a tiny ProTracker module, and Ogg
// Vorbis streams encoded on the spot (link vorbisenc for MakeOgg).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef HARVORA_TEST_OGG_ENCODER
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
extern char** environ;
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

// MPEG-1 layer III, 44100 Hz mono, 128 kbit/s: `frames` frames of digital silence (side
// information and main data all zero), 1152 samples each.
inline std::string SilentMp3(int frames)
{
    std::string frame(417, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0xC0);
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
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

#ifdef HARVORA_TEST_OGG_ENCODER
// Encodes interleaved 16-bit samples as an Ogg Vorbis stream. The encoder runs as its own
// program (built with the tests): libvorbis and the program's integer decoder define the same
// symbols and cannot share one process.
inline std::string MakeOgg(int channels, int rate, const std::vector<std::int16_t>& samples)
{
    char raw_name[] = "/tmp/harvora-ogg-XXXXXX";
    const int fd = mkstemp(raw_name);
    if (fd < 0) return {};
    const std::string raw(raw_name);
    const std::string ogg = raw + ".ogg";
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * 2;
    while (left > 0) {
        const ssize_t n = write(fd, bytes, left);
        if (n <= 0) break;
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    close(fd);
    const std::string ch = std::to_string(channels);
    const std::string hz = std::to_string(rate);
    char* argv[] = {const_cast<char*>(HARVORA_TEST_OGG_ENCODER), const_cast<char*>(ch.c_str()),
                    const_cast<char*>(hz.c_str()), const_cast<char*>(raw.c_str()), const_cast<char*>(ogg.c_str()),
                    nullptr};
    pid_t pid = 0;
    std::string out;
    if (posix_spawn(&pid, HARVORA_TEST_OGG_ENCODER, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (FILE* f = std::fopen(ogg.c_str(), "rb")) {
            char buffer[4096];
            std::size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
            std::fclose(f);
        }
    }
    std::remove(raw.c_str());
    std::remove(ogg.c_str());
    return out;
}
#endif

}  // namespace testaudio
