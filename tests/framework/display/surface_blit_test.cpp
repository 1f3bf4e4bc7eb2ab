// The surface blitters in every layout: straight from the bits, the cached display format
// with its run tables (untinted, grey and coloured tints), opaque copies by software and by
// the display, mirrored, additive and multiply; against pixels computed here from the blend
// formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_test_support.h"
#include "framework/display/Graphics.h"
#include "foundation/game_random.h"
#include "kernel_level_support.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::DisplayValue;
using displaytest::LayoutOf;
using displaytest::Layouts;
using displaytest::PixelLayout;

namespace {

using U32 = std::uint32_t;
using Pixels = std::vector<U32>;

U32 Channel8(U32 p, int i) { return (p >> (16 - 8 * i)) & 0xFF; }
// Puts a copy of the 16-bit pixel in the upper half and keeps only the fields in m. With
// 0x07E0F81F green sits in bits 21 to 26 and red and blue stay below, so the gaps above the fields
// take the carries of one multiplication by a 5-bit weight. Fold brings the halves together again.
U32 Spread(U32 p, U32 m) { return (p | (p << 16)) & m; }
U32 Fold(U32 v) { return ((v >> 16) | v) & 0xFFFF; }

// A 32-bit surface takes the whole value, so an opaque copy leaves 0xFF in the top byte; a 16-bit
// surface has no room for it.
U32 Store(const PixelLayout& f, U32 v) { return f.bpp == 16 ? (v & 0xFFFF) : v; }

// s is a DisplayValue result: colour in the surface's layout, alpha in the top byte. The
// translucent branches add s without a weight, so its colour must already be scaled by alpha. At
// 32 bits the sum also carries the source alpha into the top byte, while the target's own top byte
// is masked away.
U32 RefUntinted(const PixelLayout& f, U32 d, U32 s)
{
    const U32 a = s >> 24;
    if (a == 0)
        return d;
    if (a == 255)
        return Store(f, s);
    // Alpha is 1 to 254 here, so i runs from 2 to 255. A 16-bit target uses only the upper five
    // bits: alpha 128 gives 16 of 32, one half, and alpha 250 gives 6 >> 3 = 0, so nothing of the
    // target remains.
    const U32 i = 256 - a;
    if (f.bpp == 32)
        return ((((d & 0xFF00FF) * i) >> 8) & 0xFF00FF) + s + ((((d & 0xFF00) * i) >> 8) & 0xFF00);
    return (Fold(((Spread(d, f.spread) * (i >> 3)) >> 5) & f.spread) + s) & 0xFFFF;
}

U32 RefTinted(const PixelLayout& f, U32 d, U32 s, const Color& c)
{
    const U32 A = static_cast<U32>(c.alpha);
    // The tint is scaled by its own alpha first, and grey is decided on the result, not on the
    // colour passed in. Color(255, 0, 0, 0) becomes 0, 0, 0 and takes the grey branch; Color(200,
    // 100, 50, 180) becomes 141, 70, 35 and goes channel by channel.
    const U32 t[3] = {static_cast<U32>(c.red) * A / 255, static_cast<U32>(c.green) * A / 255,
                      static_cast<U32>(c.blue) * A / 255};
    const bool grey = t[0] == t[1] && t[1] == t[2];
    const U32 a = s >> 24;
    if (a == 0)
        return d;
    const bool scaled = a == 255 && A == 255;
    // Combined opacity sets what remains of the target. An opaque pixel under Color(255, 255, 255,
    // 140) has e = 140 and t = 140, so the weights are 116 for the target and 140 for the source,
    // 256 together. Under tint alpha 0 the target weight is 256, which keeps its colour bits
    // exactly.
    const U32 e = (a * A) / 255;
    if (grey && f.bpp == 16) {
        const U32 k = t[0] >> 3;
        if (scaled)
            return Fold(((Spread(s & 0xFFFF, f.spread) * k) >> 5) & f.spread);
        // Both products are summed before the shift, so their fractions add up; shifting each one
        // first could come out a step lower.
        return Fold((((Spread(d, f.spread) * ((256 - e) >> 3)) + Spread(s & 0xFFFF, f.spread) * k) >> 5) & f.spread);
    }
    if (grey && f.bpp == 32) {
        const U32 k = t[0];
        if (scaled)
            return ((((s & 0xFF00FF) * k) >> 8) & 0xFF00FF) | ((((s & 0xFF00) * k) >> 8) & 0xFF00);
        // Red and blue share one product because eight empty bits lie above each; green is worked
        // apart so that its product can't run into red. The masks leave the top byte zero, unlike
        // RefUntinted.
        return ((((d & 0xFF00FF) * (256 - e) + (s & 0xFF00FF) * k) >> 8) & 0xFF00FF) |
               ((((d & 0xFF00) * (256 - e) + (s & 0xFF00) * k) >> 8) & 0xFF00);
    }
    U32 out = 0;
    for (int i = 0; i < 3; ++i) {
        // A coloured tint keeps its full 8-bit weight even on 16-bit surfaces, so this loop can't
        // stand in for the grey branch, which cuts the weight to five bits there.
        const U32 m = f.m[i];
        out += scaled ? ((((s & m) * t[i]) >> 8) & m) : (((((d & m) * (256 - e)) + (s & m) * t[i]) >> 8) & m);
    }
    return out;
}

// Here s is plain ARGB, neither converted nor scaled by alpha. Opaque pixels get no shortcut: the
// ordered layouts weight alpha 255 as 31/32 or 255/256, so opaque red over black in 5-6-5 gives
// 0xF000, not 0xF800.
U32 RefFromBits(const PixelLayout& f, U32 d, U32 s)
{
    const U32 a = s >> 24;
    if (f.bpp == 16 && f.ordered && f.m[1] == 0x07E0) {
        // Packs the 8-bit channels straight into the spread form. 0x80FF0000 gives S = 0xF800 and
        // the weight 0x80 >> 3 = 16; over black, 0xF800 * 16 >> 5 is 0x7C00, which the mask cuts
        // to 0x7800.
        const U32 S = ((s & 0xFC00) << 11) + ((s >> 8) & 0xF800) + ((s >> 3) & 0x1F);
        const U32 D = Spread(d, 0x07E0F81F);
        // S - D may wrap below zero. Unsigned arithmetic carries the wrap through the product, and
        // the error left by the shift lies above bit 26, where the mask discards it.
        return Fold((((((S - D) * (s >> 27)) >> 5) + D) & 0x07E0F81F));
    }
    if (f.bpp == 16 && f.ordered && f.m[1] == 0x03E0) {
        // Green has five bits here, so it lands in bits 21 to 25, and red moves down to bits 10 to
        // 14.
        const U32 S = ((s & 0xF800) << 10) + ((s >> 9) & 0x7C00) + ((s >> 3) & 0x1F);
        const U32 D = Spread(d, 0x03E07C1F);
        return Fold((((((S - D) * (s >> 27)) >> 5) + D) & 0x03E07C1F));
    }
    if (f.bpp == 32 && f.ordered) {
        return (((((((s & 0xFF00FF) - (d & 0xFF00FF)) * a) >> 8) + (d & 0xFF00FF)) & 0xFF00FF)) |
               (((((((s & 0xFF00) - (d & 0xFF00)) * a) >> 8) + (d & 0xFF00)) & 0xFF00));
    }
    U32 out = 0;
    for (int i = 0; i < 3; ++i) {
        const U32 m = f.m[i];
        const U32 c = Channel8(s, i);
        // The order of the shifts keeps the product inside 32 bits. With a 16-bit mask 255 * 255 *
        // 0xF800 is 4128307200 and still fits; with a red mask of 0xFF0000 it would not, so c * a
        // loses its low byte first. Adding m >> 1 rounds by half a step.
        out += f.bpp == 16 ? (((((c * a * m) >> 8) + (d & m) * (256 - a) + (m >> 1)) >> 8) & m)
                           : ((((((c * a) >> 8) * m) + (d & m) * (256 - a) + (m >> 1)) >> 8) & m);
    }
    return out;
}

U32 RefAdditive(const PixelLayout& f, U32 d, U32 s, const Color& c)
{
    // A source without colour returns the target whole, top byte included. A drawn pixel is
    // rebuilt from its three channels, so its top byte is lost.
    if ((s & 0xFFFFFF) == 0)
        return d;
    const bool white = IsOpaqueWhite(c);
    const U32 A = static_cast<U32>(c.alpha);
    const U32 tint[3] = {static_cast<U32>(c.red), static_cast<U32>(c.green), static_cast<U32>(c.blue)};
    U32 out = 0;
    for (int i = 0; i < 3; ++i) {
        const U32 max = (1u << f.bits[i]) - 1;
        const U32 dc = (d & f.m[i]) >> f.shift[i];
        const U32 sc = (s & f.m[i]) >> f.shift[i];
        // White adds the source exactly. The tint formula would lose a step, since 31 * 255 / 256
        // is 30, so white needs its own case. A red of 100 at alpha 128 weighs 128 * 100 / 255 =
        // 50.
        const U32 sum = white ? dc + sc : (sc * (A * tint[i] / 255)) / 256 + dc;
        out |= std::min(sum, max) << f.shift[i];
    }
    return out;
}

U32 RefMultiply(const PixelLayout& f, U32 d, U32 s)
{
    // Zero colour counts as transparent and keeps the target instead of turning it black. No tint
    // is taken: multiplying with Color(10, 10, 10) must give the same as with white.
    if ((s & 0xFFFFFF) == 0)
        return d;
    U32 out = 0;
    // The shift divides by one more than the channel maximum, so white times white darkens: 31 *
    // 31 >> 5 is 30 and 63 * 63 >> 6 is 62, together 0xF7DE.
    for (int i = 0; i < 3; ++i)
        out |= ((((d & f.m[i]) >> f.shift[i]) * ((s & f.m[i]) >> f.shift[i])) >> f.bits[i]) << f.shift[i];
    return out;
}

// Seeded source art: transparent, opaque and translucent pixels in runs of a few.
Pixels Art(int count, bool translucent, std::uint32_t seed)
{
    Pixels p;
    tovek::GameRandom random(seed);
    U32 alpha = 255;
    for (int i = 0; i < count; ++i) {
        // Alpha holds its value until a draw changes it, which is what forms the runs. 1 + x % 254
        // stays within 1 to 254, so a translucent pixel can't fall into the other two classes. The
        // fixed pixels after the loop need a count of at least 3.
        const U32 r = static_cast<U32>(random.next());
        if (r % 3 == 0)
            alpha = (r % 2 == 0) ? 0 : 255;
        else if (translucent && r % 5 == 0)
            alpha = 1 + (r * 7) % 254;
        p.push_back((alpha << 24) | ((r * 2654435761u) & 0xFFFFFF));
    }
    p[1] = 0xFF000000;  // opaque black
    p[2] = 0x00000000;
    return p;
}

Pixels Backdrop(const PixelLayout& f, int count)
{
    Pixels p;
    tovek::GameRandom random(99);
    for (int i = 0; i < count; ++i) {
        random.next();
        const std::uint32_t x = random.state();
        p.push_back((x ^ (x >> 11)) & (f.m[0] | f.m[1] | f.m[2]));
    }
    return p;
}

// Opaque art has no transparent pixel either: its rows are copied whole, straight or
// through the palette.
enum class Source { Sprite, Cutout, Palette, FromBits, OnSurface, Opaque, OpaquePalette };

// Mode 1 is judged by RefAdditive and mode 2 by RefMultiply; for mode 0 the source kind and then
// the colour pick the reference.
struct Scenario {
    const char* name;
    Source source;
    int mode;
    Color color;
    bool mirror;
};

TEST(SurfaceBlit, EveryLayoutPathAndMode)
{
    const Scenario scenarios[] = {
        {"untinted", Source::Sprite, 0, Color(255, 255, 255), false},
        {"grey tint", Source::Sprite, 0, Color(128, 128, 128), false},
        {"faded grey", Source::Sprite, 0, Color(255, 255, 255, 140), false},
        {"colour tint", Source::Sprite, 0, Color(200, 100, 50, 180), false},
        {"zero tint", Source::Sprite, 0, Color(255, 0, 0, 0), false},
        {"palette", Source::Palette, 0, Color(255, 255, 255), false},
        {"palette tinted", Source::Palette, 0, Color(90, 200, 10), false},
        {"cutout copy", Source::Cutout, 0, Color(255, 255, 255), false},
        {"opaque copy", Source::Opaque, 0, Color(255, 255, 255), false},
        {"opaque palette copy", Source::OpaquePalette, 0, Color(255, 255, 255), false},
        {"opaque palette mirrored", Source::OpaquePalette, 0, Color(255, 255, 255), true},
        {"surface copy", Source::OnSurface, 0, Color(255, 255, 255), false},
        {"from bits", Source::FromBits, 0, Color(255, 255, 255), false},
        {"mirrored", Source::Sprite, 0, Color(255, 255, 255), true},
        {"mirrored tinted", Source::Sprite, 0, Color(30, 60, 90, 200), true},
        {"mirrored cutout", Source::Cutout, 0, Color(255, 255, 255), true},
        {"additive", Source::Sprite, 1, Color(255, 255, 255), false},
        {"additive tinted", Source::Sprite, 1, Color(100, 200, 255, 128), false},
        {"additive palette", Source::Palette, 1, Color(255, 255, 255), false},
        {"additive mirrored", Source::Sprite, 1, Color(255, 255, 255), true},
        {"multiply", Source::Sprite, 2, Color(255, 255, 255), false},
        {"multiply mirrored", Source::Cutout, 2, Color(10, 10, 10), true},
    };
    // The 7 by 4 rectangle lands on columns 4 to 10 and rows 3 to 6 of a 14 by 9 target, so a
    // margin on each side shows any write outside it.
    const int sw = 9, sh = 6, dw = 14, dh = 9;
    const Rect src(1, 1, 7, 4);
    const int dx = 4, dy = 3;
    for (const auto& layout : Layouts()) {
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        const PixelLayout f = LayoutOf(layout.format);
        for (const Scenario& sc : scenarios) {
            SCOPED_TRACE(std::string(layout.name) + " " + sc.name);
            const bool opaque = sc.source == Source::Opaque || sc.source == Source::OpaquePalette;
            Pixels art = Art(sw * sh, !opaque && sc.source != Source::Cutout && sc.source != Source::OnSurface, 7);
            if (opaque) {
                for (U32& pixel : art)
                    pixel |= 0xFF000000u;
            }
            DDImage* source = rig.MakeImage(sw, sh, art);
            // The expected pixels are still computed from the original art, so the conversion must
            // keep each colour and alpha exactly.
            if (sc.source == Source::Palette || sc.source == Source::OpaquePalette) {
                ASSERT_TRUE(source->ConvertToPalette());
            }
            if (sc.source == Source::FromBits)
                source->SetDrawFromBits(true);
            if (sc.source == Source::OnSurface) {
                ASSERT_TRUE(source->CreateSurface());
            }
            DDImage* target = rig.MakeFilled(dw, dh, 0xFF000000);
            const Pixels backdrop = Backdrop(f, dw * dh);
            DisplayRig::WriteSurface(*target, backdrop);
            if (sc.mirror)
                target->BlitMirrored(source, dx, dy, src, sc.color, sc.mode);
            else
                target->BlitImage(source, dx, dy, src, sc.color, sc.mode);
            // The blit must leave the target without bits of its own, so that the surface read
            // below holds the result.
            EXPECT_FALSE(target->HasBits());
            for (int y = 0; y < dh; ++y) {
                for (int x = 0; x < dw; ++x) {
                    const U32 d = backdrop[static_cast<std::size_t>(y * dw + x)];
                    U32 want = d;
                    const int col = x - dx;
                    const int row = y - dy;
                    if (col >= 0 && col < src.width && row >= 0 && row < src.height) {
                        // Mirrored, column 0 reads source x 7 and column 6 reads source x 1.
                        const int sx = src.x + (sc.mirror ? src.width - 1 - col : col);
                        const U32 argb = art[static_cast<std::size_t>((src.y + row) * sw + sx)];
                        const U32 s = DisplayValue(f, argb);
                        if (sc.mode == 1)
                            want = RefAdditive(f, d, s, sc.color);
                        else if (sc.mode == 2)
                            want = RefMultiply(f, d, s);
                        else if (sc.source == Source::OnSurface)
                            want = (argb >> 24) == 255 ? (s & (f.m[0] | f.m[1] | f.m[2])) : d;
                        else if (sc.source == Source::FromBits)
                            want = RefFromBits(f, d, argb);
                        else if (IsOpaqueWhite(sc.color))
                            want = RefUntinted(f, d, s);
                        else
                            want = RefTinted(f, d, s, sc.color);
                    }
                    ASSERT_EQ(DisplayRig::SurfacePixel(*target, x, y), want) << x << "," << y;
                }
            }
        }
    }
}

// The blit of cached display-format pixels onto 8-8-8 surfaces, whose rows a kernel set or a
// row kernel may draw whole, through every kernel set: runs of every class from one pixel to
// longer than a vector block, at several widths and offsets, straight and mirrored, untinted
// and tinted (grey, faded and coloured).
class SurfaceBlitKernels : public kerneltest::EveryKernelLevel {};

TEST_P(SurfaceBlitKernels, DisplayFormatRunsMatchTheReference)
{
    const int sw = 83, sh = 7, dw = 100, dh = 9;
    Pixels art;
    tovek::GameRandom random(31);
    // Runs are appended whole and may overshoot the image, so the resize below trims the tail.
    // Rows are cut from this one stream, so a run can also cross a row end.
    while (art.size() < static_cast<std::size_t>(sw * sh)) {
        const U32 r = static_cast<U32>(random.next());
        const U32 kind = r % 3;
        const int length = 1 + static_cast<int>((r >> 8) % (r % 4 == 0 ? 40 : 6));
        for (int k = 0; k < length; ++k) {
            const U32 alpha = kind == 0 ? 0 : (kind == 1 ? 255 : 1 + (r * 7 + static_cast<U32>(k) * 13) % 254);
            art.push_back((alpha << 24) | ((r * 2654435761u + static_cast<U32>(k) * 40503u) & 0xFFFFFF));
        }
    }
    art.resize(static_cast<std::size_t>(sw * sh));
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 128, 16);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    const PixelLayout f = LayoutOf(platform::PixelFormat::xrgb8888());
    DDImage* source = rig.MakeImage(sw, sh, art);
    DDImage* target = rig.MakeFilled(dw, dh, 0xFF000000);
    // Some target pixels carry a top byte, as an opaque copy leaves them: a transparent
    // source pixel keeps it.
    Pixels backdrop = Backdrop(f, dw * dh);
    for (std::size_t i = 0; i < backdrop.size(); i += 3)
        backdrop[i] |= 0xFF000000u;
    const struct {
        Rect src;
        int dx, dy;
        bool mirror;
    } cases[] = {{Rect(0, 0, 83, 7), 3, 1, false}, {Rect(5, 1, 61, 5), 17, 2, false}, {Rect(2, 0, 9, 7), 0, 0, false},
                 {Rect(0, 0, 83, 7), 11, 2, true}, {Rect(7, 2, 45, 4), 1, 0, true}};
    // Color(200, 200, 200, 1) is an edge case: its scaled tint is 0, yet an opaque pixel has e =
    // 1, so it adds nothing and still weights the target by 255/256.
    const Color tints[] = {Color(255, 255, 255), Color(255, 255, 255, 102), Color(128, 128, 128),
                           Color(200, 200, 200, 1), Color(200, 100, 50, 180)};
    for (const Color& tint : tints)
        for (const auto& c : cases) {
            SCOPED_TRACE("source " + std::to_string(c.src.x) + " width " + std::to_string(c.src.width) +
                         (c.mirror ? " mirrored" : "") + " tint " + std::to_string(tint.red) + " alpha " +
                         std::to_string(tint.alpha));
            // The target is shared by the cases, so it is rewritten each time; otherwise a blend
            // would start from the previous result.
            DisplayRig::WriteSurface(*target, backdrop);
            if (c.mirror)
                target->BlitMirrored(source, c.dx, c.dy, c.src, tint, kDrawModeNormal);
            else
                target->BlitImage(source, c.dx, c.dy, c.src, tint, kDrawModeNormal);
            for (int y = 0; y < dh; ++y) {
                for (int x = 0; x < dw; ++x) {
                    const U32 d = backdrop[static_cast<std::size_t>(y * dw + x)];
                    U32 want = d;
                    const int col = x - c.dx, row = y - c.dy;
                    if (col >= 0 && col < c.src.width && row >= 0 && row < c.src.height) {
                        const int sx = c.src.x + (c.mirror ? c.src.width - 1 - col : col);
                        const U32 s = DisplayValue(f, art[static_cast<std::size_t>((c.src.y + row) * sw + sx)]);
                        want = IsOpaqueWhite(tint) ? RefUntinted(f, d, s) : RefTinted(f, d, s, tint);
                    }
                    ASSERT_EQ(DisplayRig::SurfacePixel(*target, x, y), want) << x << "," << y;
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Levels, SurfaceBlitKernels, kerneltest::KernelLevels(), kerneltest::LevelName);

// Literal results that don't pass through the reference functions, so a mistake shared by a
// blitter and its reference still shows. Grey 128 on white in 5-6-5 has weight 16 of 32: 31
// becomes 15 and 63 becomes 31, together 0x7BEF.
TEST(SurfaceBlit, StatedResults)
{
    struct Case {
        const char* what;
        platform::PixelFormat format;
        U32 source;
        U32 before;
        Color color;
        int mode;
        bool fromBits;
        U32 after;
    };
    const Case cases[] = {
        {"half red from bits", platform::PixelFormat::rgb565(), 0x80FF0000, 0, Color(255, 255, 255), 0, true, 0x7800},
        {"grey tint halves", platform::PixelFormat::rgb565(), 0xFFFFFFFF, 0, Color(128, 128, 128), 0, false, 0x7BEF},
        {"grey tint halves blue", platform::PixelFormat::rgb565(), 0xFF0000FF, 0, Color(128, 128, 128), 0, false, 0x000F},
        {"grey tint halves blue 555", platform::PixelFormat::rgb555(), 0xFF0000FF, 0, Color(128, 128, 128), 0, false,
         0x000F},
        {"faded grey tint blends blue", platform::PixelFormat::rgb565(), 0xFF0000FF, 0, Color(128, 128, 128, 254), 0,
         false, 0x000E},
        {"zero tint keeps", platform::PixelFormat::rgb565(), 0xFF00FF00, 0x1234, Color(255, 0, 0, 0), 0, false, 0x1234},
        {"white adds to white", platform::PixelFormat::rgb565(), 0xFFFFFFFF, 0xFFFF, Color(255, 255, 255), 1, false, 0xFFFF},
        {"black adds nothing", platform::PixelFormat::xrgb8888(), 0xFF000000, 0x123456, Color(255, 255, 255), 1, false,
         0x123456},
        {"white times white", platform::PixelFormat::rgb565(), 0xFFFFFFFF, 0xFFFF, Color(255, 255, 255), 2, false, 0xF7DE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRig rig(c.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDImage* source = rig.MakeFilled(2, 2, c.source);
        source->SetDrawFromBits(c.fromBits);
        DDImage* target = rig.MakeFilled(2, 2, 0xFF000000);
        DisplayRig::FillSurface(*target, c.before);
        target->BlitImage(source, 0, 0, Rect(0, 0, 2, 2), c.color, c.mode);
        EXPECT_EQ(DisplayRig::SurfacePixel(*target, 1, 1), c.after);
    }
}

TEST(SurfaceBlit, LongRunsAndTransparentEnds)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 320, 4);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    // 300 opaque pixels with a translucent touch, then a transparent tail.
    Pixels art(310, 0x00FFFFFF);
    // The largest product, 299 * 7919 = 2367781, stays below 24 bits, so the or leaves alpha at
    // 255. The translucent pixel at 3 splits the row, leaving an opaque run of 296.
    for (int i = 0; i < 300; ++i)
        art[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<U32>(i * 7919);
    art[3] = 0x80FFFFFF;
    DDImage* source = rig.MakeImage(310, 1, art);
    DDImage* target = rig.MakeFilled(320, 1, 0xFF000000);
    DisplayRig::FillSurface(*target, 0x00ABCDEF);
    target->BlitImage(source, 5, 0, Rect(0, 0, 310, 1), Color(255, 255, 255), kDrawModeNormal);
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 4, 0), 0xABCDEFu);
    // The first source pixel is opaque black. It must be written, top byte and all, and not be
    // taken for a transparent one.
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5, 0), 0xFF000000u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5 + 299, 0), 0xFF000000u | ((299 * 7919) & 0xFFFFFF));
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5 + 260, 0), 0xFF000000u | ((260 * 7919) & 0xFFFFFF));
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5 + 300, 0), 0xABCDEFu) << "the transparent tail keeps the target";
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5 + 309, 0), 0xABCDEFu);
}

