// Test helper program: encodes raw 16-bit samples as Ogg Vorbis.
//     harvora_test_ogg_encoder <channels> <rate> <raw input> <ogg output>
// It runs apart from the tests because libvorbis and the integer decoder the program uses
// define the same symbols.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/vorbis_encode.h"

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
    const std::string ogg = testaudio::EncodeVorbis(channels, rate, samples);
    FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) return 1;
    const bool ok = std::fwrite(ogg.data(), 1, ogg.size(), out) == ogg.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
