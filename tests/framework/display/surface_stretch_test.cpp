// Stretched and mirrored-stretched blits onto surfaces: nearest sampling in 16.16 with each
// per-pixel rule in every layout, clipping, the display's own scaled copy, the filtered
// stretch through a temporary image, and the fall-back for destinations with alpha.
#include <gtest/gtest.h>

#include <vector>

#include "display_test_support.h"
#include "framework/display/Graphics.h"
#include "foundation/game_random.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::DisplayValue;
using displaytest::LayoutOf;
using displaytest::Layouts;
using displaytest::PixelLayout;

namespace {

using U32 = std::uint32_t;
using I64 = std::int64_t;
using Pixels = std::vector<U32>;

// The per-pixel rules of the nearest stretch; `skip` leaves the destination.
U32 RefRule(const PixelLayout& f, U32 d, U32 p, const Color& c, int mode)
{
    // The tint is multiplied by its own alpha before use, in whole numbers that round down.
    // Color(50, 200, 120, 220) gives the multipliers 43, 172 and 103. Opaque white skips these
    // multipliers below, because scaling by 255 and shifting by 8 would darken: 200 * 255 >> 8 is
    // 199.
    const U32 ta = static_cast<U32>(c.alpha);
    const U32 tc[3] = {static_cast<U32>(c.red) * ta / 255, static_cast<U32>(c.green) * ta / 255,
                       static_cast<U32>(c.blue) * ta / 255};
    const bool white = IsOpaqueWhite(c);
    U32 out = 0;
    if (mode == 0) {
        const U32 sa = p >> 24;
        // The effective alpha rounds down too, so a faint pixel can vanish: source alpha 1 under
        // tint alpha 128 gives 128 / 255 = 0, and the destination stays as it was.
        const U32 a = white ? sa : sa * ta / 255;
        if (a == 0)
            return d;
        // The destination is weighted by 256 - a, not 255 - a. The source is not multiplied by its
        // own alpha here, so the rule expects a colour that already carries it. For example, 8-bit
        // blue 200 under a white-tinted source blue of 60 with alpha 100 gives (200 * 156 >> 8) +
        // 60 = 181. Masking after the shift drops the bits that slid into the field below.
        for (int i = 0; i < 3; ++i)
            out += white ? (((d & f.m[i]) * (256 - a)) >> 8) & f.m[i]
                         : ((((d & f.m[i]) * (256 - a)) + ((p & f.m[i]) * tc[i])) >> 8) & f.m[i];
        // The untinted source goes in whole, after the loop. In 16-bit layouts its alpha sits
        // above the low 16 bits and must be cut off; in 32-bit layouts the top byte is carried
        // into the result.
        if (white)
            out += f.bpp == 16 ? (p & 0xFFFF) : p;
        return f.bpp == 16 ? (out & 0xFFFF) : out;
    }
    // The remaining modes add. Here the test for "nothing to draw" is the whole pixel being zero,
    // not its alpha.
    if (p == 0)
        return d;
    // Each field is shifted down to its plain value, added and held at the field's maximum, so a
    // sum can't carry into its neighbour. In a 5-bit field 20 + 15 is 35 and becomes 31. Bits
    // outside the three fields come out as zero.
    for (int i = 0; i < 3; ++i) {
        U32 s = (p & f.m[i]) >> f.shift[i];
        if (!white)
            s = (s * tc[i]) >> 8;
        out |= std::min(((d & f.m[i]) >> f.shift[i]) + s, (1u << f.bits[i]) - 1) << f.shift[i];
    }
    return out;
}

// Makes repeatable test pixels: the seed is fixed, so a failing coordinate stays the same from run
// to run.
Pixels Art(int count)
{
    Pixels p;
    tovek::GameRandom random(777);
    for (int i = 0; i < count; ++i) {
        random.next();
        const U32 r = random.state() >> 8;
        // The remainder by 3 splits the pixels into fully transparent, fully opaque and
        // in-between, so the skip, replace and blend paths all get input. Transparent pixels
        // receive colour bits as well, which must not show up in mode 0.
        const U32 alpha = (r % 3 == 0) ? 0 : ((r % 3 == 1) ? 255 : (r & 0xFF));
        p.push_back((alpha << 24) | ((r * 2654435761u) & 0xFFFFFF));
    }
    return p;
}

// One stretch: `src` is mapped onto `dest`, and `clip` limits what is drawn in target coordinates
// without changing the scale.
struct StretchCase {
    Rect dest, src, clip;
    Color color;
    int mode;
    bool mirror;
};

// Predicts the whole target from the source art and the reference rule, then compares every pixel,
// so writes outside the clipped rectangle are caught as well.
TEST(SurfaceStretch, NearestRulesInEveryLayout)
{
    // The rows vary the scale and the cut: an exact doubling, a doubling with its left half off
    // the target, a shrink from 10 to 9 columns clipped on all four sides, and a 6 to 17
    // enlargement whose step is not a whole fraction. The tints switch between the white and the
    // multiplied form of the rules.
    const StretchCase cases[] = {
        {Rect(2, 1, 14, 10), Rect(1, 1, 7, 5), Rect(0, 0, 20, 14), Color(255, 255, 255), 0, false},
        {Rect(-10, 0, 20, 12), Rect(0, 0, 10, 6), Rect(0, 0, 20, 14), Color(255, 255, 255, 128), 0, false},
        {Rect(3, 2, 9, 7), Rect(0, 0, 10, 7), Rect(4, 3, 6, 4), Color(50, 200, 120, 220), 0, false},
        {Rect(1, 1, 17, 11), Rect(2, 1, 6, 5), Rect(0, 0, 20, 14), Color(255, 255, 255), 1, false},
        {Rect(1, 1, 17, 11), Rect(2, 1, 6, 5), Rect(0, 0, 20, 14), Color(80, 160, 240, 200), 2, false},
        {Rect(2, 1, 14, 10), Rect(1, 1, 7, 5), Rect(0, 0, 12, 14), Color(255, 255, 255), 0, true},
        {Rect(2, 1, 14, 10), Rect(1, 1, 7, 5), Rect(0, 0, 20, 14), Color(100, 100, 100), 1, true},
    };
    const int sw = 10, sh = 7, dw = 20, dh = 14;
    const Pixels art = Art(sw * sh);
    for (const auto& layout : Layouts()) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const PixelLayout f = LayoutOf(layout.format);
        for (const bool palette : {false, true}) {
            // The source is made anew for the palette pass, while the expected values still come
            // from `art`. Both storage forms therefore have to draw the same picture.
            DDImage* source = rig.MakeImage(sw, sh, art);
            if (palette) {
                ASSERT_TRUE(source->ConvertToPalette());
            }
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                SCOPED_TRACE(std::string(layout.name) + (palette ? " palette " : " bits ") + std::to_string(i));
                const StretchCase& c = cases[i];
                DDImage* target = rig.MakeFilled(dw, dh, 0xFF000000);
                Pixels backdrop(static_cast<std::size_t>(dw * dh));
                // Masking with the three fields leaves no stray bits in the backdrop that the
                // rules would drop and the comparison would then report.
                for (std::size_t k = 0; k < backdrop.size(); ++k)
                    backdrop[k] = static_cast<U32>(k * 2654435761u) & (f.m[0] | f.m[1] | f.m[2]);
                DisplayRig::WriteSurface(*target, backdrop);
                if (c.mirror)
                    target->BlitStretchedMirrored(source, c.dest, c.src, c.clip, c.color, c.mode, true);
                else
                    target->BlitStretched(source, c.dest, c.src, c.clip, c.color, c.mode, true);

                Pixels want = backdrop;
                DoubleRect R;
                Rect D;
                // The clipped rectangles come from the image class itself, so this test checks
                // sampling and pixel rules. The next test checks the clipping against fixed
                // numbers.
                const bool any = c.mirror ? MemoryImage::ComputeStretchRectsMirrored(c.src, c.clip, c.dest, R, D)
                                          : MemoryImage::ComputeStretchRects(c.src, c.clip, c.dest, R, D);
                ASSERT_TRUE(any);
                // The 16.16 step is cut to a whole number, and the expected values must lose the
                // same fraction. For 6 columns over 17 it is 23130; the last column then samples
                // (2 * 65536 + 16 * 23130) >> 16 = 7, the last column of a source rectangle that
                // starts at 2.
                const I64 stepX = static_cast<I64>(R.width * 65536.0 / D.width);
                const I64 stepY = static_cast<I64>(R.height * 65536.0 / D.height);
                for (int row = 0; row < D.height; ++row) {
                    const I64 sy = (static_cast<I64>(R.y * 65536.0) + row * stepY) >> 16;
                    for (int col = 0; col < D.width; ++col) {
                        const I64 sx = (static_cast<I64>(R.x * 65536.0) + col * stepX) >> 16;
                        const U32 p = DisplayValue(f, art[static_cast<std::size_t>(sy * sw + sx)]);
                        // A mirrored row reads the source from left to right but fills the
                        // destination from its right end.
                        const int x = c.mirror ? D.x + D.width - 1 - col : D.x + col;
                        U32& d = want[static_cast<std::size_t>((D.y + row) * dw + x)];
                        d = RefRule(f, d, p, c.color, c.mode);
                    }
                }
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x)
                        ASSERT_EQ(DisplayRig::SurfacePixel(*target, x, y), want[static_cast<std::size_t>(y * dw + x)])
                            << x << "," << y;
                // The drawing went to the surface, and the target must not keep an outdated copy
                // of its pixels in memory.
                EXPECT_FALSE(target->HasBits());
            }
        }
    }
}

