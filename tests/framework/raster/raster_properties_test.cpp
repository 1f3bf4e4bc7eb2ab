// Properties of whole draws over seeded random input: meshes cover every pixel once,
// nothing lands outside the clip rectangle, an untinted opaque copy reproduces its
// texels, and the full path from vertices to pixels keeps its pinned results.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "framework/raster/TriangleRasterizer.h"
#include "tests/framework/raster/raster_test_support.h"

namespace Lumo {
namespace {

using raster_test::Canvas;
using raster_test::Canvas16;
using raster_test::Canvas32;
using raster_test::DrawTableScope;
using raster_test::Random;

using raster_test::kWhite;

TEST(RasterProperties, TiledMeshCoversEveryPixelExactlyOnce)
{
    DrawTableScope scope;
    constexpr int kCanvas = 40;
    constexpr int kCells = 6;
    constexpr float kLow = 4.5f, kHigh = 34.5f;
    constexpr float kCell = (kHigh - kLow) / kCells;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random random(seed);
        // Grid points jittered by up to a fifth of a cell, which keeps every quad convex;
        // points on the border slide along it.
        TriVertex grid[kCells + 1][kCells + 1];
        for (int j = 0; j <= kCells; ++j) {
            for (int i = 0; i <= kCells; ++i) {
                float x = kLow + i * kCell;
                float y = kLow + j * kCell;
                if (i > 0 && i < kCells) x += static_cast<float>(random.real(-0.2, 0.2) * kCell);
                if (j > 0 && j < kCells) y += static_cast<float>(random.real(-0.2, 0.2) * kCell);
                grid[j][i] = TriVertex{x, y, 0, 0, 0x80FFFFFFu};
            }
        }
        // Half-transparent white over black: 127 where covered once, more where twice.
        Canvas32 canvas(kCanvas, kCanvas, 0xFF000000u);
        for (int j = 0; j < kCells; ++j) {
            for (int i = 0; i < kCells; ++i) {
                const TriVertex quad[4] = {grid[j][i], grid[j][i + 1], grid[j + 1][i], grid[j + 1][i + 1]};
                RasterizeTriangleStrip(quad, 4, nullptr, kWhite, 0, RasterClip{0, 0, kCanvas, kCanvas},
                                       RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeRgb888}, false, true);
            }
        }
        for (int y = 0; y < kCanvas; ++y) {
            for (int x = 0; x < kCanvas; ++x) {
                const bool inside = x >= 5 && x <= 34 && y >= 5 && y <= 34;
                ASSERT_EQ(canvas.at(x, y), inside ? 0xFF7F7F7Fu : 0xFF000000u)
                    << "seed " << seed << " pixel " << x << "," << y;
            }
        }
    }
}

// Random triangles of every kind, many reaching far beyond the clip rectangle.
TriVertex RandomVertex(Random& random, double spread)
{
    return TriVertex{static_cast<float>(random.real(-spread, 40 + spread)),
                     static_cast<float>(random.real(-spread, 40 + spread)),
                     static_cast<float>(random.real(-0.5, 1.5)), static_cast<float>(random.real(-0.5, 1.5)),
                     random.bits32()};
}

