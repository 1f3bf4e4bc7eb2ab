// The plain and additive blits through every kernel set this processor runs (portable,
// AVX2), against the per-pixel reference rules: every colour and alpha pair, then seeded
// random sprites of many widths, clips, alpha mixes, tints and modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "blend_reference.h"
#include "framework/display/BlendMath.h"
#include "framework/display/BlitKernels.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"
#include "kernel_level_support.h"
#include "rotation_reference.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;
using kernels::KernelLevel;

namespace {

using kerneltest::ScopedKernelLevel;

class BlitKernels : public kerneltest::EveryKernelLevel {};

using imagetest::kWhite;

bool HasTranslucency(const Pixels& p)
{
    for (const std::uint32_t v : p) {
        if ((v >> 24) != 0 && (v >> 24) != 255)
            return true;
    }
    return false;
}

// A blit as the reference sees it: every source pixel of the rectangle that exists lands
// where the unclipped blit puts it (mirrored from the right end of the rectangle).
struct BlitCase {
    int x, y;
    Rect srcRect;
    bool mirror;
    int mode;
    Color tint;
};

Pixels ExpectBlit(const Pixels& dest, int dw, int dh, bool destOpaque, const Pixels& src, int sw, int sh,
                  const BlitCase& c)
{
    Pixels out = dest;
    const bool translucent = HasTranslucency(src);
    const bool white = IsOpaqueWhite(c.tint);
    for (int sy = c.srcRect.y; sy < c.srcRect.y + c.srcRect.height; ++sy) {
        for (int sx = c.srcRect.x; sx < c.srcRect.x + c.srcRect.width; ++sx) {
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh)
                continue;
            const int col = sx - c.srcRect.x;
            const int dx = c.x + (c.mirror ? c.srcRect.width - 1 - col : col);
            const int dy = c.y + sy - c.srcRect.y;
            if (dx < 0 || dy < 0 || dx >= dw || dy >= dh)
                continue;
            std::uint32_t& d = out[static_cast<std::size_t>(dy * dw + dx)];
            const std::uint32_t s = src[static_cast<std::size_t>(sy * sw + sx)];
            if (c.mode == 1) {
                d = imagetest::RefAdd(d, s, translucent, white, c.tint.red, c.tint.green, c.tint.blue, c.tint.alpha);
            } else if (!white) {
                d = imagetest::RefTinted(d, s, c.tint.red, c.tint.green, c.tint.blue, c.tint.alpha);
            } else {
                d = destOpaque ? imagetest::RefRun(d, s) : imagetest::RefFull(d, s);
            }
        }
    }
    return out;
}

void Draw(MemoryImage& dest, MemoryImage& src, const BlitCase& c)
{
    if (c.mirror)
        dest.BlitMirrored(&src, c.x, c.y, c.srcRect, c.tint, c.mode);
    else
        dest.BlitImage(&src, c.x, c.y, c.srcRect, c.tint, c.mode);
}

// The first pixel that differs, for a readable failure.
std::string FirstDifference(const Pixels& got, const Pixels& want, int width)
{
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "at %d,%d got %08X want %08X", static_cast<int>(i % width),
                          static_cast<int>(i / width), got[i], want[i]);
            return text;
        }
    }
    return "";
}

// Channel value c in the three colour channels, each a different permutation of 0..255,
// so one row covers every value of every channel.
std::uint32_t Channels(std::uint32_t c, std::uint32_t salt)
{
    const std::uint32_t r = (c + salt) & 0xFF;
    const std::uint32_t g = (255 - c) & 0xFF;
    const std::uint32_t b = (c * 37 + 11 + salt) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

}  // namespace