TEST(SurfaceStretch, ClippingPicksTheMatchingSourceColumns)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 32, 8);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    Pixels art(10);
    // Column i holds the blue value i + 1, so a pixel read back tells which source column it came
    // from.
    for (int i = 0; i < 10; ++i)
        art[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<U32>(i + 1);
    DDImage* source = rig.MakeImage(10, 1, art);
    source->SetDrawFromBits(false);
    // A 2x stretch half outside on the left: the visible half shows source columns 5..9.
    DDImage* target = rig.MakeFilled(20, 1, 0xFF000000);
    target->BlitStretched(source, Rect(-10, 0, 20, 1), Rect(0, 0, 10, 1), Rect(0, 0, 20, 1), Color(255, 255, 255, 254),
                          0, true);
    // Ten destination columns are cut at half a source column each, so x = 0 shows column 5, value
    // 6. Alpha 254 keeps the tint from counting as opaque white: 6 * 254 / 256 gives 5, and the
    // black backdrop adds nothing.
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 0, 0) & 0xFF, 6u * 254 / 256 + 0u);
    // Mirrored and cut on the right: the right end of the destination shows the first
    // source column, and the cut columns come off the source's left side.
    DDImage* mirrored = rig.MakeFilled(20, 1, 0xFF000000);
    mirrored->BlitStretchedMirrored(source, Rect(0, 0, 20, 1), Rect(0, 0, 10, 1), Rect(0, 0, 10, 1),
                                    Color(255, 255, 255), 0, true);
    // Uncut, destination column x shows source column (19 - x) / 2. Column 9 gives 5, value 6, and
    // column 0 gives 9, value 10. Column 10 lies outside the clip and stays black.
    EXPECT_EQ(DisplayRig::SurfacePixel(*mirrored, 9, 0) & 0xFF, 6u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*mirrored, 0, 0) & 0xFF, 10u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*mirrored, 10, 0), 0u);
    // Mode 2 draws nothing in a mirrored stretch.
    DDImage* none = rig.MakeFilled(20, 1, 0xFF000000);
    // The surface is created by hand because the call below draws nothing, and the pixel check
    // needs a surface to read.
    ASSERT_TRUE(none->CreateSurface());
    none->BlitStretchedMirrored(source, Rect(0, 0, 20, 1), Rect(0, 0, 10, 1), Rect(0, 0, 20, 1), Color(255, 255, 255),
                                2, true);
    EXPECT_EQ(DisplayRig::SurfacePixel(*none, 5, 0), 0u);
    // A stretch that draws leaves its target without bits in memory; this one has to leave them in
    // place.
    EXPECT_TRUE(none->HasBits());
}