TEST(SurfaceBlit, MirroredPlacementAndSourceClipping)
{
    DisplayRig rig(platform::PixelFormat::rgb565(), 32, 8);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    Pixels art(12);
    // Shifting by 3 puts i in the upper five bits of the blue byte, so a 5-6-5 pixel reads back as
    // i itself and names the source column it came from.
    for (int i = 0; i < 12; ++i)
        art[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<U32>(i << 3);  // blue i
    DDImage* source = rig.MakeImage(12, 1, art);
    DDImage* target = rig.MakeFilled(32, 1, 0xFF000000);
    ASSERT_NE(target->GetSurface(), nullptr);
    // A mirrored source rect of width 10 at x 5: the first source pixel lands at x 14.
    target->BlitMirrored(source, 5, 0, Rect(1, 0, 10, 1), Color(255, 255, 255), kDrawModeNormal);
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 14, 0), 1u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 5, 0), 10u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*target, 15, 0), 0u);

    // An atlas rectangle reaching past its atlas draws only the part inside it.
    DDImage* clipped = rig.MakeFilled(32, 1, 0xFF000000);
    ASSERT_NE(clipped->GetSurface(), nullptr);
    DDImage linked(rig.display);
    // The atlas is 12 wide and the link starts at column 8, so only 8 to 11 exist: four of the ten
    // linked columns.
    linked.LinkToAtlas(source, Rect(8, 0, 10, 1));
    clipped->BlitImage(&linked, 0, 0, Rect(0, 0, 10, 1), Color(255, 255, 255), kDrawModeNormal);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(DisplayRig::SurfacePixel(*clipped, x, 0), x < 4 ? static_cast<U32>(8 + x) : 0u) << x;
    // Mirrored: the three columns cut on the left of the source come off the right end.
    clipped->BlitMirrored(&linked, 20, 0, Rect(-3, 0, 10, 1), Color(255, 255, 255), kDrawModeAdditive);
    // Target x shows linked column 26 - x. Columns 0 to 3 land on x 26 down to 23 and read 8 + 26
    // - x = 34 - x; columns -3 to -1 and 4 to 6 draw nothing.
    for (int x = 20; x < 32; ++x)
        EXPECT_EQ(DisplayRig::SurfacePixel(*clipped, x, 0), x >= 23 && x <= 26 ? static_cast<U32>(34 - x) : 0u) << x;
    // The rectangle exceeds the source in both directions and the target on the right. Source
    // columns 0 to 3 fall on x 28 to 31, still black from before, so the sum equals the column
    // number.
    clipped->BlitImage(source, 28, 0, Rect(0, 0, 40, 3), Color(255, 255, 255), kDrawModeAdditive);
    EXPECT_EQ(DisplayRig::SurfacePixel(*clipped, 28, 0), 0u);
    EXPECT_EQ(DisplayRig::SurfacePixel(*clipped, 31, 0), 3u);
}

}  // namespace