// Source row a holds alpha a with every channel value; several destinations give each
// (channel, alpha) pair different partners, including 0 and 255, and for the blends onto
// destinations with alpha, every pair of source and destination alpha.
TEST_P(BlitKernels, EveryColourAndAlphaMatchesTheReference)
{
    const int n = 256;
    Pixels src(static_cast<std::size_t>(n * n));
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t c = 0; c < 256; ++c)
            src[a * 256 + c] = (a << 24) | Channels(c, a);
    }
    // Same colours, alpha only 0 and 255: the additive rule without the source's alpha.
    Pixels hard = src;
    for (auto& p : hard)
        p = ((p >> 24) & 1) != 0 ? (p | 0xFF000000) : (p & 0x00FFFFFF);

    // Fixed colours, or permutations of the channel values; mirrored rules take the first
    // two, which already meet every pair.
    const std::uint32_t destPatterns[][2] = {{0, 1}, {0, 3}, {0, 0}, {0xFFFFFF, 0}};
    const struct {
        const char* name;
        int mode;
        Color tint;
        bool hardSource;
        bool opaqueDest;
        bool mirror;
    } rules[] = {
        {"run table", 0, kWhite, false, true, false},
        {"run table mirrored", 0, kWhite, false, true, true},
        {"full blend", 0, kWhite, false, false, false},
        {"full blend mirrored", 0, kWhite, false, false, true},
        {"add with alpha", 1, kWhite, false, false, false},
        {"add with alpha mirrored", 1, kWhite, false, false, true},
        {"add without alpha", 1, kWhite, true, false, false},
        {"add tinted with alpha", 1, Color(250, 17, 128, 201), false, false, false},
        {"add tinted without alpha", 1, Color(3, 255, 77, 255), true, false, false},
        {"add grey with alpha", 1, Color(255, 255, 255, 254), false, false, false},
        {"grey tint", 0, Color(90, 90, 90, 200), false, false, false},
        {"grey tint mirrored", 0, Color(90, 90, 90, 200), false, false, true},
        {"black shadow tint", 0, Color(0, 0, 0, 160), false, false, false},
        {"white half tint onto opaque", 0, Color(255, 255, 255, 128), false, true, false},
        {"grey tint onto opaque", 0, Color(201, 201, 201, 255), false, true, false},
        {"colour tint", 0, Color(250, 17, 128, 201), false, false, false},
        {"colour tint mirrored", 0, Color(3, 255, 77, 255), false, false, true},
        {"colour tint onto opaque", 0, Color(255, 200, 100, 60), false, true, false},
    };
    for (const auto& rule : rules) {
        const Pixels& pixels = rule.hardSource ? hard : src;
        auto source = MakeImage(n, n, pixels);
        for (std::size_t p = 0; p < (rule.mirror ? 2 : std::size(destPatterns)); ++p) {
            const auto& pattern = destPatterns[p];
            Pixels dest(src.size());
            for (std::size_t i = 0; i < dest.size(); ++i) {
                // Alpha 255 for the run-table destination, else every alpha once in each
                // row, so each row meets every destination alpha with its source alpha.
                const std::uint32_t colour =
                    pattern[1] == 0 ? pattern[0] : Channels(static_cast<std::uint32_t>(i * pattern[1] + i / 256), 99);
                const std::uint32_t alpha = rule.opaqueDest ? 255 : static_cast<std::uint32_t>(i * 7) & 0xFF;
                dest[i] = (alpha << 24) | colour;
            }
            auto image = MakeImage(n, n, dest);
            const BlitCase c{0, 0, Rect(0, 0, n, n), rule.mirror, rule.mode, rule.tint};
            Draw(*image, *source, c);
            const Pixels want = ExpectBlit(dest, n, n, rule.opaqueDest, pixels, n, n, c);
            const Pixels got = imagetest::Snapshot(*image);
            ASSERT_EQ(got, want) << rule.name << " pattern " << pattern[0] << "/" << pattern[1] << ": "
                                 << FirstDifference(got, want, n);
        }
    }
}