TEST(SurfaceStretch, DisplayCopiesOpaqueSurfaceSources)
{
    DisplayRig rig(platform::PixelFormat::rgb565(), 32, 8);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    // Opaque columns and a transparent one, on a surface with a colour key.
    Pixels art = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0xFF0000FF};
    DDImage* source = rig.MakeImage(4, 1, art);
    // Puts the source on a surface before the draw, so that both ends of the copy can be surfaces.
    ASSERT_TRUE(source->CreateSurface());
    DDImage* target = rig.MakeFilled(8, 2, 0xFFFFFFFF);
    target->BlitStretched(source, Rect(0, 0, 8, 2), Rect(0, 0, 4, 1), Rect(0, 0, 8, 2), Color(255, 255, 255), 0, true);
    // Each source column covers two destination columns. The transparent one leaves the white
    // backdrop, 0xFFFF, at x = 2 and 3.
    const U32 expected[8] = {0xF800, 0xF800, 0xFFFF, 0xFFFF, 0x07E0, 0x07E0, 0x001F, 0x001F};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(DisplayRig::SurfacePixel(*target, x, y), expected[x]) << x << "," << y;
    EXPECT_FALSE(target->HasBits());
}

TEST(SurfaceStretch, FilteredStretchAndDestinationsWithAlpha)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 32, 8);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* source = rig.MakeFilled(4, 4, 0xFF2080C0);
    // The filtered stretch of a uniform opaque source is that colour over the whole area.
    DDImage* target = rig.MakeFilled(12, 12, 0xFF000000);
    // The last argument is false here, which selects the filtered stretch; the nearest tests pass
    // true.
    target->BlitStretched(source, Rect(2, 2, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 12, 12), Color(255, 255, 255), 0, false);
    ASSERT_NE(target->surface, nullptr);
    // Walking the diagonal covers all eight columns and rows of the area, its edges included,
    // where a filter that mixed in outside pixels would darken the colour. The tolerance of 2
    // leaves room for rounding.
    for (int i = 2; i < 10; ++i) {
        const U32 p = DisplayRig::SurfacePixel(*target, i, i);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x20, 2) << i;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 2) << i;
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 2) << i;
    }
    // The area spans 2 to 9 in both directions, so these are the nearest diagonal neighbours
    // outside it.
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 1, 1), 0u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 10, 10), 0u);

    // A destination with transparent pixels is stretched into in memory and keeps its alpha.
    Pixels clear(36, 0x00000000);
    DDImage* withAlpha = rig.MakeImage(6, 6, clear);
    withAlpha->BlitStretched(source, Rect(0, 0, 3, 3), Rect(0, 0, 4, 4), Rect(0, 0, 6, 6), Color(255, 255, 255), 0, true);
    // No surface may appear, since the result has to keep an alpha for each pixel.
    EXPECT_EQ(withAlpha->surface, nullptr);
    const U32 drawn = withAlpha->GetBits()[0];
    EXPECT_EQ(drawn >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>(drawn & 0xFF), 0xC0, 1);
    // Row 5, column 5 lies outside the 3 x 3 destination and must still be fully transparent.
    EXPECT_EQ(withAlpha->GetBits()[5 * 6 + 5], 0u);
}

}  // namespace
