// MemoryImage fills, coverage spans and lines against the reference rules.
#include <gtest/gtest.h>

#include <set>

#include "blend_reference.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;

namespace {
// Pixels are stored row by row, so (x, y) is index y * w + x. There is no range check here;
// callers pass coordinates inside the image.
std::uint32_t At(const Pixels& p, int w, int x, int y) { return p[static_cast<std::size_t>(y * w + x)]; }
}  // namespace

TEST(MemoryImageFill, FillRectMatchesTheFillBlend)
{
    imagetest::Random random(5);
    for (int round = 0; round < 40; ++round) {
        const int w = 13, h = 7;
        Pixels dest = imagetest::RandomPixels(static_cast<std::size_t>(w * h), 100 + static_cast<std::uint32_t>(round));
        // Even rounds have an opaque destination throughout. Rounds 1, 5, 9 and so on make just
        // row 2 opaque, so opaque and mixed rows meet in one fill. The remaining rounds keep the
        // random alphas.
        if (round % 2 == 0) {
            for (auto& p : dest)
                p |= 0xFF000000;  // opaque destination rows
        }
        if (round % 4 == 1) {
            for (int x = 0; x < w; ++x)
                dest[static_cast<std::size_t>(2 * w + x)] |= 0xFF000000;  // one opaque row among others
        }
        auto image = MakeImage(w, h, dest);
        const std::uint32_t color = random.Pixel();
        // x lies in -2 to 5 and y in -1 to 3. With a size of 9 x 5 on a 13 x 7 image, the
        // rectangle can hang over any of the four edges, for example 5 + 9 = 14 on the right.
        const Rect r(static_cast<int>(random.Next() % 8) - 2, static_cast<int>(random.Next() % 5) - 1, 9, 5);
        // The draw mode cycles through 0, 1 and 2 while the expected value ignores it: a fill
        // gives the same result in each mode.
        image->FillRect(r, Color(color), static_cast<int>(round % 3));
        const Pixels out = imagetest::Snapshot(*image);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                const std::uint32_t before = At(dest, w, x, y);
                // Outside the rectangle nothing may change. Inside, a colour with alpha 255
                // replaces the pixel outright, and any other goes through the fill blend with its
                // own alpha as the weight.
                const std::uint32_t expected =
                    !inside ? before : ((color >> 24) == 255 ? color : imagetest::RefFill(before, color, color >> 24));
                ASSERT_EQ(At(out, w, x, y), expected) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

TEST(MemoryImageFill, FillRectEdgeCases)
{
    struct Case {
        const char* name;
        std::uint32_t dest, color, expected;
    };
    // The last two rows share one colour with alpha 0. Over a visible pixel it changes nothing,
    // but over a transparent one the result is all zero, so the colour hidden under alpha 0 is
    // lost.
    const Case cases[] = {
        {"opaque writes the colour", 0xFF102030, 0xFFABCDEF, 0xFFABCDEF},
        // The formula, not the prose: one less in each channel over a transparent pixel.
        {"half over transparent", 0x00000000, 0x80FF8040, 0x80FE7F3F},
        {"alpha 0 keeps a visible pixel", 0xC8112233, 0x00FFFFFF, 0xC8112233},
        {"alpha 0 over transparent", 0x00112233, 0x00FFFFFF, 0x00000000},
    };
    for (const auto& c : cases) {
        auto image = MakeImage(1, 1, {c.dest});
        image->FillRect(Rect(0, 0, 1, 1), Color(c.color), 0);
        EXPECT_EQ(imagetest::Snapshot(*image)[0], c.expected) << c.name;
    }
}

TEST(MemoryImageFill, ClearRectAndChangeCount)
{
    auto image = MakeImage(3, 1, {0xFF000001, 0xFF000002, 0xFF000003});
    const int count = image->GetChangeCount();
    // The rectangle runs to x = 5 on an image 3 wide and is clipped. Cleared pixels become 0,
    // transparent black, and the whole call counts as one change.
    image->ClearRect(Rect(1, 0, 5, 1));
    EXPECT_EQ(imagetest::Snapshot(*image), (Pixels{0xFF000001, 0, 0}));
    EXPECT_EQ(image->GetChangeCount(), count + 1);
}

TEST(MemoryImageFill, CoverageSpans)
{
    const std::uint32_t color = 0xFF204080;
    auto image = MakeImage(4, 2, Pixels(8, 0xFF000000));
    // Coverage array 3 x 1 at (1, 0): bytes for x = 1, 2, 3 on row 0 only.
    const std::uint8_t coverage[3] = {0, 255, 100};
    // The first field of a span is its row, then come the start column and the width. Both spans
    // cover a full row of 4, more than the coverage array does; pixels outside the array must be
    // left alone.
    const Span spans[] = {{0, 0, 4}, {1, 0, 4}};
    image->FillSpansWithCoverage(spans, 2, Color(color), 0, coverage, 1, 0, 3, 1);
    const Pixels out = imagetest::Snapshot(*image);
    EXPECT_EQ(out[0], 0xFF000000u);                                    // left of the coverage array
    EXPECT_EQ(out[1], 0xFF000000u);                                    // coverage 0: (255 * 1) >> 8 = 0
    EXPECT_EQ(out[2], imagetest::RefFill(0xFF000000, color, 255));     // full strength
    // The weight is (coverage + 1) * alpha >> 8. For coverage 100 that is 101 * 255 = 25755, and
    // 25755 >> 8 = 100. The + 1 lets coverage 255 reach the full 255.
    EXPECT_EQ(out[3], imagetest::RefFill(0xFF000000, color, 101 * 255 >> 8));
    for (int x = 4; x < 8; ++x)
        EXPECT_EQ(out[static_cast<std::size_t>(x)], 0xFF000000u);  // row 1 lies below the array

    // A translucent colour scales the coverage.
    auto soft = MakeImage(1, 1, {0xFF000000});
    const std::uint8_t half[1] = {127};
    const Span one[] = {{0, 0, 1}};
    soft->FillSpansWithCoverage(one, 1, Color(0x80FFFFFFu), 0, half, 0, 0, 1, 1);
    // Coverage 127 and alpha 128 give 128 * 128 >> 8 = 64, about a quarter.
    EXPECT_EQ(imagetest::Snapshot(*soft)[0], imagetest::RefFill(0xFF000000, 0x80FFFFFF, (128 * 128) >> 8));
}

TEST(MemoryImageFill, OpaqueLinePixels)
{
    struct Case {
        double x1, y1, x2, y2;
        std::set<std::pair<int, int>> pixels;
    };
    // A line sets one pixel per step along its longer axis, both ends included. Reversing the ends
    // gives the same pixels, and halves go to the lower one: from (0, 0) to (4, 2), x = 1 has y =
    // 0.5 and sets row 0. The end at 1.0001 keeps the third line from being exactly vertical,
    // which would make it a fill.
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {1, 0, 1.0001, 4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
    };
    for (const auto& c : cases) {
        auto image = MakeImage(6, 6, Pixels(36, 0xFF000000));
        image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255), 0);
        const Pixels out = imagetest::Snapshot(*image);
        // A set ignores drawing order, so both directions of a line can share one expected list.
        // Comparing whole sets also catches extra pixels.
        std::set<std::pair<int, int>> drawn;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (At(out, 6, x, y) != 0xFF000000u) {
                    // (c * 255 + 127) / 256: white becomes 254 in every channel.
                    EXPECT_EQ(At(out, 6, x, y), 0xFFFEFEFEu);
                    drawn.insert({x, y});
                }
        EXPECT_EQ(drawn, c.pixels) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(MemoryImageFill, TranslucentAndAdditiveLines)
{
    const std::uint32_t dest = 0x40C08040;
    auto image = MakeImage(4, 4, Pixels(16, dest));
    image->DrawLine(0, 0, 3, 3, Color(200, 100, 50, 128), 0);
    const Pixels out = imagetest::Snapshot(*image);
    // Packs three channels into one word, each scaled by 255 with a rounding term and shifted down
    // by 8. The masks keep the fraction of one channel from spilling into the next.
    auto conv = [](std::int64_t r, std::int64_t g, std::int64_t b) {
        return (((r * 0xFF0000 + 0x7F8000) >> 8) & 0xFF0000) | (((g * 0xFF00 + 0x7F80) >> 8) & 0xFF00) |
               ((b * 0xFF + 0x7F) >> 8);
    };
    const std::int64_t A = 128, D = dest;
    const std::int64_t P = 0xFF000000 | conv((A * 200 + 128) >> 8, (A * 100 + 128) >> 8, (A * 50 + 128) >> 8);
    // The line's colour comes to (100, 50, 25) after its alpha of 128. The destination C0, 80, 40
    // is weighted by 256 - 128 and gives (96, 64, 32), so the sum is 0xFFC47239. The destination's
    // own alpha of 0x40 plays no part, and the result is opaque.
    const std::int64_t expected = P + ((((D & 0xFF0000) * (256 - A) + 0x7F8000) >> 8) & 0xFF0000) +
                                  ((((D & 0xFF00) * (256 - A) + 0x7F80) >> 8) & 0xFF00) +
                                  ((((D & 0xFF) * (256 - A)) + 0x7F) >> 8 & 0xFF);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(out, 4, i, i), static_cast<std::uint32_t>(expected)) << i;
    EXPECT_EQ(At(out, 4, 1, 0), dest);

    auto add = MakeImage(3, 3, Pixels(9, 0x10F01010));
    add->DrawLine(0, 0, 2, 2, Color(100, 200, 30, 255), 1);
    // Channels saturate through the clamp table; the result is opaque.
    EXPECT_EQ(imagetest::Snapshot(*add)[4], 0xFFFFD82Eu);
    EXPECT_EQ(imagetest::Snapshot(*add)[1], 0x10F01010u);
}

TEST(MemoryImageFill, AxisLinesAreFills)
{
    auto image = MakeImage(5, 3, Pixels(15, 0xFF000000));
    // Equal y values make this a one-row fill. The ends may come in either order and are cut to
    // whole pixels, so 3.7 down to 0.2 covers x = 0 to 3.
    image->DrawLine(3.7, 1, 0.2, 1, Color(0x80FFFFFFu), 1);  // additive mode still fills normally
    const Pixels out = imagetest::Snapshot(*image);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(At(out, 5, x, 1), x <= 3 ? imagetest::RefFill(0xFF000000, 0x80FFFFFF, 128) : 0xFF000000u) << x;
    auto column = MakeImage(2, 5, Pixels(10, 0));
    // The smooth variant treats an exactly vertical line as a fill as well, from row 1 to row 4.
    // The opaque colour therefore arrives unchanged, without the loss of one per channel that
    // sloped lines have.
    column->DrawLineSmooth(1, 4.9, 1, 1.2, Color(0xFF123456u), 0);
    const Pixels col = imagetest::Snapshot(*column);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(At(col, 2, 1, y), y >= 1 ? 0xFF123456u : 0u) << y;
}

TEST(MemoryImageFill, LinesLeavingTheImageStayInside)
{
    auto image = MakeImage(8, 8, Pixels(64, 0xFF000000));
    // The line has slope 1/2 and passes through (0, 0), since -50 + 100 / 2 = 0, so it must leave
    // red pixels in the image although both ends are far outside.
    image->DrawLine(-100, -50, 300, 150, Color(255, 0, 0), 0);
    // Ends this far out, and the NaN below, don't fit an int pixel coordinate, so they must be
    // dealt with before any conversion to one.
    image->DrawLineSmooth(-1e9, 3, 1e9, 5, Color(0, 255, 0), 0);
    image->DrawLine(0, 0, std::numeric_limits<double>::quiet_NaN(), 3, Color(0, 0, 255), 0);
    // Everything drawn lies in the image (the sanitizers check the writes); the steep line
    // crosses it.
    const Pixels out = imagetest::Snapshot(*image);
    // Red 255 is stored as 254 by the line blend, hence FE. Just the presence of red is checked,
    // because the later lines may cover part of it.
    int red = 0;
    for (auto p : out)
        red += (p == 0xFFFE0000u);
    EXPECT_GT(red, 0);
}

TEST(MemoryImageFill, SmoothLineCoverage)
{
    const std::uint32_t color = 0xFFFFFFFF;
    auto image = MakeImage(4, 6, Pixels(24, 0xFF000000));
    image->DrawLineSmooth(0.5, 0.5, 2.5, 4.5, Color(color), 0);
    const Pixels out = imagetest::Snapshot(*image);
    // Accumulator 16384, step 32768 per row: coverages worked through by hand.
    const struct {
        int x, y;
        std::int64_t coverage;
    } touched[] = {{0, 0, 191}, {0, 1, 63}, {1, 1, 192}, {1, 2, 191}, {2, 2, 64}, {1, 3, 63}, {2, 3, 192}, {2, 4, 63}};
    for (const auto& t : touched)
        EXPECT_EQ(At(out, 4, t.x, t.y), imagetest::RefFill(0xFF000000, color, t.coverage)) << t.x << "," << t.y;
    // Two pixels away from the line on either side confirm that coverage doesn't spread past the
    // neighbouring column.
    EXPECT_EQ(At(out, 4, 3, 0), 0xFF000000u);
    EXPECT_EQ(At(out, 4, 0, 4), 0xFF000000u);
}