namespace {

// Sprite art in runs of one alpha class, as long as a few pixels or hundreds, so rows
// mix long copies and skips with short stretches of every class.
Pixels RandomSprite(int w, int h, imagetest::Random& random, bool translucent)
{
    Pixels p(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const std::uint32_t kind = random.Next() % (translucent ? 3 : 2);
            const std::uint32_t lengthKind = random.Next() % 4;
            int length = 1 + static_cast<int>(random.Next() % 3);
            if (lengthKind == 2)
                length = 4 + static_cast<int>(random.Next() % 20);
            else if (lengthKind == 3)
                length = 20 + static_cast<int>(random.Next() % 300);
            for (int k = 0; k < length && x < w; ++k, ++x) {
                const std::uint32_t alpha = kind == 0 ? 0 : (kind == 1 ? 255 : 1 + random.Next() % 254);
                p[static_cast<std::size_t>(y * w + x)] = (alpha << 24) | (random.Pixel() & 0xFFFFFF);
            }
        }
    }
    return p;
}

}  // namespace

TEST_P(BlitKernels, RandomSpritesClipsTintsAndModesMatchTheReference)
{
    const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 33, 64, 260, 300};
    const Color tints[] = {kWhite, kWhite, Color(255, 255, 255, 128), Color(90, 90, 90, 200), Color(250, 40, 130, 255),
                           Color(10, 200, 60, 77)};
    imagetest::Random random(2024);
    for (int round = 0; round < 300; ++round) {
        const int sw = widths[random.Next() % std::size(widths)];
        const int sh = 1 + static_cast<int>(random.Next() % 5);
        const bool translucent = random.Next() % 4 != 0;
        const Pixels src = RandomSprite(sw, sh, random, translucent);
        auto source = MakeImage(sw, sh, src);

        // The destination: opaque (the run-table path) or with alpha, sometimes exactly as
        // large as the sprite so rows end at the last pixel of the image.
        const bool exact = random.Next() % 4 == 0;
        const int dw = exact ? sw : sw + 1 + static_cast<int>(random.Next() % 12);
        const int dh = exact ? sh : sh + 1 + static_cast<int>(random.Next() % 4);
        const bool destOpaque = random.Next() % 3 != 0;
        const std::uint32_t destSeed = 7000 + static_cast<std::uint32_t>(round);
        Pixels dest = imagetest::RandomPixels(static_cast<std::size_t>(dw * dh), destSeed);
        if (destOpaque) {
            for (auto& p : dest)
                p |= 0xFF000000;
        }
        auto image = MakeImage(dw, dh, dest);

        BlitCase c{};
        c.mode = random.Next() % 3 == 0 ? 1 : 0;
        c.tint = tints[random.Next() % std::size(tints)];
        c.mirror = random.Next() % 3 == 0;
        const int clipKind = static_cast<int>(random.Next() % 4);
        if (exact || clipKind == 0) {
            c.x = 0;
            c.y = 0;
            c.srcRect = Rect(0, 0, sw, sh);
        } else {
            // Off any edge of the destination, and a source rectangle that may reach past
            // the source.
            c.x = static_cast<int>(random.Next() % static_cast<std::uint32_t>(dw + sw)) - sw / 2;
            c.y = static_cast<int>(random.Next() % static_cast<std::uint32_t>(dh + 2)) - 1;
            const int rx = clipKind == 1 ? -static_cast<int>(random.Next() % 3) : static_cast<int>(random.Next() % 3);
            c.srcRect = Rect(rx, static_cast<int>(random.Next() % 2), sw + static_cast<int>(random.Next() % 3) - 1, sh);
        }

        Draw(*image, *source, c);
        const Pixels want = ExpectBlit(dest, dw, dh, destOpaque, src, sw, sh, c);
        const Pixels got = imagetest::Snapshot(*image);
        ASSERT_EQ(got, want) << "round " << round << " sprite " << sw << "x" << sh << " mode " << c.mode << " mirror "
                             << c.mirror << " opaque " << destOpaque << " at " << c.x << "," << c.y << ": "
                             << FirstDifference(got, want, dw);
    }
}

