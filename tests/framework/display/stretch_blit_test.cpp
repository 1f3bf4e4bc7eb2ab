// Stretched and mirrored-stretched blits of MemoryImage.
#include <gtest/gtest.h>

#include <cmath>

#include "blend_reference.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;

namespace {

using I64 = std::int64_t;

// One axis of the filtered stretch for an unclipped source starting at 0: for each output
// cell (1 .. out) the weights of the source cells, scale `full` (257 across, 256 down).
std::vector<std::vector<std::pair<int, I64>>> AxisWeights(int in, int out, I64 full)
{
    // Cells are numbered from 1, so index 0 stays empty. The spare ones at the end are needed when
    // reducing: the last source cell ends exactly at out + 1 and is entered there with weight 0.
    // For 4 to 2, cell 3 runs from 2.5 to 3 and touches output cell 3.
    std::vector<std::vector<std::pair<int, I64>>> cells(static_cast<std::size_t>(out + 4));
    if (out <= in) {
        // At most 1 here, so a source cell covers one output cell or straddles two, never more.
        const double k = static_cast<double>(out) / in;
        for (int i = 0; i < in; ++i) {
            const double pos = i * k + 1, end = pos + k;
            const I64 a = static_cast<I64>(std::floor(pos)), b = static_cast<I64>(std::floor(end));
            if (a == b) {
                cells[static_cast<std::size_t>(a)].push_back({i, static_cast<I64>(full * k)});
            } else {
                // Straddling cells are shared out by the length on each side of the border b. For
                // 3 to 2, source cell 1 runs from 1.67 to 2.33 and gives 257 / 3, cut to 85, to
                // each neighbour. The cuts are not made up for, so the weights of an output cell
                // can add up to less than `full`.
                cells[static_cast<std::size_t>(a)].push_back({i, static_cast<I64>((b - pos) * full)});
                cells[static_cast<std::size_t>(b)].push_back({i, static_cast<I64>((end - b) * full)});
            }
        }
    } else {
        // Steps by (in - 1) / (out - 1), so the first and last output cells fall exactly on the
        // first and last source cells. For 5 to 9 the step is 0.5, and output cell 9 sits at 4.
        const double e = out == 1 ? static_cast<double>(in) / out : (in - 1.0) / (out - 1.0);
        for (int i = 1; i <= out; ++i) {
            const double s = (i - 1) * e;
            const int c = static_cast<int>(s);
            const I64 first = static_cast<I64>((1 - (s - c)) * full);
            cells[static_cast<std::size_t>(i)].push_back({c, first});
            // The second weight is what the first leaves of `full`, so nothing is lost to
            // truncation: halfway at 257 gives 128 and 129. At the last source cell the neighbour
            // would lie outside, so the index is held at in - 1, where its weight is 0.
            cells[static_cast<std::size_t>(i)].push_back({std::min(c + 1, in - 1), full - first});
        }
    }
    return cells;
}

// The whole source (sw x sh) filtered onto (0, 0, dw, dh) of an opaque-or-not destination.
Pixels RefSmooth(Pixels dest, int dw, int dh, const Pixels& src, int sw, int sh)
{
    // The two scales multiply to 257 * 256 = 65792, a little over 65536, so a full channel
    // survives the shift by 16: 255 * 65792 >> 16 is still 255. Swapping the scales would change
    // how the truncated weights round.
    const auto across = AxisWeights(sw, dw, 257);
    const auto down = AxisWeights(sh, dh, 256);
    for (int i = 0; i < dh; ++i) {
        for (int j = 0; j < dw; ++j) {
            I64 sum[4] = {0, 0, 0, 0};
            // Pixel indices start at 0 and cells at 1, hence the + 1 on both axes. Channel c is
            // the byte at bit 8 * c, so blue is 0 and alpha 3; colour is summed without weighting
            // it by alpha.
            for (auto [row, wy] : down[static_cast<std::size_t>(i + 1)])
                for (auto [col, wx] : across[static_cast<std::size_t>(j + 1)])
                    for (int c = 0; c < 4; ++c)
                        sum[c] += ((src[static_cast<std::size_t>(row * sw + col)] >> (8 * c)) & 0xFF) * wx * wy;
            std::uint32_t& d = dest[static_cast<std::size_t>(i * dw + j)];
            const I64 a = sum[3] >> 16;
            if (a == 0)
                continue;
            const I64 da = d >> 24;
            // Alpha closes part of the remaining gap to 255: 128 over 128 gives 128 + 127 * 128 /
            // 255 = 191. An opaque destination stays at 255.
            I64 out = (da + (255 - da) * a / 255) << 24;
            for (int c = 0; c < 3; ++c) {
                const I64 dc = (d >> (8 * c)) & 0xFF;
                // Both products are shifted separately, so each loses its own fraction. The
                // weights are a and 256 - a, which makes opaque white come out as 254 and not 255:
                // 255 * 1 >> 8 is 0 and 255 * 255 >> 8 is 254.
                out |= (((dc * (256 - a)) >> 8) + (((sum[c] >> 16) * a) >> 8)) << (8 * c);
            }
            d = static_cast<std::uint32_t>(out);
        }
    }
    return dest;
}

Pixels Row(std::initializer_list<std::uint32_t> values) { return Pixels(values); }

}  // namespace