template <class Pixel>
void CheckNothingOutsideTheClip(int format)
{
    DrawTableScope scope;
    constexpr uint32_t kSentinel = 0xA5A5A5A5u;
    std::vector<uint32_t> texels(7 * 5);
    Random random(0xC11F + static_cast<uint64_t>(format));
    for (uint32_t& t : texels) t = random.bits32();
    const RasterTexture texture{texels.data(), 7, 5, true, true};
    for (int n = 0; n < 3000; ++n) {
        Canvas<Pixel> canvas(40, 40, static_cast<Pixel>(kSentinel), 4);
        const RasterClip clip{random.range(0, 39), random.range(0, 39), random.range(0, 20), random.range(0, 20)};
        const int clipRight = std::min(clip.x + clip.width, 40);
        const int clipBottom = std::min(clip.y + clip.height, 40);
        const RasterClip inside{clip.x, clip.y, clipRight - clip.x, clipBottom - clip.y};
        const double spread = n % 10 == 0 ? 3.0e6 : (n % 3 == 0 ? 60.0 : 5.0);
        std::array<TriVertex, 5> strip;
        for (TriVertex& v : strip) v = RandomVertex(random, spread);
        if (n % 7 == 0) {
            // A sliver: nearly flat across the whole canvas, straddling a row.
            strip[0] = TriVertex{-5.0f, 9.9995f, 0, 0, 0xFFFFFFFFu};
            strip[1] = TriVertex{45.0f, 10.0004f, 1, 0, 0xFFFFFFFFu};
            strip[2] = TriVertex{20.0f, 10.0001f, 0, 1, 0xFFFFFFFFu};
        }
        const int options = n % 16;
        const TriSpanColor color = (options & 1) ? kWhite : TriSpanColor{200, 100, 50, 25};
        RasterizeTriangleStrip(strip.data(), 5, (options & 2) ? &texture : nullptr, color, 0, inside,
                               RasterTarget{canvas.data(), canvas.pitch(), format}, (options & 4) != 0,
                               (options & 8) != 0);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.stride; ++x) {
                const bool inClip = x >= inside.x && x < inside.x + inside.width && y >= inside.y &&
                                    y < inside.y + inside.height;
                if (!inClip) {
                    ASSERT_EQ(canvas.at(x, y), static_cast<Pixel>(kSentinel))
                        << "case " << n << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterProperties, NothingIsWrittenOutsideTheClipRectangle)
{
    CheckNothingOutsideTheClip<uint32_t>(kFormatCodeArgb8888);
    CheckNothingOutsideTheClip<uint32_t>(kFormatCodeRgb888);
    CheckNothingOutsideTheClip<uint16_t>(kFormatCodeRgb565);
    CheckNothingOutsideTheClip<uint16_t>(kFormatCodeRgb555);
}

TEST(RasterProperties, NearlyFlatEdgesStillDrawTheRowsTheyCover)
{
    DrawTableScope scope;
    // Rising 0.0009 pixels over 50: the step of x per row does not fit 16.16, yet the
    // sliver holds the sample points of row 10 between its two upper edges, x = 16.2
    // and 22.97 there.
    const TriVertex sliver[3] = {{-5.0f, 9.9995f, 0, 0, 0xFFFFFFFFu},
                                 {45.0f, 10.0004f, 0, 0, 0xFFFFFFFFu},
                                 {20.0f, 10.0001f, 0, 0, 0xFFFFFFFFu}};
    Canvas32 canvas(40, 40, 0x12345678u);
    RasterizeTriangleStrip(sliver, 3, nullptr, kWhite, 0, RasterClip{0, 0, 40, 40},
                           RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeArgb8888}, false, true);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool covered = y == 10 && x >= 17 && x <= 22;
            ASSERT_EQ(canvas.at(x, y), covered ? 0xFFFFFFFFu : 0x12345678u) << x << "," << y;
        }
    }
    // A flat but representable edge draws its row.
    const TriVertex flat[3] = {{0.0f, 9.5f, 0, 0, 0xFFFFFFFFu},
                               {30.0f, 10.5f, 0, 0, 0xFFFFFFFFu},
                               {15.0f, 10.2f, 0, 0, 0xFFFFFFFFu}};
    Canvas32 second(40, 40, 0x12345678u);
    RasterizeTriangleStrip(flat, 3, nullptr, kWhite, 0, RasterClip{0, 0, 40, 40},
                           RasterTarget{second.data(), second.pitch(), kFormatCodeArgb8888}, false, true);
    int drawn = 0;
    for (uint32_t pixel : second.pixels) {
        drawn += pixel == 0xFFFFFFFFu;
    }
    EXPECT_GT(drawn, 0);
}

