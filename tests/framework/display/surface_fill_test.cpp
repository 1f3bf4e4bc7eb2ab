// Rectangle fills, straight lines and anti-aliased lines on surfaces of every layout, against
// pixels computed here from the colour conversions and blend formulas.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "display_test_support.h"
#include "foundation/game_random.h"
#include "kernel_level_support.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::Layouts;

namespace {

using U64 = std::uint64_t;

// The masks are held in 64 bits so that a mask times an 8-bit weight can't overflow, wherever the
// channel lies.
struct Masks {
    U64 m[3];
    int bits;
};
Masks MasksOf(const platform::PixelFormat& f) { return {{f.red_mask, f.green_mask, f.blue_mask}, f.bits_per_pixel}; }
// Position of the lowest set bit, 11 for 0xF800. The mask must not be zero, or the loop finds no
// bit to stop at.
int Shift(U64 m)
{
    int s = 0;
    while (((m >> s) & 1) == 0)
        ++s;
    return s;
}
// The bit count equals the channel's width only because its mask is one unbroken group of bits:
// 0x07E0 gives 6.
int Width(U64 m) { return __builtin_popcountll(m); }
U64 Limit(const Masks& k) { return k.bits == 16 ? 0xFFFF : 0xFFFFFFFF; }

// Destination pixels of a test row: varied values inside the colour masks.
std::vector<std::uint32_t> Backdrop(const Masks& k, int count)
{
    // The seed is fixed, so a layout gets the same pixels on each call and a shorter row is the
    // beginning of a longer one. count must be at least 2 for the white and black pixels set at
    // the end.
    std::vector<std::uint32_t> row;
    tovek::GameRandom random(12345);
    for (int i = 0; i < count; ++i) {
        random.next();
        const std::uint32_t x = random.state();
        row.push_back(static_cast<std::uint32_t>((x ^ (x >> 7) ^ (x << 9)) & (k.m[0] | k.m[1] | k.m[2])));
    }
    row[0] = static_cast<std::uint32_t>(k.m[0] | k.m[1] | k.m[2]);  // white
    row[1] = 0;                                                    // black
    return row;
}

// Fills round differently by depth. An opaque 16-bit fill adds the mask once more, so 255 counts
// as 256/256 and white is 0xFFFF; a 32-bit fill doesn't, so 255 * 255 >> 8 leaves 254 in each
// channel. The target plays no part when alpha is 255.
U64 RefFill(const Masks& k, U64 d, const Color& c)
{
    const U64 ch[3] = {U64(c.red), U64(c.green), U64(c.blue)};
    const U64 a = U64(c.alpha);
    U64 out = 0;
    if (a == 255) {
        for (int i = 0; i < 3; ++i)
            out |= ((k.m[i] * ch[i] + (k.bits == 16 ? k.m[i] : 0)) >> 8) & k.m[i];
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        // The channel is first scaled by alpha and then by the mask. Green 250 at alpha 128 gives
        // (32000 + 128) >> 8 = 125 at 16 bits, and an 8-bit channel then holds 255 * 126 >> 8 =
        // 125. At alpha 0 this term vanishes under the mask and the next one keeps the target with
        // weight 256.
        out += ((k.m[i] + k.m[i] * ((ch[i] * a + (k.bits == 16 ? 128 : 127)) >> 8)) >> 8) & k.m[i];
        out += (((d & k.m[i]) * (256 - a) + (k.bits == 16 ? k.m[i] : 0)) >> 8) & k.m[i];
    }
    return out & Limit(k);
}

// Scales the colour by alpha at 8 bits, cuts it to the channel's width and clamps the sum. Green
// 180 at alpha 200 is 141, which a 6-bit channel takes as 141 >> 2 = 35. Only the three channels
// are put back, so a top byte in the target is cleared.
U64 RefAdd(const Masks& k, U64 d, const Color& c)
{
    const U64 ch[3] = {U64(c.red), U64(c.green), U64(c.blue)};
    U64 out = 0;
    for (int i = 0; i < 3; ++i) {
        const int bits = Width(k.m[i]);
        const U64 s = ((ch[i] * U64(c.alpha)) / 255) >> (8 - bits);
        const U64 max = (U64{1} << bits) - 1;
        out |= std::min(s + ((d & k.m[i]) >> Shift(k.m[i])), max) << Shift(k.m[i]);
    }
    return out;
}

// Lines round by half a mask at either depth, where RefFill adds a whole mask or nothing, so the
// two references can't replace each other even for opaque colours.
U64 RefLinePixel(const Masks& k, U64 d, const Color& c)
{
    const U64 ch[3] = {U64(c.red), U64(c.green), U64(c.blue)};
    const U64 a = U64(c.alpha);
    U64 out = 0;
    for (int i = 0; i < 3; ++i) {
        const U64 m = k.m[i];
        if (a == 255)
            out |= ((m * ch[i] + (m >> 1)) >> 8) & m;
        else
            out += ((((m >> 1) + m * ((ch[i] * a + 128) >> 8)) >> 8) & m) + ((((m >> 1) + (d & m) * (256 - a)) >> 8) & m);
    }
    return out & Limit(k);
}

struct FillCase {
    Color color;
    int mode;
};

TEST(SurfaceFill, EveryLayoutNormalAndAdditive)
{
    const FillCase cases[] = {
        {Color(255, 255, 255), 0}, {Color(200, 100, 50), 0},     {Color(10, 250, 128, 128), 0},
        {Color(255, 0, 0, 1), 0},  {Color(0, 0, 0, 0), 0},       {Color(255, 255, 255), 1},
        {Color(40, 180, 90, 200), 1}, {Color(255, 128, 0, 0), 1},
    };
    for (const auto& layout : Layouts()) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const Masks k = MasksOf(layout.format);
        for (const FillCase& c : cases) {
            SCOPED_TRACE(std::string(layout.name) + " mode " + std::to_string(c.mode) + " colour " +
                         std::to_string(c.color.ToInt()));
            DDImage* image = rig.MakeFilled(20, 3, 0xFF000000);
            const auto backdrop = Backdrop(k, 20 * 3);
            DisplayRig::WriteSurface(*image, backdrop);
            // Covers columns 2 to 16 of rows 1 and 2. Row 2 is the last row, which is why the test
            // for inside below needs no lower edge.
            image->FillRect(Rect(2, 1, 15, 2), c.color, c.mode);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const U64 d = backdrop[static_cast<std::size_t>(y * 20 + x)];
                    const bool inside = x >= 2 && x < 17 && y >= 1;
                    const U64 want = !inside ? d : (c.mode == 0 ? RefFill(k, d, c.color) : RefAdd(k, d, c.color));
                    ASSERT_EQ(DisplayRig::SurfacePixel(*image, x, y), want) << x << "," << y;
                }
            }
        }
    }
}