// The arguments are source, clip, destination, and then the two results. The destination starts at
// -10 and is 20 wide, so the clip removes half of its columns and with them the left half of the
// source. The source part is in doubles because a cut need not fall on a whole pixel.
TEST(StretchRects, ClippingCutsTheSourceProportionally)
{
    DoubleRect R;
    Rect D;
    ASSERT_TRUE(MemoryImage::ComputeStretchRects(Rect(0, 0, 10, 10), Rect(0, 0, 100, 100), Rect(-10, 0, 20, 20), R, D));
    EXPECT_EQ(D, Rect(0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(R.x, 5);
    EXPECT_DOUBLE_EQ(R.width, 5);
    EXPECT_DOUBLE_EQ(R.height, 10);

    // Mirrored and cut on the right: the left of the source is skipped.
    ASSERT_TRUE(
        MemoryImage::ComputeStretchRectsMirrored(Rect(0, 0, 10, 10), Rect(0, 0, 15, 100), Rect(5, 0, 20, 20), R, D));
    // Columns 5 to 14 remain of 5 to 24. Under mirroring the lost right half shows the left half
    // of the source, so x moves to 5 although the destination's x does not.
    EXPECT_EQ(D, Rect(5, 0, 10, 20));
    EXPECT_DOUBLE_EQ(R.x, 5);
    EXPECT_DOUBLE_EQ(R.width, 5);

    // Nothing to draw is reported as false, both for a destination of width 0 and for one wholly
    // beyond the clip.
    EXPECT_FALSE(MemoryImage::ComputeStretchRects(Rect(0, 0, 10, 10), Rect(0, 0, 5, 5), Rect(0, 0, 0, 10), R, D));
    EXPECT_FALSE(MemoryImage::ComputeStretchRects(Rect(0, 0, 10, 10), Rect(0, 0, 5, 5), Rect(20, 20, 4, 4), R, D));
}

// Worked out by hand rather than through RefSmooth, so the halfway weights of an enlargement are
// pinned on their own. Blue of column 1: 40 * 128 + 100 * 129 = 18020, times 256 and shifted by 16
// is 70, and 70 * 255 >> 8 is 69.
TEST(SmoothStretch, EnlargeFiveToNine)
{
    const Pixels src = Row({0xFF0A1428, 0xFF3C5064, 0xFF788CA0, 0xFFB4C8DC, 0xFFF0F5FA});
    auto source = MakeImage(5, 1, src);
    auto dest = MakeImage(9, 1, Pixels(9, 0xFF000000));
    dest->BlitStretched(source.get(), Rect(0, 0, 9, 1), Rect(0, 0, 5, 1), Rect(0, 0, 9, 1), Color(255, 255, 255), 0,
                        false);
    const Pixels out = imagetest::Snapshot(*dest);
    for (int i = 0; i < 9; ++i) {
        std::uint32_t expected = 0xFF000000;
        for (int c = 0; c < 3; ++c) {
            const I64 left = (src[static_cast<std::size_t>(i / 2)] >> (8 * c)) & 0xFF;
            // Column 8 has no right neighbour, so the index stops at 4; being even, the column
            // does not use the value.
            const I64 right = (src[static_cast<std::size_t>(std::min(i / 2 + 1, 4))] >> (8 * c)) & 0xFF;
            // Even columns copy a pixel (257, 0); odd ones mix (128, 129); then the row weight 256.
            const I64 sum = (i % 2 == 0 ? left * 257 : left * 128 + right * 129) * 256;
            expected |= static_cast<std::uint32_t>(((sum >> 16) * 255) >> 8) << (8 * c);
        }
        EXPECT_EQ(out[static_cast<std::size_t>(i)], expected) << i;
    }
}

TEST(SmoothStretch, ReduceFourToTwo)
{
    const Pixels src = Row({0xFF102030, 0xFF203040, 0xFFFF0000, 0xFF00FF01});
    auto source = MakeImage(4, 1, src);
    MemoryImage dest(nullptr);
    dest.CreateEmpty(2, 1);
    dest.BlitStretched(source.get(), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Color(255, 255, 255), 0,
                       false);
    // Each output cell gets two pixels at weight 128: (p0 + p1) * 128 * 256 >> 16 = (p0 + p1) / 2.
    // Alpha 255 onto transparent black: alpha 255, colour (c * 255) >> 8.
    auto mix = [](I64 a, I64 b) { return (((a + b) / 2) * 255) >> 8; };
    // Truncation shows in the second cell: 0xFF and 0 average to 127 and end as 126, while the
    // blue pair 0 and 1 averages to 0.
    EXPECT_EQ(imagetest::Snapshot(dest),
              (Pixels{0xFF000000u | static_cast<std::uint32_t>(mix(0x10, 0x20) << 16 | mix(0x20, 0x30) << 8 | mix(0x30, 0x40)),
                      0xFF000000u | static_cast<std::uint32_t>(mix(0xFF, 0) << 16 | mix(0, 0xFF) << 8 | mix(0, 1))}));
}

// Compares whole images with RefSmooth. The sizes take each axis through both branches of
// AxisWeights, including mixed ones such as 5x3 to 2x7, an unchanged size and a reduction to one
// pixel.
TEST(SmoothStretch, TwoDimensionalTable)
{
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{3, 2, 7, 5}, {6, 6, 3, 2}, {5, 3, 2, 7}, {4, 4, 4, 4}, {7, 5, 1, 1}, {2, 2, 9, 1}};
    std::uint32_t seed = 60;
    for (const auto& c : cases) {
        // Over an opaque destination the alpha stays 255, so only the second pass exercises the
        // alpha formula.
        for (const bool opaqueDest : {true, false}) {
            const Pixels src = imagetest::RandomPixels(static_cast<std::size_t>(c.sw * c.sh), ++seed, true);
            Pixels dest = imagetest::RandomPixels(static_cast<std::size_t>(c.dw * c.dh), ++seed);
            if (opaqueDest) {
                for (auto& p : dest)
                    p |= 0xFF000000;
            }
            auto source = MakeImage(c.sw, c.sh, src);
            auto destination = MakeImage(c.dw, c.dh, dest);
            destination->BlitStretched(source.get(), Rect(0, 0, c.dw, c.dh), Rect(0, 0, c.sw, c.sh),
                                       Rect(0, 0, c.dw, c.dh), Color(255, 255, 255), 0, false);
            EXPECT_EQ(imagetest::Snapshot(*destination), RefSmooth(dest, c.dw, c.dh, src, c.sw, c.sh))
                << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
        }
    }
}

// The cells of the filtered stretch are kept with the destination: stretches of changing
// sizes into one image draw what fresh images draw, and a second stretch of one size makes
// its cells no more.
TEST(SmoothStretch, OneDestinationKeepsItsCellsAcrossSizes)
{
    // Destination sizes grow and shrink in turn, so a cell left over from a larger stretch would
    // spoil a smaller one. The second round repeats the sizes with the store already grown.
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{3, 2, 9, 7}, {6, 6, 3, 2}, {2, 2, 9, 9}, {7, 5, 4, 4}, {5, 3, 2, 7}};
    std::uint32_t seed = 90;
    auto destination = MakeImage(1, 1, Pixels{0});
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            const Pixels src = imagetest::RandomPixels(static_cast<std::size_t>(c.sw * c.sh), ++seed, true);
            const Pixels dest = imagetest::RandomPixels(static_cast<std::size_t>(c.dw * c.dh), ++seed);
            auto source = MakeImage(c.sw, c.sh, src);
            // Gives the same image object a new size and new pixels, so its kept cells carry over
            // from one case to the next.
            destination->SetBits(dest.data(), c.dw, c.dh, true);
            destination->BlitStretched(source.get(), Rect(0, 0, c.dw, c.dh), Rect(0, 0, c.sw, c.sh),
                                       Rect(0, 0, c.dw, c.dh), Color(255, 255, 255), 0, false);
            EXPECT_EQ(imagetest::Snapshot(*destination), RefSmooth(dest, c.dw, c.dh, src, c.sw, c.sh))
                << "round " << round << ": " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
        }
    }
    const std::int32_t* cells = destination->SmoothStretchCells().data();
    const std::size_t kept = destination->SmoothStretchCells().capacity();
    // Without this check, a destination that keeps no cells could pass the pointer comparison
    // below with null on both sides.
    ASSERT_NE(cells, nullptr);
    auto source = MakeImage(3, 2, imagetest::RandomPixels(6, ++seed, true));
    destination->BlitStretched(source.get(), Rect(0, 0, 9, 7), Rect(0, 0, 3, 2), Rect(0, 0, 9, 7), Color(255, 255, 255),
                               0, false);
    // 3x2 to 9x7 was already drawn in the loop, so the store is large enough. An unchanged address
    // and capacity show that it was not allocated anew.
    EXPECT_EQ(destination->SmoothStretchCells().data(), cells);
    EXPECT_EQ(destination->SmoothStretchCells().capacity(), kept);
}

