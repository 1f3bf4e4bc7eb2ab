#include "tools/moviegen/LogoFrames.h"

#include <algorithm>

namespace moviegen {

namespace {

// The background the logo settles on.
constexpr int kGreen[3] = {24, 56, 32};

std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// The source over the background by its alpha, rounded.
std::uint32_t Over(std::uint32_t source, std::uint32_t background)
{
    const std::uint32_t alpha = source >> 24;
    std::uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t value = (Channel(source, shift) * alpha + Channel(background, shift) * (255 - alpha) + 127) / 255;
        out |= value << shift;
    }
    return out;
}

}  // namespace

std::vector<std::uint32_t> LogoFrame(const Picture& logo, int index, int count, int width, int height)
{
    const int half = std::max(1, count / 2);
    const int step = std::min(index, half);  // 0 .. half: how far the growing has come
    std::uint32_t background = 0xFF000000u;
    for (int channel = 0; channel < 3; ++channel)
        background |= static_cast<std::uint32_t>(kGreen[channel] * step / half) << (16 - 8 * channel);
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, background);

    // A third of the size at the start, the whole size from the middle on.
    const int shownWidth = std::max(1, (logo.width * (half + 2 * step)) / (3 * half));
    const int shownHeight = std::max(1, (logo.height * (half + 2 * step)) / (3 * half));
    const int left = (width - shownWidth) / 2;
    const int top = (height - shownHeight) / 2;
    for (int y = 0; y < shownHeight; ++y) {
        const int sy = y * logo.height / shownHeight;
        for (int x = 0; x < shownWidth; ++x) {
            const int sx = x * logo.width / shownWidth;
            std::uint32_t& pixel = frame[static_cast<std::size_t>(top + y) * width + left + x];
            pixel = Over(logo.argb[static_cast<std::size_t>(sy) * logo.width + sx], pixel);
        }
    }
    return frame;
}

}  // namespace moviegen