TEST(RasterProperties, QuadWithANearlyFlatTopEdgeCoversItsPixelsOnce)
{
    DrawTableScope scope;
    // The top-left corner lies on row 10 and the top-right one 1/32768 of a pixel below
    // it (a tiny rotation does that): the left triangle's top edge is far too flat for a
    // 16.16 step, but it has rows below its top edge all the same.
    const float nearlyTen = 10.0f + 1.0f / 32768.0f;
    for (const bool mirrored : {false, true}) {
        const float leftY = mirrored ? nearlyTen : 10.0f;
        const float rightY = mirrored ? 10.0f : nearlyTen;
        const TriVertex quad[4] = {{0.0f, leftY, 0, 0, 0x80FFFFFFu},
                                   {40.0f, rightY, 0, 0, 0x80FFFFFFu},
                                   {0.0f, 30.0f, 0, 0, 0x80FFFFFFu},
                                   {40.0f, 30.0f, 0, 0, 0x80FFFFFFu}};
        // Half-transparent white over black: 127 where covered once, more where twice.
        Canvas32 canvas(48, 40, 0xFF000000u);
        RasterizeTriangleStrip(quad, 4, nullptr, kWhite, 0, RasterClip{0, 0, 48, 40},
                               RasterTarget{canvas.data(), canvas.pitch(), kFormatCodeRgb888}, false, true);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) {
                // Row 10 holds only the exact corner, which lies on the edge going down
                // from it; the sample points of rows 11 to 29 are all inside.
                const bool inside = x < 40 && y >= 11 && y <= 29;
                ASSERT_EQ(canvas.at(x, y), inside ? 0xFF7F7F7Fu : 0xFF000000u)
                    << (mirrored ? "mirrored " : "") << "pixel " << x << "," << y;
            }
        }
    }
}

// The quad of an image placed on whole pixels: corners half a pixel up and left of them.
std::array<TriVertex, 4> PlacedQuad(int x, int y, int w, int h, bool mirror)
{
    const float left = static_cast<float>(x) - 0.5f, top = static_cast<float>(y) - 0.5f;
    const float u0 = mirror ? 1.0f : 0.0f, u1 = mirror ? 0.0f : 1.0f;
    return {TriVertex{left, top, u0, 0, 0}, TriVertex{left + static_cast<float>(w), top, u1, 0, 0},
            TriVertex{left, top + static_cast<float>(h), u0, 1, 0},
            TriVertex{left + static_cast<float>(w), top + static_cast<float>(h), u1, 1, 0}};
}

TEST(RasterProperties, OpaqueUntintedNearestCopyReproducesItsTexels)
{
    DrawTableScope scope;
    Random random(0xC0B1);
    for (int n = 0; n < 300; ++n) {
        const int w = random.range(1, 17), h = random.range(1, 17);
        std::vector<uint32_t> texels(static_cast<std::size_t>(w * h));
        for (uint32_t& t : texels) t = random.bits32() | 0xFF000000u;
        const RasterTexture texture{texels.data(), w, h, false, false};
        const int x = random.range(-8, 30), y = random.range(-8, 30);
        const bool mirror = n % 4 == 3;
        const RasterClip clip{random.range(0, 8), random.range(0, 8), random.range(20, 32), random.range(20, 32)};
        const auto quad = PlacedQuad(x, y, w, h, mirror);
        // The clip rectangle's right and bottom bounds are its last column and row, which
        // the fill rule then leaves out.
        const auto expectedAt = [&](int px, int py) -> int64_t {
            const bool covered = px >= x && px < x + w && py >= y && py < y + h && px >= clip.x &&
                                 px < clip.x + clip.width - 1 && py >= clip.y && py < clip.y + clip.height - 1;
            if (!covered) return -1;
            const int tx = mirror ? w - 1 - (px - x) : px - x;
            return texels[static_cast<std::size_t>((py - y) * w + tx)];
        };
        for (int format : {kFormatCodeArgb8888, kFormatCodeRgb888}) {
            Canvas32 canvas(40, 40, 0x00ABCDEFu);
            RasterizeTriangleStrip(quad.data(), 4, &texture, kWhite, 0, clip,
                                   RasterTarget{canvas.data(), canvas.pitch(), format}, false, false);
            for (int py = 0; py < 40; ++py) {
                for (int px = 0; px < 40; ++px) {
                    const int64_t expected = expectedAt(px, py);
                    ASSERT_EQ(canvas.at(px, py), expected < 0 ? 0x00ABCDEFu : static_cast<uint32_t>(expected))
                        << "case " << n << " pixel " << px << "," << py << " image " << x << "," << y << " " << w
                        << "x" << h << " clip " << clip.x << "," << clip.y << " " << clip.width << "x" << clip.height;
                }
            }
        }
        Canvas16 canvas16(40, 40, 0x1234);
        RasterizeTriangleStrip(quad.data(), 4, &texture, kWhite, 0, clip,
                               RasterTarget{canvas16.data(), canvas16.pitch(), kFormatCodeRgb565}, false, false);
        for (int py = 0; py < 40; ++py) {
            for (int px = 0; px < 40; ++px) {
                const int64_t e = expectedAt(px, py);
                const auto t = static_cast<uint32_t>(e);
                const uint16_t packed = e < 0 ? uint16_t{0x1234}
                                              : static_cast<uint16_t>(((t >> 8) & 0xF800u) | ((t >> 5) & 0x07E0u) |
                                                                      ((t >> 3) & 0x001Fu));
                ASSERT_EQ(canvas16.at(px, py), packed) << "case " << n << " pixel " << px << "," << py;
            }
        }
    }
}

