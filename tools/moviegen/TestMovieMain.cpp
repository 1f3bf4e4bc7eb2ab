// testmovie: writes an Ogg Theora movie of any size and rate, for the tests and the fuzz seeds
// of the movie player: `coded` frames of a moving pattern, the last of them followed by
// `empty` frames that only show it again (packets of no bytes).
//
//     testmovie [--frame=<w>x<h>] [--offset=<x>,<y>] [--flat]
//               <width> <height> <rate numerator> <rate denominator> <coded> <empty> <out.ogv>
//
// Width and height are the picture's, 16 at least. The coded frame is the picture padded to
// whole blocks of 16, or the --frame given (multiples of 16), with the picture at --offset from
// its top left (the stream holds the offsets from the left and from the bottom, 255 at most).
// --flat writes the coded frames as flat grey key frames without the encoder, so a header may
// declare a frame of any size the stream holds (1,048,560 pixels a side) in a file of a few
// kilobytes. A movie of 4096 x 4096 pixels at 1000 frames a second with one coded and 3000
// empty frames is a few kilobytes too: what hostile files look like.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/moviegen/FlatMovie.h"
#include "tools/moviegen/TheoraWriter.h"
#include "tools/tool_output/OutputFile.h"

namespace {

// The largest side the encoder is given: its frames are made and converted in memory.
constexpr long long kMostEncodedSide = 65520;
// The largest side a stream's header holds.
constexpr long long kMostDeclaredSide = 0xFFFF * 16;

// A whole number from an argument, or -1.
long long Number(std::string_view text)
{
    const std::string whole(text);
    char* end = nullptr;
    const long long value = std::strtoll(whole.c_str(), &end, 10);
    return end != whole.c_str() && *end == '\0' && value >= 0 ? value : -1;
}

// Two whole numbers split by `separator`, or false.
bool Pair(std::string_view text, char separator, long long& first, long long& second)
{
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return false;
    first = Number(text.substr(0, at));
    second = Number(text.substr(at + 1));
    return first >= 0 && second >= 0;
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

int Usage()
{
    std::fprintf(stderr, "usage: testmovie [--frame=<w>x<h>] [--offset=<x>,<y>] [--flat] <width> <height> "
                         "<rate numerator> <rate denominator> <coded> <empty> <out.ogv>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long long frameWidth = 0, frameHeight = 0, offsetX = 0, offsetY = 0;
    bool flat = false;
    int first = 1;
    for (; first < argc && std::string_view(argv[first]).starts_with("--"); ++first) {
        const std::string_view option(argv[first]);
        if (option.starts_with("--frame=")) {
            if (!Pair(option.substr(8), 'x', frameWidth, frameHeight))
                return Usage();
        } else if (option.starts_with("--offset=")) {
            if (!Pair(option.substr(9), ',', offsetX, offsetY))
                return Usage();
        } else if (option == "--flat") {
            flat = true;
        } else {
            return Usage();
        }
    }
    if (argc - first != 7)
        return Usage();
    char** words = argv + first;
    const long long width = Number(words[0]), height = Number(words[1]);
    const long long numerator = Number(words[2]), denominator = Number(words[3]);
    const long long coded = Number(words[4]), empty = Number(words[5]);
    const long long mostSide = flat ? kMostDeclaredSide : kMostEncodedSide;
    if (frameWidth == 0)
        frameWidth = (width + 15) / 16 * 16;
    if (frameHeight == 0)
        frameHeight = (height + 15) / 16 * 16;
    if (width < 16 || height < 16 || frameWidth % 16 != 0 || frameHeight % 16 != 0 || frameWidth > mostSide ||
        frameHeight > mostSide || offsetX > 255 || offsetX + width > frameWidth || offsetY + height > frameHeight ||
        frameHeight - height - offsetY > 255 || numerator <= 0 || denominator <= 0 || numerator > UINT32_MAX ||
        denominator > UINT32_MAX || coded <= 0 || coded > 100000 || empty < 0 || empty >= (1 << 30)) {
        std::fprintf(stderr, "testmovie: a picture of 16 pixels a side at least in a frame of multiples of 16 that "
                             "holds it, a rate above 0 and one coded frame at least\n");
        return 2;
    }
    try {
        moviegen::MovieFormat format;
        format.width = static_cast<int>(width);
        format.height = static_cast<int>(height);
        format.frameWidth = static_cast<int>(frameWidth);
        format.frameHeight = static_cast<int>(frameHeight);
        format.pictureX = static_cast<int>(offsetX);
        format.pictureY = static_cast<int>(offsetY);
        format.rateNumerator = static_cast<std::uint32_t>(numerator);
        format.rateDenominator = static_cast<std::uint32_t>(denominator);
        format.keyFrameSpacing = std::max(64, static_cast<int>(empty) + 1);
        std::string bytes;
        if (flat) {
            bytes = moviegen::FlatMovie(format, static_cast<int>(coded), static_cast<int>(empty));
        } else {
            moviegen::TheoraWriter writer(format);
            for (int index = 0; index < coded; ++index) {
                const bool last = index == coded - 1;
                writer.Add(PatternFrame(format.width, format.height, index), last, last ? static_cast<int>(empty) : 0);
            }
            bytes = writer.Bytes();
        }
        if (!tool_output::WriteOutput(words[6], bytes)) {
            std::fprintf(stderr, "testmovie: %s: cannot be written\n", words[6]);
            return 1;
        }
    } catch (const std::runtime_error& failure) {
        std::fprintf(stderr, "testmovie: %s\n", failure.what());
        return 1;
    }
    return 0;
}
