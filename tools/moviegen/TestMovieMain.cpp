// testmovie: writes an Ogg Theora movie of any size and rate, for the tests and the fuzz seeds
// of the movie player: `coded` frames of a moving pattern, the last of them followed by
// `empty` frames that only show it again (packets of no bytes).
//
//     testmovie <width> <height> <rate numerator> <rate denominator> <coded> <empty> <out.ogv>
//
// Width and height are multiples of 16. A movie of 4096 x 4096 pixels at 1000 frames a second
// with one coded and 3000 empty frames is a few kilobytes: what a hostile file looks like.
// Width and height are 16 at least.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/moviegen/TheoraWriter.h"
#include "tools/tool_output/OutputFile.h"

namespace {

// A whole number from an argument, or -1.
long long Number(const char* text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 ? value : -1;
}

// A grey picture with a white square that moves by eight pixels a frame: each frame differs
// from the one before, and a picture of any size stays a few bytes.
std::vector<std::uint32_t> PatternFrame(int width, int height, int index)
{
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height, 0xFF808080u);
    const int side = 16;
    const int left = (8 * index) % (width - side + 1);
    const int top = (8 * index / (width - side + 1) * side) % (height - side + 1);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            argb[static_cast<std::size_t>(y) * width + x] = 0xFFFFFFFFu;
    return argb;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: testmovie <width> <height> <rate numerator> <rate denominator> <coded> <empty> "
                             "<out.ogv>\n");
        return 2;
    }
    const long long width = Number(argv[1]), height = Number(argv[2]);
    const long long numerator = Number(argv[3]), denominator = Number(argv[4]);
    const long long coded = Number(argv[5]), empty = Number(argv[6]);
    if (width <= 0 || height <= 0 || width % 16 != 0 || height % 16 != 0 || width > 65520 || height > 65520 ||
        numerator <= 0 || denominator <= 0 || numerator > UINT32_MAX || denominator > UINT32_MAX || coded <= 0 ||
        coded > 100000 || empty < 0 || empty >= (1 << 30)) {
        std::fprintf(stderr, "testmovie: a size of multiples of 16, a rate above 0 and one coded frame at least\n");
        return 2;
    }
    try {
        moviegen::MovieFormat format;
        format.width = static_cast<int>(width);
        format.height = static_cast<int>(height);
        format.rateNumerator = static_cast<std::uint32_t>(numerator);
        format.rateDenominator = static_cast<std::uint32_t>(denominator);
        format.keyFrameSpacing = std::max(64, static_cast<int>(empty) + 1);
        moviegen::TheoraWriter writer(format);
        for (int index = 0; index < coded; ++index) {
            const bool last = index == coded - 1;
            writer.Add(PatternFrame(format.width, format.height, index), last, last ? static_cast<int>(empty) : 0);
        }
        if (!tool_output::WriteOutput(argv[7], writer.Bytes())) {
            std::fprintf(stderr, "testmovie: %s: cannot be written\n", argv[7]);
            return 1;
        }
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "testmovie: %s\n", failure.what());
        return 1;
    }
    return 0;
}