// The source has alpha 0 but white colour, so any colour leaking past the alpha test would show up
// in the destination.
TEST(SmoothStretch, TransparentSourceAndTransparentDestination)
{
    auto clear = MakeImage(3, 3, Pixels(9, 0x00FFFFFF));
    auto dest = MakeImage(5, 5, Pixels(25, 0x80112233));
    const int count = dest->GetChangeCount();
    dest->BlitStretched(clear.get(), Rect(0, 0, 5, 5), Rect(0, 0, 3, 3), Rect(0, 0, 5, 5), Color(255, 255, 255), 0, false);
    EXPECT_EQ(imagetest::Snapshot(*dest), Pixels(25, 0x80112233));
    // The change count goes up by one even though no pixel changed: it counts the blit, not its
    // effect.
    EXPECT_EQ(dest->GetChangeCount(), count + 1);

    // A single source pixel enlarged to 2x2 has a step of 0, so every output pixel takes both its
    // columns and both its rows from index 0.
    auto half = MakeImage(1, 1, {0x80C86432});
    MemoryImage empty(nullptr);
    empty.CreateEmpty(2, 2);
    empty.BlitStretched(half.get(), Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Color(255, 255, 255), 0, false);
    // Alpha a = 128 * 65792 >> 16 = 128; colour (source * a) >> 8.
    EXPECT_EQ(imagetest::Snapshot(empty)[3], 0x80643219u);
}