// Areas narrower than a couple of blocks (a glyph's rows) are drawn with several rows, or
// both ends of a row, sharing a block: every width up to 17 and heights up to 5 (odd ones
// leave a row alone), straight and mirrored, under the untinted, grey and colour blends onto
// a destination with alpha. The image is larger than the area, so a pixel drawn outside it
// shows as a difference too.
TEST_P(BlitKernels, NarrowAreasOfEveryWidthMatchTheReference)
{
    const Color tints[] = {kWhite, Color(0, 0, 0, 160), Color(250, 40, 130, 201)};
    std::uint32_t seed = 500;
    for (int w = 1; w <= 17; ++w) {
        for (int h = 1; h <= 5; ++h) {
            for (const Color& tint : tints) {
                for (const bool mirror : {false, true}) {
                    const Pixels src = imagetest::RandomPixels(static_cast<std::size_t>(w * h), ++seed, true);
                    const int dw = w + 3, dh = h + 2;
                    const Pixels dest = imagetest::RandomPixels(static_cast<std::size_t>(dw * dh), ++seed, true);
                    auto source = MakeImage(w, h, src);
                    auto image = MakeImage(dw, dh, dest);
                    const BlitCase c{1, 1, Rect(0, 0, w, h), mirror, 0, tint};
                    Draw(*image, *source, c);
                    const Pixels want = ExpectBlit(dest, dw, dh, false, src, w, h, c);
                    const Pixels got = imagetest::Snapshot(*image);
                    ASSERT_EQ(got, want) << w << "x" << h << " tint alpha " << tint.alpha << " mirror " << mirror
                                         << ": " << FirstDifference(got, want, dw);
                }
            }
        }
    }
}

// A run-table blit draws the sprite as its table says; one blit reads runs from the middle
// of the table when the source rectangle starts inside a run.
TEST_P(BlitKernels, SourceRectanglesStartingInsideRuns)
{
    const int w = 40;
    Pixels src(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const std::uint32_t alpha = x < 10 ? 0 : (x < 25 ? 255 : (x < 30 ? 0x80 : 0));
        src[static_cast<std::size_t>(x)] = (alpha << 24) | 0x00406080u | static_cast<std::uint32_t>(x);
    }
    auto source = MakeImage(w, 1, src);
    for (const bool mirror : {false, true}) {
        for (int start = 0; start < w; ++start) {
            for (const int width : {1, 3, 8, 20}) {
                const Pixels dest(static_cast<std::size_t>(w), 0xFF102030u);
                auto image = MakeImage(w, 1, dest);
                const BlitCase c{0, 0, Rect(start, 0, width, 1), mirror, 0, kWhite};
                Draw(*image, *source, c);
                ASSERT_EQ(imagetest::Snapshot(*image), ExpectBlit(dest, w, 1, true, src, w, 1, c))
                    << "start " << start << " width " << width << " mirror " << mirror;
            }
        }
    }
}

// An image drawn onto itself reads each source pixel as the pixels before it in the row
// order have left it.
TEST_P(BlitKernels, ImageDrawnOntoItselfGoesPixelByPixelInOrder)
{
    for (const int mode : {0, 1}) {
        for (const int shift : {-3, 1, 2, 9}) {
            imagetest::Random random(static_cast<std::uint32_t>(40 + shift + mode));
            const int w = 24, h = 3;
            Pixels pixels = RandomSprite(w, h, random, true);
            for (int x = 0; x < w; ++x)
                pixels[static_cast<std::size_t>(x)] |= 0xFF000000;  // an opaque first row
            pixels[static_cast<std::size_t>(2 * w)] &= 0x00FFFFFF;   // the image has transparency
            auto image = MakeImage(w, h, pixels);
            const bool translucent = image->HasTranslucency();
            image->BlitImage(image.get(), shift, 1, Rect(0, 0, w, 2), kWhite, mode);

            Pixels want = pixels;
            for (int sy = 0; sy < 2; ++sy) {
                for (int sx = 0; sx < w; ++sx) {
                    const int dx = shift + sx;
                    if (dx < 0 || dx >= w)
                        continue;
                    const std::uint32_t s = want[static_cast<std::size_t>(sy * w + sx)];
                    std::uint32_t& d = want[static_cast<std::size_t>((sy + 1) * w + dx)];
                    d = mode == 1 ? imagetest::RefAdd(d, s, translucent, true, 255, 255, 255, 255)
                                  : imagetest::RefFull(d, s);
                }
            }
            ASSERT_EQ(imagetest::Snapshot(*image), want) << "mode " << mode << " shift " << shift;
        }
    }
}