TEST(SurfaceFill, StatedResults)
{
    struct Case {
        platform::PixelFormat format;
        Color color;
        int mode;
        std::uint32_t before, after;
    };
    // Literal values, independent of RefFill and RefAdd. White over black differs between a normal
    // fill, which leaves 0xFE per byte at 32 bits, and an additive one, which reaches the full
    // 5-6-5 maximum.
    const Case cases[] = {
        {platform::PixelFormat::xrgb8888(), Color(255, 255, 255), 0, 0, 0x00FEFEFE},
        {platform::PixelFormat::rgb565(), Color(255, 255, 255), 0, 0, 0xFFFF},
        {platform::PixelFormat::rgb565(), Color(255, 255, 255), 1, 0xFFFF, 0xFFFF},
        {platform::PixelFormat::rgb565(), Color(255, 255, 255), 1, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        DisplayRig rig(c.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDImage* image = rig.MakeFilled(2, 2, 0xFF000000);
        DisplayRig::FillSurface(*image, c.before);
        image->FillRect(Rect(0, 0, 2, 2), c.color, c.mode);
        EXPECT_EQ(DisplayRig::SurfacePixel(*image, 1, 1), c.after);
    }
}

// Every start and length of a 16-bit row fill (even and odd pixel addresses): exactly the
// filled pixels change, read back through the surface's own 16-bit view.
TEST(SurfaceFill, SixteenBitRowsAtEveryAlignment)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    for (int x = 0; x < 4; ++x) {
        // Width 0 is included and must leave the surface unchanged. The furthest fill ends before
        // column 10 of 12, so clipping plays no part, and row 0 has to keep its value throughout.
        for (int width = 0; width <= 7; ++width) {
            SCOPED_TRACE("x " + std::to_string(x) + " width " + std::to_string(width));
            DDImage* image = rig.MakeFilled(12, 2, 0xFF000000);
            DisplayRig::FillSurface(*image, 0x1234);
            image->FillRect(Rect(x, 1, width, 1), Color(255, 255, 255), 0);
            for (int y = 0; y < 2; ++y)
                for (int px = 0; px < 12; ++px) {
                    const bool inside = y == 1 && px >= x && px < x + width;
                    ASSERT_EQ(DisplayRig::SurfacePixel(*image, px, y), inside ? 0xFFFFu : 0x1234u) << px << "," << y;
                }
        }
    }
}

// Opaque fills through every kernel set: rows starting at every pixel alignment, short and
// long, and whole surfaces (whose rows are a padded pitch apart, so they are filled row by
// row), each read back pixel by pixel through the surface's own view.
class SurfaceFillKernels : public kerneltest::EveryKernelLevel {};

TEST_P(SurfaceFillKernels, OpaqueFillsWriteExactlyTheirRectangle)
{
    // The white values follow from the opaque rule: 0xFF * 255 >> 8 is 0xFE at 32 bits, while
    // 5-6-5 reaches its full masks.
    const struct {
        platform::PixelFormat format;
        std::uint32_t backdrop, white;
    } layouts[] = {{platform::PixelFormat::rgb565(), 0x1234, 0xFFFF},
                   {platform::PixelFormat::xrgb8888(), 0x00123456, 0x00FEFEFE}};
    for (const auto& layout : layouts) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        for (const auto& [w, h] : {std::pair{97, 3}, std::pair{256, 161}}) {
            // The whole surface, then the surface without its outer columns, then without its
            // first and last row. The last two show a fill that runs on into a neighbouring column
            // or row.
            std::vector<Rect> rects{Rect(0, 0, w, h), Rect(1, 0, w - 2, h), Rect(0, 1, w, h - 2)};
            // Widths lie just around 32 and 64 pixels. The furthest rectangle ends at 3 + 90 = 93,
            // inside the narrower surface of 97, so none of them is clipped.
            for (int x = 0; x < 4; ++x)
                for (const int width : {31, 32, 33, 64, 65, 90})
                    rects.emplace_back(x, 1, width, 1);
            DDImage* image = rig.MakeFilled(w, h, 0xFF000000);
            for (const Rect& r : rects) {
                SCOPED_TRACE(std::to_string(layout.format.bits_per_pixel) + " bits, " + std::to_string(w) + "x" +
                             std::to_string(h) + " rect " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                             std::to_string(r.width) + "x" + std::to_string(r.height));
                DisplayRig::FillSurface(*image, layout.backdrop);
                image->FillRect(r, Color(255, 255, 255), 0);
                int wrong = 0;
                std::string first;
                for (int y = 0; y < h; ++y)
                    for (int px = 0; px < w; ++px) {
                        const bool inside = px >= r.x && px < r.x + r.width && y >= r.y && y < r.y + r.height;
                        // The counter is touched only after a mismatch, because && stops early,
                        // and its old value of 0 picks out the first one. One assertion then
                        // reports the rectangle instead of one for each of up to 41216 pixels.
                        if (DisplayRig::SurfacePixel(*image, px, y) != (inside ? layout.white : layout.backdrop) &&
                            wrong++ == 0)
                            first = std::to_string(px) + "," + std::to_string(y);
                    }
                ASSERT_EQ(wrong, 0) << "first wrong pixel at " << first;
            }
        }
    }
}