// One opaque and one half-transparent pixel go through normal and additive drawing, each with and
// without a tint. The expected values are computed in the order the truncations happen, since
// regrouping the products can change the last bit.
TEST(SmoothStretch, TintAndAdditiveMode)
{
    const Pixels src = Row({0xFF804020, 0x80FF00FF});
    auto source = MakeImage(2, 1, src);
    // Scale 1 keeps every filtered pixel equal to its source: the rules show directly.
    for (const int mode : {0, 1}) {
        for (const Color& tint : {Color(255, 255, 255), Color(128, 255, 64, 200)}) {
            auto dest = MakeImage(2, 1, {0xFF102030, 0xFF102030});
            dest->BlitStretched(source.get(), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), tint, mode, false);
            const Pixels out = imagetest::Snapshot(*dest);
            for (int i = 0; i < 2; ++i) {
                const std::uint32_t s = src[static_cast<std::size_t>(i)];
                // 65792 is the total weight 257 * 256 of a pixel at scale 1; after the shift the
                // alpha is the pixel's own.
                const I64 a0 = (s >> 24) * 65792 >> 16;
                const bool white = IsOpaqueWhite(tint);
                I64 a = a0;
                std::uint32_t expected = 0;
                if (mode == 1) {
                    I64 add[3];
                    for (int c = 0; c < 3; ++c) {
                        const I64 v = ((s >> (8 * c)) & 0xFF) * 65792 >> 16;
                        const I64 t = c == 2 ? tint.red : (c == 1 ? tint.green : tint.blue);
                        // The tint colour is first scaled by the tint alpha: red 128 * 200 / 255 =
                        // 100. For the first pixel, 128 * 100 * 255 / 65536 = 49 is then added to
                        // the 16 already there.
                        add[c] = white ? v * a / 256 : v * (t * tint.alpha / 255) * a / 65536;
                    }
                    expected = imagetest::Pack(0xFF, std::min<I64>(0x10 + add[2], 255) << 16 |
                                                         std::min<I64>(0x20 + add[1], 255) << 8 |
                                                         std::min<I64>(0x30 + add[0], 255));
                } else {
                    // In normal mode the tint alpha lowers the coverage and the tint colour scales
                    // the channel, in separate steps. For the first pixel's red, a = 200 and v =
                    // 128 * 128 >> 8 = 64, so the result is (16 * 56 >> 8) + (64 * 200 >> 8) = 3 +
                    // 50 = 53.
                    if (!white)
                        a = a0 * tint.alpha / 255;
                    I64 rgb = 0;
                    for (int c = 0; c < 3; ++c) {
                        I64 v = ((s >> (8 * c)) & 0xFF) * 65792 >> 16;
                        const I64 t = c == 2 ? tint.red : (c == 1 ? tint.green : tint.blue);
                        if (!white)
                            v = (v * t) >> 8;
                        const I64 dc = (0xFF102030 >> (8 * c)) & 0xFF;
                        rgb |= (((dc * (256 - a)) >> 8) + ((v * a) >> 8)) << (8 * c);
                    }
                    expected = imagetest::Pack(255, rgb);
                }
                EXPECT_EQ(out[static_cast<std::size_t>(i)], expected) << "mode " << mode << " tint " << tint.ToInt();
            }
        }
    }
    // Mode 2 gets a fresh destination, so the comparison shows that not a single pixel was
    // altered.
    auto dest = MakeImage(2, 1, {0xFF102030, 0xFF102030});
    dest->BlitStretched(source.get(), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), Color(255, 255, 255), 2, false);
    EXPECT_EQ(imagetest::Snapshot(*dest), (Pixels{0xFF102030, 0xFF102030}));  // multiply draws nothing
}

