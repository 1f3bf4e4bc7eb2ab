// Fuzz target for font files through the platform's rasteriser, as system fonts and the fonts
// the content tools bake are opened: the input is one font file, opened at two pixel sizes.
// Its metrics stay sane, and every character drawn stays inside the clip it is drawn with.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/media_fuzz_file.h"
#include "platform/font_raster.h"

namespace {

constexpr int kSide = 64;     // the coverage buffer, kSide x kSide
constexpr int kClip = 16;     // drawn only inside [kClip, kSide - kClip) each way
constexpr std::uint8_t kGuard = 0x5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = media_fuzz::scratch().Write("input.ttf", data, size);
    for (const int pixels : {9, 24}) {
        const auto font = platform::RasterFont::open_file(path, pixels);
        if (!font) return 0;
        const platform::RasterFontMetrics& metrics = font->metrics();
        media_fuzz::Check(metrics.underline_thickness >= 1 && metrics.underline_offset >= 0, "underline is drawable");
        std::vector<std::uint8_t> coverage(kSide * kSide, kGuard);
        for (std::size_t y = kClip; y < kSide - kClip; ++y)
            std::fill_n(coverage.begin() + static_cast<std::ptrdiff_t>(y * kSide + kClip), kSide - 2 * kClip, 0);
        constexpr std::array<std::uint32_t, 7> codes = {'A', 'g', ' ', '0', 0xE9, 0x20AC, 0xFFFD};
        std::uint32_t previous = 0;
        for (const std::uint32_t code : codes) {
            const int advance = font->advance(code);
            media_fuzz::Check(font->advance(code) == advance, "advances are the same each time");
            (void)font->kerning(previous, code);
            previous = code;
            for (const int pen : {kClip - 40, kSide / 2, kSide + 10})
                font->render(code, coverage.data(), kSide, pen, kSide / 2, kClip, kClip, kSide - 2 * kClip, kSide - 2 * kClip);
        }
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inside = x >= kClip && x < kSide - kClip && y >= kClip && y < kSide - kClip;
                if (!inside) media_fuzz::Check(coverage[static_cast<std::size_t>(y * kSide + x)] == kGuard, "nothing is drawn outside the clip");
            }
    }
    return 0;
}