// Additive fills of 32-bit surfaces go through the kernel sets: every start and length
// around the vector width, with saturating and non-saturating colours, against the
// per-channel rule, and the fourth byte of each filled pixel cleared as the rule leaves it.
TEST_P(SurfaceFillKernels, AdditiveFillsOfWholeByteChannels)
{
    for (const auto& layout : Layouts()) {
        if (layout.format.bits_per_pixel != 32)
            continue;
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const Masks k = MasksOf(layout.format);
        // The furthest fill ends at 2 + 37 = 39, so the last column stays outside each rectangle
        // and shows an overrun.
        constexpr int kWidth = 40;
        auto backdrop = Backdrop(k, kWidth * 2);
        // This is pixel (2, 1). A fill from 0 of width 1 stops short of it, and then the byte has
        // to survive; a fill from 2 covers it, and then the byte must go.
        backdrop[kWidth + 2] |= 0xFF000000u;  // a fourth byte that the fill must clear
        // White saturates the channels, while black adds nothing and yet still has to clear the
        // fourth byte, so a kernel can't skip it as a fill without effect.
        for (const Color& color : {Color(255, 255, 255), Color(40, 180, 90, 200), Color(1, 254, 128), Color(0, 0, 0)}) {
            for (int x = 0; x < 3; ++x) {
                for (const int width : {1, 7, 8, 9, 16, 17, 31, 37}) {
                    SCOPED_TRACE(std::string(layout.name) + " colour " + std::to_string(color.ToInt()) + " from " +
                                 std::to_string(x) + " width " + std::to_string(width));
                    DDImage* image = rig.MakeFilled(kWidth, 2, 0xFF000000);
                    DisplayRig::WriteSurface(*image, backdrop);
                    image->FillRect(Rect(x, 1, width, 1), color, 1);
                    for (int y = 0; y < 2; ++y)
                        for (int px = 0; px < kWidth; ++px) {
                            const U64 d = backdrop[static_cast<std::size_t>(y * kWidth + px)];
                            const bool inside = y == 1 && px >= x && px < x + width;
                            ASSERT_EQ(DisplayRig::SurfacePixel(*image, px, y), inside ? RefAdd(k, d, color) : d)
                                << px << "," << y;
                        }
                }
            }
        }
    }
}