// The four source pixels differ only in blue, so a swapped row or column would be seen.
// Destination (3, 1) reads source column 1 of row 0.
TEST(NearestStretch, DoublesEachColumnAndRow)
{
    const Pixels src{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    auto source = MakeImage(2, 2, src);
    auto dest = MakeImage(4, 4, Pixels(16, 0xFF000000));
    dest->BlitStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color(255, 255, 255), 0, true);
    const Pixels out = imagetest::Snapshot(*dest);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out[static_cast<std::size_t>(y * 4 + x)],
                      imagetest::RefFull(0xFF000000, src[static_cast<std::size_t>((y / 2) * 2 + x / 2)]))
                << x << "," << y;
}

TEST(NearestStretch, TintsAndModesFollowThePlainBlitRules)
{
    const Pixels src = imagetest::RandomPixels(12, 21, true);
    const Color tints[] = {Color(255, 255, 255), Color(70, 70, 70, 150), Color(255, 10, 128, 240)};
    for (const Color& tint : tints) {
        for (const int mode : {0, 1}) {
            auto source = MakeImage(4, 3, src);
            // The fixed seed yields the same starting pixels for every tint and mode, and each
            // combination draws into its own image.
            const Pixels before = imagetest::RandomPixels(36, 22);
            auto dest = MakeImage(6, 6, before);
            dest->BlitStretched(source.get(), Rect(0, 0, 6, 6), Rect(0, 0, 4, 3), Rect(0, 0, 6, 6), tint, mode, true);
            const Pixels out = imagetest::Snapshot(*dest);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 6; ++x) {
                    // Nearest sampling cuts the scaled position down instead of rounding it:
                    // columns 0 to 5 read source columns 0, 0, 1, 2, 2, 3 and rows read 0, 0, 1,
                    // 1, 2, 2.
                    const std::uint32_t s = src[static_cast<std::size_t>(static_cast<int>(y * 0.5) * 4 +
                                                                         static_cast<int>(x * (4.0 / 6.0)))];
                    const std::uint32_t d = before[static_cast<std::size_t>(y * 6 + x)];
                    // Additive mode is decided first because it handles white and tinted colours
                    // itself; in normal mode the two have separate rules.
                    std::uint32_t expected;
                    if (mode == 1)
                        expected = imagetest::RefAdd(d, s, source->HasTranslucency(), IsOpaqueWhite(tint), tint.red,
                                                     tint.green, tint.blue, tint.alpha);
                    else if (IsOpaqueWhite(tint))
                        expected = imagetest::RefFull(d, s);
                    else
                        expected = imagetest::RefTinted(d, s, tint.red, tint.green, tint.blue, tint.alpha);
                    ASSERT_EQ(out[static_cast<std::size_t>(y * 6 + x)], expected)
                        << x << "," << y << " mode " << mode << " tint " << tint.ToInt();
                }
            }
        }
    }
}

