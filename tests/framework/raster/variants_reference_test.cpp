// Every variant against the plain reference over many seeded random triangles, then a
// checksum per table entry so that any change of a single pixel is caught.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "framework/raster/BilinearSpans.h"
#include "framework/raster/TriangleDrawTable.h"
#include "tests/framework/raster/raster_test_support.h"
#include "tests/framework/raster/reference_model.h"

namespace Lumo {
namespace {

using raster_test::DrawTableScope;
using raster_test::Random;

constexpr int kSize = 20;           // destination is kSize x kSize pixels
constexpr int kCasesPerEntry = 150;

// A texel value that often sits on the thresholds that matter: alpha 0, 8, 9, 239, 240,
// 255 and channels 0 or 255.
uint32_t RandomTexel(Random& random)
{
    static constexpr uint32_t kAlphas[] = {0, 1, 8, 9, 128, 239, 240, 254, 255, 255, 255};
    const uint32_t alpha = random.range(0, 3) == 0 ? random.bits32() >> 24
                                                   : kAlphas[random.range(0, std::size(kAlphas) - 1)];
    uint32_t texel = alpha << 24;
    for (int shift : {16, 8, 0}) {
        const int pick = random.range(0, 3);
        const uint32_t channel = pick == 0 ? 0u : pick == 1 ? 255u : random.bits32() >> 24;
        texel |= channel << shift;
    }
    return texel;
}

// One channel of a vertex colour, 0 and 255 often, in 16.16.
int32_t RandomChannel(Random& random)
{
    const int pick = random.range(0, 3);
    const uint32_t value = pick == 0 ? 0u : pick == 1 ? 255u : random.bits32() >> 24;
    return static_cast<int32_t>(value << 16);
}

struct Case {
    std::array<TriFixedVertex, 3> vertices{};
    raster_test::Texture texture{1, 1};
    TriSpanColor span;
    std::vector<uint32_t> destination;
};

Case RandomCase(Random& random, bool sixteenBit)
{
    Case c;
    // Every draw from the generator is its own statement: the order in which a call's
    // arguments are evaluated differs between compilers.
    const int textureWidth = random.range(1, 9);
    const int textureHeight = random.range(1, 9);
    c.texture = raster_test::Texture(textureWidth, textureHeight);
    for (uint32_t& texel : c.texture.texels) {
        texel = RandomTexel(random);
    }
    // Positions anywhere inside the destination, on sub-pixel positions; texture
    // positions a little beyond the texture on every side.
    for (TriFixedVertex& v : c.vertices) {
        v.x = static_cast<int32_t>(random.next() % static_cast<uint64_t>((kSize - 1) << 16));
        v.y = static_cast<int32_t>(random.next() % static_cast<uint64_t>((kSize - 1) << 16));
        v.u = raster_test::Fx(random.real(-2.0, c.texture.width + 2.0));
        v.v = raster_test::Fx(random.real(-2.0, c.texture.height + 2.0));
        v.alpha = RandomChannel(random);
        v.red = RandomChannel(random);
        v.green = RandomChannel(random);
        v.blue = RandomChannel(random);
    }
    if (random.range(0, 4) == 0) {
        c.vertices[1].y = c.vertices[0].y;  // flat top or bottom
    }
    const auto spanChannel = [&random] {
        static constexpr int kValues[] = {0, 128, 239, 240, 241, 255, 255};
        return random.range(0, 1) == 0 ? kValues[random.range(0, std::size(kValues) - 1)] : random.range(0, 255);
    };
    c.span = TriSpanColor{spanChannel(), spanChannel(), spanChannel(), spanChannel()};
    c.destination.resize(kSize * kSize);
    for (uint32_t& pixel : c.destination) {
        pixel = RandomTexel(random);
        if (sixteenBit) {
            pixel &= 0xFFFFu;
        }
    }
    return c;
}

// Draws with the real variant; returns the destination as 32-bit values.
std::vector<uint32_t> DrawReal(int entry, const Case& c)
{
    const TriTextureInfo info = c.texture.info();
    if ((entry & 96) >= Rgb565) {
        std::vector<uint16_t> pixels(c.destination.begin(), c.destination.end());
        gTriangleDrawTable[static_cast<std::size_t>(entry)](c.vertices.data(), pixels.data(), kSize * 2, &info,
                                                            &c.span);
        return std::vector<uint32_t>(pixels.begin(), pixels.end());
    }
    std::vector<uint32_t> pixels = c.destination;
    gTriangleDrawTable[static_cast<std::size_t>(entry)](c.vertices.data(), pixels.data(), kSize * 4, &info, &c.span);
    return pixels;
}

std::vector<uint32_t> DrawReference(int entry, const Case& c, raster_reference::WalkStats& stats)
{
    std::vector<uint32_t> pixels = c.destination;
    raster_reference::DrawEntry(entry, c.vertices.data(), pixels.data(), kSize, c.texture.info(), c.span, &stats);
    return pixels;
}

uint64_t CaseSeed(int entry) { return 0x5EED0000ull + static_cast<uint64_t>(entry); }

TEST(VariantsReference, EveryEntryMatchesTheReferencePixelForPixel)
{
    DrawTableScope scope;
    raster_reference::WalkStats stats;
    long drawnPixels = 0;
    for (int entry = 0; entry < 128; ++entry) {
        const bool sixteenBit = (entry & 96) >= Rgb565;
        Random random(CaseSeed(entry));
        for (int n = 0; n < kCasesPerEntry; ++n) {
            const Case c = RandomCase(random, sixteenBit);
            const std::vector<uint32_t> real = DrawReal(entry, c);
            const std::vector<uint32_t> expected = DrawReference(entry, c, stats);
            for (int i = 0; i < kSize * kSize; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                ASSERT_EQ(real[k], expected[k]) << "entry " << entry << " case " << n << " pixel (" << i % kSize
                                                << ", " << i / kSize << ")";
                if (real[k] != c.destination[k]) {
                    ++drawnPixels;
                    if ((entry & 96) == Rgb888) {
                        ASSERT_EQ(real[k] >> 24, 0xFFu) << "entry " << entry;
                    }
                    if ((entry & 96) == Rgb555) {
                        ASSERT_EQ(real[k] & 0x8000u, 0u) << "entry " << entry;
                    }
                }
            }
        }
    }
    EXPECT_GT(drawnPixels, 100000);
}

// Over opaque 32-bit destinations (the usual screen) the blending variants take their
// shortcut for opaque destination pixels, four pixels at a time where they can.
TEST(VariantsReference, OpaqueDestinationsMatchTheReference)
{
    DrawTableScope scope;
    raster_reference::WalkStats stats;
    for (int entry : {16, 17, 24, 25, 26, 29, 31, 48, 49, 56, 57, 58, 61, 63}) {
        Random random(CaseSeed(entry) ^ 0x0FA9);
        for (int n = 0; n < kCasesPerEntry; ++n) {
            Case c = RandomCase(random, false);
            for (uint32_t& pixel : c.destination) {
                pixel |= 0xFF000000u;
            }
            ASSERT_EQ(DrawReal(entry, c), DrawReference(entry, c, stats)) << "entry " << entry << " case " << n;
        }
    }
}

// The unmodulated bilinear entries into 32-bit pixels draw whole spans at once where the
// processor has AVX2; drawn both ways, over destinations with alpha and opaque ones, they
// match the reference.
TEST(VariantsReference, BilinearSpansDrawnBothWaysMatchTheReference)
{
    DrawTableScope scope;
    struct Restore {
        bool was = raster::BilinearSpansEnabled();
        ~Restore() { raster::EnableBilinearSpans(was); }
    } restore;
    raster_reference::WalkStats stats;
    for (const bool spans : {false, true}) {
        if (!raster::EnableBilinearSpans(spans)) {
            continue;  // this processor or build has no whole-span drawing
        }
        for (int entry : {17, 25, 49, 57}) {
            Random random(CaseSeed(entry) ^ 0xB111);
            for (int n = 0; n < kCasesPerEntry; ++n) {
                Case c = RandomCase(random, false);
                if (n % 2 == 0) {
                    for (uint32_t& pixel : c.destination) {
                        pixel |= 0xFF000000u;
                    }
                }
                ASSERT_EQ(DrawReal(entry, c), DrawReference(entry, c, stats))
                    << "entry " << entry << " case " << n << (spans ? " whole spans" : " pixel by pixel");
            }
        }
    }
}

// Along an edge whose two vertices have a channel of 0, rounding can carry that channel
// a little below 0. Such values count as 0 (the reference clamps them): a vertex-colour
// alpha just below 0 must leave the destination as it is or fade it, never paint over it.
TEST(VariantsReference, ChannelsFallingBelowZeroAtEdgesCountAsZero)
{
    DrawTableScope scope;
    static constexpr int kEntries[] = {4, 6, 36, 38, 68, 70, 100, 102, 20, 22, 28, 31, 52, 61, 84, 95, 116, 125};
    raster_reference::WalkStats stats;
    Random random(0xED6E);
    for (int attempt = 0; attempt < 8000 && stats.negativeColorPixels < 100; ++attempt) {
        const int entry = kEntries[attempt % std::size(kEntries)];
        Case c = RandomCase(random, (entry & 96) >= Rgb565);
        // The lit vertex on top at the right; the two others, with every channel 0, on
        // whole pixels below it, so that the left edge between them runs through pixel
        // centres: there the exact value is 0 and the carried one can fall below.
        const auto place = [](TriFixedVertex& v, int32_t x, int32_t y, int32_t value) {
            v.x = x;
            v.y = y;
            v.alpha = v.red = v.green = v.blue = value;
        };
        const int32_t litX = raster_test::Fx(random.real(12, 18.9));
        const int32_t litY = raster_test::Fx(random.real(0, 5));
        const int32_t midX = random.range(0, 8) << 16;
        const int32_t midY = random.range(6, 10) << 16;
        const int32_t lowX = random.range(0, 19) << 16;
        const int32_t lowY = random.range(11, 19) << 16;
        place(c.vertices[0], litX, litY, 255 << 16);
        place(c.vertices[1], midX, midY, 0);
        place(c.vertices[2], lowX, lowY, 0);
        std::swap(c.vertices[0], c.vertices[static_cast<std::size_t>(attempt % 3)]);
        const std::vector<uint32_t> real = DrawReal(entry, c);
        const std::vector<uint32_t> expected = DrawReference(entry, c, stats);
        ASSERT_EQ(real, expected) << "entry " << entry << " attempt " << attempt;
    }
    EXPECT_GE(stats.negativeColorPixels, 100);
}

// Checksums of the destinations after every random case of an entry, pinned after the
// cases matched the reference above.
TEST(VariantsReference, ChecksumsPerEntryArePinned)
{
    static constexpr uint64_t kPinned[128] = {
#include "tests/framework/raster/variant_checksums.inc"
    };
    DrawTableScope scope;
    bool allMatch = true;
    uint64_t hashes[128];
    for (int entry = 0; entry < 128; ++entry) {
        const bool sixteenBit = (entry & 96) >= Rgb565;
        Random random(CaseSeed(entry));
        uint64_t hash = 0xCBF29CE484222325ull;
        for (int n = 0; n < kCasesPerEntry; ++n) {
            const Case c = RandomCase(random, sixteenBit);
            const std::vector<uint32_t> real = DrawReal(entry, c);
            hash = raster_test::HashBytes(real.data(), real.size() * sizeof(uint32_t), hash);
        }
        hashes[entry] = hash;
        if (hash != kPinned[entry]) {
            allMatch = false;
            ADD_FAILURE() << "entry " << entry << " checksum 0x" << std::hex << hash;
        }
    }
    // The whole table to paste in when a change of the drawing is meant.
    if (!allMatch) {
        for (int entry = 0; entry < 128; ++entry)
            std::printf("    0x%016llxull,  // %d\n", static_cast<unsigned long long>(hashes[entry]), entry);
    }
}

}  // namespace
}  // namespace Lumo