// Opaque fills of every alignment and width, and of whole images large enough for the
// long-span stores; nothing outside the rectangle moves, the guard word included.
TEST_P(BlitKernels, OpaqueFillsWriteExactlyTheirRectangle)
{
    const struct {
        int w, h;
        Rect r;
    } cases[] = {
        {37, 5, Rect(0, 0, 37, 5)},        {37, 5, Rect(1, 1, 1, 3)},     {37, 5, Rect(3, 0, 7, 5)},
        {37, 5, Rect(5, 2, 8, 2)},         {37, 5, Rect(2, 1, 33, 4)},    {37, 5, Rect(30, 0, 7, 5)},
        {160, 130, Rect(0, 0, 160, 130)},  {160, 130, Rect(0, 7, 160, 123)}, {160, 130, Rect(1, 0, 159, 130)},
        {131, 200, Rect(0, 0, 131, 200)},  {64, 64, Rect(-5, -5, 200, 200)},
    };
    std::uint32_t seed = 1;
    for (const auto& c : cases) {
        for (int offset = 0; offset < 9; ++offset) {
            // Shifting the rectangle moves its first pixel through every alignment.
            Rect r = c.r;
            if (r.x + offset + r.width <= c.w && r.x >= 0 && r.width < c.w)
                r.x += offset;
            const Pixels before = imagetest::RandomPixels(static_cast<std::size_t>(c.w * c.h), ++seed);
            auto image = MakeImage(c.w, c.h, before);
            const std::uint32_t colour = 0xFF000000u | (seed * 2654435761u >> 8);
            image->FillRect(r, Color(colour), 0);
            const Pixels got = imagetest::Snapshot(*image);
            Pixels want = before;
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
                        want[static_cast<std::size_t>(y * c.w + x)] = colour;
                }
            }
            ASSERT_EQ(got, want) << c.w << "x" << c.h << " rect " << r.x << "," << r.y << " " << r.width << "x"
                                 << r.height << ": " << FirstDifference(got, want, c.w);
            ASSERT_EQ(image->GetBits()[static_cast<std::size_t>(c.w * c.h)], kBitsGuardWord);
        }
    }
}

// The 16-bit fill kernel on rows that follow each other, which it may fill as one span (long
// enough here for the string stores), and on rows a pitch apart, each starting on an even
// and an odd pixel: exactly the rectangle's pixels change. Surfaces pad their rows, so only
// this test reaches the single-span path.
TEST_P(BlitKernels, SixteenBitFillOfRowsThatFollowEachOther)
{
    const int w = 256, h = 161;
    for (const std::ptrdiff_t pitch : {std::ptrdiff_t{w}, std::ptrdiff_t{w + 3}}) {
        for (const int start : {0, 1}) {
            std::vector<std::uint16_t> pixels(static_cast<std::size_t>(pitch * h + 2), 0x1234);
            kernels::Kernels().fill16(pixels.data() + start, pitch, w, h, 0xBEEF);
            int wrong = 0;
            std::size_t first = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) - start;
                const bool inside = at >= 0 && at < pitch * h && at % pitch < w;
                if (pixels[i] != (inside ? 0xBEEF : 0x1234) && wrong++ == 0)
                    first = i;
            }
            ASSERT_EQ(wrong, 0) << "pitch " << pitch << " start " << start << ": first wrong pixel " << first;
        }
    }
}