// The last argument asks for no nearest sampling, yet the expected row holds plain copies of the
// two pixels and no mixtures: the mirrored stretch does not filter. Column 4 lies outside the
// destination rectangle and stays black.
TEST(MirroredStretch, DrawsReversedAtAnotherScale)
{
    auto source = MakeImage(2, 1, {0xFF0000AA, 0xFF0000BB});
    auto dest = MakeImage(5, 1, Pixels(5, 0xFF000000));
    dest->BlitStretchedMirrored(source.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 5, 1), Color(255, 255, 255),
                                0, false);
    auto full = [](std::uint32_t s) { return imagetest::RefFull(0xFF000000, s); };
    EXPECT_EQ(imagetest::Snapshot(*dest), (Pixels{full(0xFF0000BB), full(0xFF0000BB), full(0xFF0000AA),
                                                   full(0xFF0000AA), 0xFF000000}));

    // Clipped on the right: the columns skipped are the left ones of the source.
    auto cut = MakeImage(3, 1, Pixels(3, 0xFF000000));
    cut->BlitStretchedMirrored(source.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 3, 1), Color(255, 255, 255),
                               0, true);
    EXPECT_EQ(imagetest::Snapshot(*cut), (Pixels{full(0xFF0000BB), full(0xFF0000BB), full(0xFF0000AA)}));
}

// Oversized source and clip rectangles are cut to their images before the scale is worked out. The
// destination rectangle is not reduced with them, so the 4x4 image still fills all 8x8 pixels.
TEST(Stretch, SourceOutsideItsImageIsCut)
{
    const Pixels src = imagetest::RandomPixels(16, 3);
    auto source = MakeImage(4, 4, src);
    for (const bool nearest : {false, true}) {
        auto dest = MakeImage(8, 8, Pixels(64, 0xFF000000));
        auto exact = MakeImage(8, 8, Pixels(64, 0xFF000000));
        dest->BlitStretched(source.get(), Rect(0, 0, 8, 8), Rect(-2, -2, 100, 100), Rect(-5, -5, 100, 100),
                            Color(255, 255, 255), 0, nearest);
        exact->BlitStretched(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color(255, 255, 255), 0,
                             nearest);
        EXPECT_EQ(imagetest::Snapshot(*dest), imagetest::Snapshot(*exact));
    }
    // A fractional source near the right edge reads no column past it.
    auto edge = MakeImage(7, 3, Pixels(21, 0xFF000000));
    // The destination begins at -3 with 0.4 source columns per pixel, so the visible part starts
    // at source column 1.2 and ends exactly at 4, where a right neighbour would be column 4 of an
    // image that ends at 3.
    edge->BlitStretched(source.get(), Rect(-3, 0, 10, 3), Rect(0, 0, 4, 4), Rect(0, 0, 7, 3), Color(255, 255, 255), 0,
                        false);
    EXPECT_NE(imagetest::Snapshot(*edge), Pixels(21, 0xFF000000));
}
