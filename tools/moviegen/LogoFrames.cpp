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

Picture FitPicture(const Picture& picture, int width, int height)
{
    if (picture.width <= width && picture.height <= height)
        return picture;
    // The scale is the smaller of the two ratios, kept as a fraction num / den.
    const bool byWidth = static_cast<long long>(width) * picture.height <= static_cast<long long>(height) * picture.width;
    const long long num = byWidth ? width : height;
    const long long den = byWidth ? picture.width : picture.height;
    Picture fitted;
    fitted.width = std::max(1, static_cast<int>(picture.width * num / den));
    fitted.height = std::max(1, static_cast<int>(picture.height * num / den));
    fitted.argb.resize(static_cast<std::size_t>(fitted.width) * fitted.height);
    for (int y = 0; y < fitted.height; ++y) {
        const int y0 = y * picture.height / fitted.height;
        const int y1 = std::max(y0 + 1, (y + 1) * picture.height / fitted.height);
        for (int x = 0; x < fitted.width; ++x) {
            const int x0 = x * picture.width / fitted.width;
            const int x1 = std::max(x0 + 1, (x + 1) * picture.width / fitted.width);
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t pixel = picture.argb[static_cast<std::size_t>(sy) * picture.width + sx];
                    for (int channel = 0; channel < 4; ++channel)
                        sum[channel] += Channel(pixel, 24 - 8 * channel);
                }
            const std::uint32_t count = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
            std::uint32_t out = 0;
            for (int channel = 0; channel < 4; ++channel)
                out |= ((sum[channel] + count / 2) / count) << (24 - 8 * channel);
            fitted.argb[static_cast<std::size_t>(y) * fitted.width + x] = out;
        }
    }
    return fitted;
}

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