// The untinted normal-mode rotated blit, whose spans a kernel set may draw whole, against
// the reference: a source with sprite-like alphas above and opaque art below, over a
// destination opaque on the left and of random alphas on the right, so that spans cross
// from one kind to the other, at angles and sub-pixel places that give spans of every
// length, with clips that cut them.
TEST_P(BlitKernels, RotatedBlitMatchesTheReference)
{
    const int sw = 70, sh = 50, dw = 150, dh = 120;
    Pixels src = imagetest::RandomPixels(static_cast<std::size_t>(sw * sh), 77, true);
    for (std::size_t i = static_cast<std::size_t>(sw * sh / 2); i < src.size(); ++i)
        src[i] |= 0xFF000000u;
    Pixels dest = imagetest::RandomPixels(static_cast<std::size_t>(dw * dh), 78);
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw / 2 + y % 9; ++x)
            dest[static_cast<std::size_t>(y * dw + x)] |= 0xFF000000u;
    }
    const double angles[] = {0.0, 17.0 * M_PI / 180.0, -0.7, M_PI / 2, 3.5};
    const struct {
        float x, y;
    } places[] = {{40, 30}, {41.375f, 29.5f}, {-20.25f, 70.75f}};
    const Rect clips[] = {Rect(0, 0, dw, dh), Rect(37, 11, 61, 83)};
    for (const double angle : angles) {
        for (const auto& place : places) {
            for (const Rect& clip : clips) {
                const rotationref::RotateCall call{place.x, place.y, Rect(3, 2, 64, 47), clip, kWhite, 0,
                                                   angle,   31.5f,   20.0f};
                auto destination = MakeImage(dw, dh, dest);
                auto source = MakeImage(sw, sh, src);
                destination->BlitRotated(source.get(), call.x, call.y, call.src, call.clip, call.color, call.mode,
                                         call.angle, call.cx, call.cy);
                const Pixels got = imagetest::Snapshot(*destination);
                const Pixels want = rotationref::Expected(dest, dw, src, sw, call);
                ASSERT_EQ(got, want) << "angle " << angle << " at " << place.x << "," << place.y << " clip " << clip.x
                                     << ": " << FirstDifference(got, want, dw);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BlitKernels, kerneltest::KernelLevels(), kerneltest::LevelName);

// The four-bytes-at-once saturating add of the additive fills against a clamped add of each
// byte: every pair of byte values in every byte position, the neighbouring bytes carrying
// and overflowing at the same time.
TEST(BlendMath, AddBytesSaturatedClampsEveryBytePair)
{
    auto pack = [](std::uint32_t b0, std::uint32_t b1, std::uint32_t b2, std::uint32_t b3) {
        return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
    };
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t b = 0; b < 256; ++b) {
            const std::uint32_t d[4] = {a, b, 255 - a, a ^ b};
            const std::uint32_t add[4] = {b, a, 255 - b, b};
            std::uint32_t want = 0;
            for (int k = 0; k < 4; ++k)
                want |= std::min<std::uint32_t>(d[k] + add[k], 255) << (8 * k);
            ASSERT_EQ(blend::AddBytesSaturated(pack(d[0], d[1], d[2], d[3]), pack(add[0], add[1], add[2], add[3])), want)
                << a << " + " << b;
        }
    }
}

TEST(BlitKernelChoice, PortableAlwaysRunsAndTheBestIsInUse)
{
    EXPECT_TRUE(kernels::KernelLevelAvailable(KernelLevel::kPortable));
    EXPECT_EQ(&kernels::Kernels(), kernels::BestKernelLevel() == KernelLevel::kAvx2 ? kernels::Avx2Kernels()
                                                                                    : &kernels::PortableKernels());
    {
        ScopedKernelLevel portable(KernelLevel::kPortable);
        EXPECT_TRUE(portable.Used());
        EXPECT_EQ(&kernels::Kernels(), &kernels::PortableKernels());
    }
    if (!kernels::KernelLevelAvailable(KernelLevel::kAvx2)) {
        EXPECT_FALSE(kernels::UseKernelLevel(KernelLevel::kAvx2));
        EXPECT_EQ(&kernels::Kernels(), &kernels::PortableKernels());
    }
}