// Runs both parameterised tests above once per kernel level; without it their bodies would not
// run.
INSTANTIATE_TEST_SUITE_P(Levels, SurfaceFillKernels, kerneltest::KernelLevels(), kerneltest::LevelName);

// The pixels a line touched: positions where the surface changed from black.
std::set<std::pair<int, int>> Touched(DDImage& image)
{
    // Works only on a surface that started black and for a colour that leaves a nonzero value,
    // since a pixel drawn as 0 can't be told from an untouched one.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (DisplayRig::SurfacePixel(image, x, y) != 0)
                out.insert({x, y});
    return out;
}

TEST(SurfaceLine, WalkDrawsTheStatedPixels)
{
    struct Case {
        double x1, y1, x2, y2;
        std::set<std::pair<int, int>> pixels;
    };
    // The sets follow rounding to the nearest pixel with a half going down. From (0, 0) to (4, 2)
    // column 1 lies at 0.5 and stays on row 0; from (0, 0) to (2, 5) row 2 lies at 0.8 and moves
    // to column 1. The third line is the first one reversed and must touch the same pixels.
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {5.0, 5.0, 1.0, 5.5, {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},
        {6, 0, 0, 6, {{6, 0}, {5, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 6}}},
    };
    for (const auto& layout : Layouts()) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        for (const Case& c : cases) {
            for (const int mode : {0, 1}) {
                SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(c.x2) + "," + std::to_string(c.y2) +
                             " mode " + std::to_string(mode));
                DDImage* image = rig.MakeFilled(10, 10, 0xFF000000);
                image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255), mode);
                // A copy, because the case is shared by the layouts and modes and the extra end
                // point below belongs to one combination only.
                auto expected = c.pixels;
                // The 32-bit additive walk starts without the fractional error term, so the
                // line that stops early above reaches its end point there.
                if (c.y2 == 5.5 && mode == 1 && layout.format.bits_per_pixel == 32)
                    expected.insert({5, 5});
                EXPECT_EQ(Touched(*image), expected);
            }
        }
    }
}

TEST(SurfaceLine, PixelColoursOfNormalAndAdditiveLines)
{
    // Alpha 3 tests the smallest steps: an additive line adds 255 * 3 / 255 = 3 to an 8-bit
    // channel, but 3 >> 3 = 0 to a 5-bit one.
    const Color colours[] = {Color(255, 0, 0), Color(90, 200, 30), Color(90, 200, 30, 100), Color(255, 255, 255, 3)};
    for (const auto& layout : Layouts()) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const Masks k = MasksOf(layout.format);
        // Takes the fifth pixel, past the fixed white and black ones. The whole surface gets this
        // one value, so both ends of the line must come out equal.
        const std::uint32_t backdrop = Backdrop(k, 5)[4];
        for (const Color& colour : colours) {
            for (const int mode : {0, 1}) {
                DDImage* image = rig.MakeFilled(8, 8, 0xFF000000);
                DisplayRig::FillSurface(*image, backdrop);
                image->DrawLine(1, 1, 6, 3, colour, mode);
                const U64 want = mode == 0 ? RefLinePixel(k, backdrop, colour) : RefAdd(k, backdrop, colour);
                EXPECT_EQ(DisplayRig::SurfacePixel(*image, 1, 1), want) << layout.name << " mode " << mode;
                EXPECT_EQ(DisplayRig::SurfacePixel(*image, 6, 3), want) << layout.name << " mode " << mode;
            }
        }
    }
    // The half-rounded red of a 5-6-5 line does not reach the full mask.
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* image = rig.MakeFilled(8, 8, 0xFF000000);
    image->DrawLine(0, 0, 5, 2, Color(255, 0, 0), kDrawModeNormal);
    // Red is (0xF800 * 255 + 0x7C00) >> 8 = 0xF784, which the mask cuts to 0xF000. A normal fill
    // with the same colour would give 0xF800.
    EXPECT_EQ(DisplayRig::SurfacePixel(*image, 0, 0), 0xF000u);
}