// The full path (strip, clipping, conversion, fan, dispatch, variant) for every option
// set a caller can choose, per destination format, pinned as one checksum each.
TEST(RasterProperties, WholeDrawChecksumsArePinned)
{
    DrawTableScope scope;
    struct Group {
        int format;
        bool sixteenBit;
        uint64_t pinned;
    };
    const Group groups[] = {
        {kFormatCodeArgb8888, false, 0x28f8c064af0538c9ull},
        {kFormatCodeRgb888, false, 0x8532fb126d318ec6ull},
        {kFormatCodeRgb565, true, 0x3f396f01ffa37a27ull},
        {kFormatCodeRgb555, true, 0x6acb99b2aa83ba73ull},
    };
    for (const Group& g : groups) {
        Random random(0xF011 + static_cast<uint64_t>(g.format));
        uint64_t hash = 0xCBF29CE484222325ull;
        for (int configuration = 0; configuration < 64; ++configuration) {
            std::vector<uint32_t> texels(static_cast<std::size_t>(random.range(1, 12) * 8));
            for (uint32_t& t : texels) {
                t = random.bits32();
                if (configuration & 16) t |= 0xFF000000u;
            }
            const RasterTexture texture{texels.data(), static_cast<int>(texels.size() / 8), 8,
                                        (configuration & 16) == 0, (configuration & 16) == 0};
            const TriSpanColor color = (configuration & 1)
                                           ? kWhite
                                           : TriSpanColor{random.range(0, 255), random.range(0, 255),
                                                          random.range(0, 255), random.range(0, 255)};
            for (int draw = 0; draw < 8; ++draw) {
                std::vector<uint32_t> pixels(40 * 40);
                for (uint32_t& p : pixels) p = random.bits32();
                std::array<TriVertex, 6> strip;
                for (TriVertex& v : strip) v = RandomVertex(random, 20.0);
                const RasterClip clip{random.range(0, 10), random.range(0, 10), random.range(10, 30),
                                      random.range(10, 30)};
                if (g.sixteenBit) {
                    std::vector<uint16_t> narrow(pixels.begin(), pixels.end());
                    RasterizeTriangleStrip(strip.data(), 6, (configuration & 2) ? &texture : nullptr, color, 0, clip,
                                           RasterTarget{narrow.data(), 80, g.format}, (configuration & 4) != 0,
                                           (configuration & 8) != 0);
                    hash = raster_test::HashBytes(narrow.data(), narrow.size() * 2, hash);
                } else {
                    RasterizeTriangleStrip(strip.data(), 6, (configuration & 2) ? &texture : nullptr, color, 0, clip,
                                           RasterTarget{pixels.data(), 160, g.format}, (configuration & 4) != 0,
                                           (configuration & 8) != 0);
                    hash = raster_test::HashBytes(pixels.data(), pixels.size() * 4, hash);
                }
            }
        }
        EXPECT_EQ(hash, g.pinned) << "format 0x" << std::hex << g.format << " checksum 0x" << hash;
    }
}

}  // namespace
}  // namespace Lumo
