#include "tools/moviegen/LogoFrames.h"

#include <algorithm>
#include <cstdlib>

namespace moviegen {

namespace {

// The band of light: its half width along the frame's rows, and how far it lifts a pixel
// towards white at its middle (of 255).
constexpr int kShineHalfWidth = 60;
constexpr int kShineStrength = 96;

std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// The source over opaque black by its alpha, rounded.
std::uint32_t OverBlack(std::uint32_t source)
{
    const std::uint32_t alpha = source >> 24;
    std::uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= ((Channel(source, shift) * alpha + 127) / 255) << shift;
    return out;
}

// The pixel lifted towards white by lift / 255.
std::uint32_t Lighten(std::uint32_t pixel, int lift)
{
    std::uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const int value = static_cast<int>(Channel(pixel, shift));
        out |= static_cast<std::uint32_t>(value + ((255 - value) * lift + 127) / 255) << shift;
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
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, 0xFF000000u);
    const int left = (width - logo.width) / 2;
    const int top = (height - logo.height) / 2;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            frame[static_cast<std::size_t>(top + y) * width + left + x] =
                OverBlack(logo.argb[static_cast<std::size_t>(y) * logo.width + x]);

    // The band's middle runs along x + y / 2 = centre, from wholly left of the picture to wholly
    // right of it while the frame goes from a quarter to three quarters of the movie.
    const int first = count / 4;
    const int last = std::max(first + 1, count - count / 4);
    if (index <= first || index >= last)
        return frame;
    const int from = left + top / 2 - kShineHalfWidth;
    const int to = left + logo.width + (top + logo.height) / 2 + kShineHalfWidth;
    const int centre = from + (to - from) * (index - first) / (last - first);
    for (int y = top; y < top + logo.height; ++y) {
        for (int x = left; x < left + logo.width; ++x) {
            const int distance = std::abs(x + y / 2 - centre);
            if (distance >= kShineHalfWidth)
                continue;
            std::uint32_t& pixel = frame[static_cast<std::size_t>(y) * width + x];
            pixel = Lighten(pixel, kShineStrength * (kShineHalfWidth - distance) / kShineHalfWidth);
        }
    }
    return frame;
}

}  // namespace moviegen