TEST(SurfaceLine, AntiAliasedWeights)
{
    // Weights from the stated walk of (0, 0) to (10, 3): step 19660.
    const std::map<std::pair<int, int>, std::uint32_t> weights = {
        {{0, 0}, 255}, {{1, 0}, 179}, {{1, 1}, 76}, {{5, 1}, 128}, {{5, 2}, 127}, {{10, 3}, 76},
    };
    for (const auto& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const Masks k = MasksOf(layout.format);
        DDImage* image = rig.MakeFilled(12, 6, 0xFF000000);
        image->DrawLineSmooth(0, 0, 10, 3, Color(255, 255, 255), kDrawModeNormal);
        // White converted by truncation, blended over black with weight w.
        for (const auto& [at, w] : weights) {
            U64 want = 0;
            for (int i = 0; i < 3; ++i) {
                // Smooth lines convert without any rounding term, so even in 5-6-5 white starts
                // from 30 of 31 in a 5-bit channel, not from the full mask.
                const U64 c = (k.m[i] * 255 >> 8) & k.m[i];
                if (k.bits == 32) {
                    want |= ((c * w) >> 8) & k.m[i];
                } else {
                    // 5-bit weights in the spread form.
                    want |= ((c * (w >> 3)) >> 5) & k.m[i];
                }
            }
            EXPECT_EQ(DisplayRig::SurfacePixel(*image, at.first, at.second), want) << at.first << "," << at.second;
        }
        // One pixel at each end and two in each of the nine columns between. The smallest weight
        // there is 25, in columns 3 and 7; even at 16 bits it leaves 25 >> 3 = 3, and 30 * 3 >> 5
        // = 2, so no pixel of a pair vanishes from the count.
        EXPECT_EQ(Touched(*image).size(), 2u + 2u * 9u);

        // Both ends in one pixel: that pixel is blended twice and nothing else changes.
        DDImage* dot = rig.MakeFilled(6, 6, 0xFF000000);
        dot->DrawLineSmooth(3.2, 3.1, 3.7, 3.9, Color(255, 255, 255), kDrawModeNormal);
        EXPECT_EQ(Touched(*dot), (std::set<std::pair<int, int>>{{3, 3}}));

        // The additive anti-aliased line draws nothing on a surface.
        DDImage* none = rig.MakeFilled(6, 6, 0xFF000000);
        ASSERT_NE(none->GetSurface(), nullptr);
        none->DrawLineSmooth(0, 0, 5, 2, Color(255, 255, 255), kDrawModeAdditive);
        EXPECT_TRUE(Touched(*none).empty());
    }
}

TEST(SurfaceLine, AntiAliasedLineWithinOnePixelRowOrColumnStaysThere)
{
    // Both ends truncate to one row (or column) while the line runs a little backwards
    // across it: the line is drawn on that row and the one after it, never further away.
    for (const auto& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDImage* flat = rig.MakeFilled(14, 12, 0xFF000000);
        flat->DrawLineSmooth(0.5, 3.7, 10.5, 3.2, Color(255, 255, 255), kDrawModeNormal);
        const auto rows = Touched(*flat);
        // Both ends must be drawn on the row their y truncates to. Without this check, a line that
        // drew nothing would pass the loop below.
        EXPECT_TRUE(rows.count({0, 3}) == 1 && rows.count({10, 3}) == 1);
        for (const auto& [x, y] : rows)
            EXPECT_TRUE(y == 3 || y == 4) << x << "," << y;

        DDImage* steep = rig.MakeFilled(14, 12, 0xFF000000);
        // The same line with the axes exchanged, since the walk along y has to keep to its column
        // as the other keeps to its row.
        steep->DrawLineSmooth(3.7, 0.5, 3.2, 9.5, Color(255, 255, 255), kDrawModeNormal);
        const auto columns = Touched(*steep);
        EXPECT_TRUE(columns.count({3, 0}) == 1 && columns.count({3, 9}) == 1);
        for (const auto& [x, y] : columns)
            EXPECT_TRUE(x == 3 || x == 4) << x << "," << y;
    }
}

}  // namespace
