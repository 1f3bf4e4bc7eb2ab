// The platform's font rasteriser on damaged font files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font_raster.h"

namespace {

long peak_resident_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A small TrueType font, found by fuzzing, whose glyph outlines scale to many thousand pixels a
// side. Rasterised whole, each glyph cleared a bitmap of hundreds of megabytes for the few pixels
// inside the clip, and opening and drawing the font took a minute.
TEST(FontRaster, AGlyphOfAHugeOutlineIsNotRasterisedWhole) {
    // Built by appending: GCC 12 at -O2 misreads string + "text" as a copy out of bounds.
    std::string path = HARVORA_TEST_FIXTURES;
    path += "/platform/glyph_of_huge_outline.ttf";
    const long before_kb = peak_resident_kb();
    constexpr int kSide = 64;
    for (const int pixels : {9, 24}) {
        const auto font = platform::RasterFont::open_file(path, pixels);
        ASSERT_NE(font, nullptr) << "the font opens; only its glyphs are out of measure";
        std::vector<std::uint8_t> coverage(kSide * kSide, 0);
        for (const std::uint32_t code : std::array<std::uint32_t, 7>{'A', 'g', ' ', '0', 0xE9, 0x20AC, 0xFFFD})
            font->render(code, coverage.data(), kSide, kSide / 2, kSide / 2, 0, 0, kSide, kSide);
    }
    EXPECT_LT(peak_resident_kb() - before_kb, 64L * 1024) << "no glyph bitmap of more than 64 MB was made";
}

}  // namespace
