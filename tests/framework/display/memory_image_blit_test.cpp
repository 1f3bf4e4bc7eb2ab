// Plain and mirrored blits of MemoryImage against the reference rules.
#include <gtest/gtest.h>

#include "blend_reference.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;

namespace {

// The destination is only a little larger than the source, so that small offsets are enough to
// push the source over any edge.
constexpr int kW = 19, kH = 11;   // destination
constexpr int kSW = 9, kSH = 7;   // source

// The kind decides which blend a white-tinted normal blit takes. Opaque pixels with matching flags
// allow the run-table path. The third kind holds equally opaque pixels but is flagged as having
// alpha, which shows that the choice follows the flags and not the pixel values.
enum class Dest { Opaque, WithAlpha, OpaqueFlaggedTranslucent };

struct BlitTint {
    const char* name;
    Color color;
};
// The first tint is meant to pass IsOpaqueWhite and so use the untinted references. The others,
// including white at alpha 128, must go through the tinted blend.
const BlitTint kTints[] = {
    {"white", Color(255, 255, 255, 255)},
    {"white half", Color(255, 255, 255, 128)},
    {"grey", Color(90, 90, 90, 200)},
    {"colour", Color(250, 40, 130, 255)},
    {"colour faint", Color(10, 200, 60, 77)},
};

// Builds a destination from seeded random pixels. Equal seeds have to give equal pixels, because
// the palette test compares two destinations built from seed 9.
std::unique_ptr<MemoryImage> Destination(Dest kind, std::uint32_t seed)
{
    Pixels p = imagetest::RandomPixels(kW * kH, seed);
    if (kind != Dest::WithAlpha) {
        for (auto& v : p)
            v |= 0xFF000000;
    }
    auto image = MakeImage(kW, kH, p);
    // Overrides what a scan of these opaque pixels would find, so the image is treated as if it
    // had both alpha classes.
    if (kind == Dest::OpaqueFlaggedTranslucent)
        image->ForceAlphaFlags(true, true);
    return image;
}

// Expected destination after a normal-mode blit of the whole source at (x, y).
Pixels ExpectNormal(const Pixels& dest, const Pixels& src, int x, int y, bool mirror, const Color& tint, bool runTable)
{
    // Starting from a copy keeps each pixel the source doesn't reach at its old value, so stray
    // writes outside the blit are caught too.
    Pixels out = dest;
    for (int sy = 0; sy < kSH; ++sy) {
        for (int sx = 0; sx < kSW; ++sx) {
            // Mirroring swaps columns inside the source's own width: column 0 lands at x + 8 and
            // column 8 at x. Clipping is done afterwards on the destination position, so a clipped
            // mirrored picture doesn't shift.
            const int dx = x + (mirror ? kSW - 1 - sx : sx);
            const int dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= kW || dy >= kH)
                continue;
            std::uint32_t& d = out[static_cast<std::size_t>(dy * kW + dx)];
            const std::uint32_t s = src[static_cast<std::size_t>(sy * kSW + sx)];
            // The runTable choice matters only without a tint; a tinted blit has one reference for
            // both kinds of destination.
            if (IsOpaqueWhite(tint))
                d = runTable ? imagetest::RefRun(d, s) : imagetest::RefFull(d, s);
            else
                d = imagetest::RefTinted(d, s, tint.red, tint.green, tint.blue, tint.alpha);
        }
    }
    return out;
}

// Same walk as ExpectNormal with the additive reference. The translucent argument describes the
// source image as a whole, not the single pixel, and must agree with what the source's
// HasTranslucency reports.
Pixels ExpectAdditive(const Pixels& dest, const Pixels& src, int x, int y, bool mirror, const Color& tint, bool translucent)
{
    Pixels out = dest;
    for (int sy = 0; sy < kSH; ++sy) {
        for (int sx = 0; sx < kSW; ++sx) {
            const int dx = x + (mirror ? kSW - 1 - sx : sx);
            const int dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= kW || dy >= kH)
                continue;
            std::uint32_t& d = out[static_cast<std::size_t>(dy * kW + dx)];
            d = imagetest::RefAdd(d, src[static_cast<std::size_t>(sy * kSW + sx)], translucent, IsOpaqueWhite(tint),
                                  tint.red, tint.green, tint.blue, tint.alpha);
        }
    }
    return out;
}

}  // namespace

TEST(MemoryImageBlit, NormalModeTable)
{
    const Pixels src = imagetest::RandomPixels(kSW * kSH, 77, true);
    const struct {
        // The four positions are fully inside (3 + 9 = 12 of 19 columns), cut at the left and top,
        // cut at the right and bottom (14 + 9 = 23 and 6 + 7 = 13), and flush with the top left
        // corner.
        int x, y;
    } places[] = {{3, 2}, {-4, -3}, {14, 6}, {0, 0}};
    std::uint32_t seed = 1;
    for (const Dest kind : {Dest::Opaque, Dest::WithAlpha, Dest::OpaqueFlaggedTranslucent}) {
        for (const BlitTint& tint : kTints) {
            for (const bool mirror : {false, true}) {
                for (const bool palette : {false, true}) {
                    for (const auto& place : places) {
                        // A new seed for each combination gives each blit different pixels to
                        // blend with.
                        auto dest = Destination(kind, ++seed);
                        // Must be taken before the blit, since the expected picture is computed
                        // from the old destination pixels.
                        const Pixels before = imagetest::Snapshot(*dest);
                        auto source = MakeImage(kSW, kSH, src);
                        if (palette) {
                            // The source has 9 * 7 = 63 pixels, so it can't exceed the 256 colours
                            // a palette holds and the conversion has to succeed.
                            ASSERT_TRUE(source->ConvertToPalette());
                        }
                        const Rect all(0, 0, kSW, kSH);
                        if (mirror) {
                            dest->BlitMirrored(source.get(), place.x, place.y, all, tint.color, 0);
                        } else {
                            dest->BlitImage(source.get(), place.x, place.y, all, tint.color, 0);
                        }
                        // Only a destination that is opaque and flagged so takes the run-table
                        // path; both other kinds must match the full blend.
                        const bool runTable = kind == Dest::Opaque;
                        ASSERT_EQ(imagetest::Snapshot(*dest),
                                  ExpectNormal(before, src, place.x, place.y, mirror, tint.color, runTable))
                            << tint.name << " kind " << static_cast<int>(kind) << " mirror " << mirror << " at "
                            << place.x << "," << place.y;
                        EXPECT_TRUE(source->IsDrawn());
                    }
                }
            }
        }
    }
}

TEST(MemoryImageBlit, PaletteSourceDrawsLikeItsBits)
{
    // Few colours, so the palette form exists.
    const Pixels src{0x00FF0000, 0xFF00FF00, 0x800000FF, 0xFF00FF00, 0x00FF0000, 0x800000FF, 0xFF00FF00, 0x800000FF};
    for (const Dest kind : {Dest::Opaque, Dest::WithAlpha}) {
        for (const BlitTint& tint : kTints) {
            for (const int mode : {0, 1}) {
                auto plain = MakeImage(4, 2, src);
                auto palette = MakeImage(4, 2, src);
                ASSERT_TRUE(palette->ConvertToPalette());
                // Both destinations start from the same seed, so any difference afterwards comes
                // from the form of the source.
                auto a = Destination(kind, 9);
                auto b = Destination(kind, 9);
                a->BlitImage(plain.get(), 5, 5, Rect(0, 0, 4, 2), tint.color, mode);
                b->BlitImage(palette.get(), 5, 5, Rect(0, 0, 4, 2), tint.color, mode);
                EXPECT_EQ(imagetest::Snapshot(*a), imagetest::Snapshot(*b)) << tint.name << " mode " << mode;
                EXPECT_NE(palette->GetColorTable(), nullptr);  // drawing kept the palette form
            }
        }
    }
}

TEST(MemoryImageBlit, RunTablePathAgainstFullBlendOnTheSameImages)
{
    // A sprite with long runs of each alpha class, wider than 255 pixels.
    const int w = 300;
    Pixels src(static_cast<std::size_t>(w * 2));
    for (int x = 0; x < w; ++x) {
        // The first row has 100 transparent, 180 opaque and 20 half-transparent pixels. The second
        // row's alpha climbs by one per pixel, reaches 255 at x = 255, and starts again at 0,
        // ending at 43.
        src[static_cast<std::size_t>(x)] = x < 100 ? 0x00FFFFFF : (x < 280 ? 0xFF336699 : 0x80C0C0C0);
        src[static_cast<std::size_t>(w + x)] = static_cast<std::uint32_t>((x % 256) << 24) | 0x00A05010;
    }
    // All destination pixels are opaque, so the two destinations hold the same pixels and differ
    // just in the flag forced below.
    const Pixels dest(static_cast<std::size_t>(w * 2), 0xFF204060);
    auto source = MakeImage(w, 2, src);
    auto runPath = MakeImage(w, 2, dest);
    auto fullPath = MakeImage(w, 2, dest);
    fullPath->ForceAlphaFlags(false, true);  // not known to be opaque: full blend
    runPath->BlitImage(source.get(), 0, 0, Rect(0, 0, w, 2), Color(255, 255, 255), 0);
    fullPath->BlitImage(source.get(), 0, 0, Rect(0, 0, w, 2), Color(255, 255, 255), 0);
    const Pixels run = imagetest::Snapshot(*runPath);
    const Pixels full = imagetest::Snapshot(*fullPath);
    for (std::size_t i = 0; i < run.size(); ++i) {
        // Each path is held to its own reference first, as the two formulas may round differently;
        // only then are they compared with the source and each other.
        ASSERT_EQ(run[i], imagetest::RefRun(dest[i], src[i])) << i;
        ASSERT_EQ(full[i], imagetest::RefFull(dest[i], src[i])) << i;
        // The two agree where the source is transparent; opaque pixels are copied exactly
        // only by the run-table path.
        if ((src[i] >> 24) == 0) {
            EXPECT_EQ(run[i], full[i]);
        }
        if ((src[i] >> 24) == 255) {
            EXPECT_EQ(run[i], src[i]);
        }
    }
}

TEST(MemoryImageBlit, AdditiveTable)
{
    for (const bool translucent : {false, true}) {
        Pixels src = imagetest::RandomPixels(kSW * kSH, translucent ? 5 : 6, true);
        if (!translucent) {
            // Keeps alpha 0 as it is and raises all other alphas to 255, so the source has no
            // partly transparent pixel and HasTranslucency is false.
            for (auto& p : src)
                p = (p >> 24) == 0 ? p : (p | 0xFF000000);
        }
        for (const BlitTint& tint : kTints) {
            for (const bool mirror : {false, true}) {
                // The same seed each time: tint, mirroring and source are what vary here, not the
                // starting picture.
                auto dest = Destination(Dest::WithAlpha, 31);
                const Pixels before = imagetest::Snapshot(*dest);
                auto source = MakeImage(kSW, kSH, src);
                // Checks the set-up: the reference gets the translucent flag from the loop, so the
                // source must really be of that class. At (12, -2) the blit loses two columns on
                // the right (12 + 9 = 21 of 19) and two rows at the top.
                ASSERT_EQ(source->HasTranslucency(), translucent);
                if (mirror) {
                    dest->BlitMirrored(source.get(), 12, -2, Rect(0, 0, kSW, kSH), tint.color, 1);
                } else {
                    dest->BlitImage(source.get(), 12, -2, Rect(0, 0, kSW, kSH), tint.color, 1);
                }
                ASSERT_EQ(imagetest::Snapshot(*dest), ExpectAdditive(before, src, 12, -2, mirror, tint.color, translucent))
                    << tint.name << " translucent " << translucent << " mirror " << mirror;
            }
        }
    }
}

TEST(MemoryImageBlit, MirroredRowAndMirrorAwareClipping)
{
    auto source = MakeImage(3, 1, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC});
    auto dest = MakeImage(3, 1, Pixels(3, 0xFF000000));
    dest->BlitMirrored(source.get(), 0, 0, Rect(0, 0, 3, 1), Color(255, 255, 255), 0);
    EXPECT_EQ(imagetest::Snapshot(*dest), (Pixels{0xFF0000CC, 0xFF0000BB, 0xFF0000AA}));

    // Cut off on the left: the mirrored picture keeps its place, losing its right-hand source.
    auto cut = MakeImage(3, 1, Pixels(3, 0xFF000000));
    cut->BlitMirrored(source.get(), -1, 0, Rect(0, 0, 3, 1), Color(255, 255, 255), 0);
    // Source column sx lands at -1 + 2 - sx. Column 2 (CC) falls at -1 and is dropped, column 1
    // (BB) lands at 0 and column 0 (AA) at 1, so the last pixel stays black.
    EXPECT_EQ(imagetest::Snapshot(*cut), (Pixels{0xFF0000BB, 0xFF0000AA, 0xFF000000}));
}

TEST(MemoryImageBlit, SourceRectangleIsClippedToTheSource)
{
    auto source = MakeImage(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    auto dest = MakeImage(4, 4, Pixels(16, 0xFF000000));
    // Asks for a 4 x 4 rectangle starting one pixel left and above the source.
    dest->BlitImage(source.get(), 0, 0, Rect(-1, -1, 4, 4), Color(255, 255, 255), 0);
    // Clipping the source on the left and top moves the destination by the same amount: source
    // pixel (0, 0) lands at (1, 1), which is index 1 * 4 + 1 = 5.
    const Pixels out = imagetest::Snapshot(*dest);
    EXPECT_EQ(out[5], 0xFF000001u);
    EXPECT_EQ(out[6], 0xFF000002u);
    EXPECT_EQ(out[9], 0xFF000003u);
    EXPECT_EQ(out[10], 0xFF000004u);
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[15], 0xFF000000u);

    auto add = MakeImage(2, 2, Pixels(4, 0xFF000000));
    // Clipped to its real width of 2, the source covers x = -5 and -4 and misses the image
    // entirely. Taking the requested width of 100 at its word would reach across the destination.
    add->BlitImage(source.get(), -5, 1, Rect(0, 0, 100, 100), Color(255, 255, 255), 1);
    EXPECT_EQ(imagetest::Snapshot(*add), Pixels(4, 0xFF000000));
}

TEST(MemoryImageBlit, AtlasSubImageDrawsOnlyItsRectangle)
{
    // Each atlas pixel carries its own index in the low byte, so the output shows where it was
    // read from.
    Pixels atlasPixels(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        atlasPixels[i] = 0xFF000000 | i;
    auto atlas = MakeImage(4, 4, atlasPixels);
    MemoryImage sub(nullptr);
    // The link covers atlas columns 1 and 2 of rows 1 and 2, which are indices 5, 6, 9 and 10.
    // Coordinates passed to the blit count from the link's corner, and the request is clipped to 2
    // x 2, so neighbouring atlas pixels never show up.
    sub.LinkToAtlas(atlas.get(), Rect(1, 1, 2, 2));
    auto dest = MakeImage(3, 3, Pixels(9, 0xFF000000));
    dest->BlitImage(&sub, 0, 0, Rect(0, 0, 3, 3), Color(255, 255, 255), 0);  // asks for more than the link
    EXPECT_EQ(imagetest::Snapshot(*dest),
              (Pixels{0xFF000005, 0xFF000006, 0xFF000000, 0xFF000009, 0xFF00000A, 0xFF000000, 0xFF000000, 0xFF000000,
                      0xFF000000}));
    // Drawing through the link marks the atlas, which owns the pixels, as drawn.
    EXPECT_TRUE(atlas->IsDrawn());
}

TEST(MemoryImageBlit, MultiplyModeAndForeignSourcesDrawNothing)
{
    auto source = MakeImage(1, 1, {0xFFFFFFFF});
    auto dest = MakeImage(1, 1, {0xFF000000});
    const int count = dest->GetChangeCount();
    // Mode 2 changes neither pixels nor change count, yet the source still counts as drawn.
    dest->BlitImage(source.get(), 0, 0, Rect(0, 0, 1, 1), Color(255, 255, 255), 2);
    EXPECT_EQ(dest->GetChangeCount(), count);
    EXPECT_EQ(imagetest::Snapshot(*dest)[0], 0xFF000000u);
    EXPECT_TRUE(source->IsDrawn());

    // A plain Image has no MemoryImage pixels to read. Like a null source, it must be ignored
    // without touching the change count.
    Image plain;
    dest->BlitImage(&plain, 0, 0, Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    EXPECT_EQ(dest->GetChangeCount(), count);
    dest->BlitImage(nullptr, 0, 0, Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    EXPECT_EQ(dest->GetChangeCount(), count);
}

TEST(MemoryImageBlit, NewlyEmptiedDestinationTakesTheFullBlend)
{
    auto source = MakeImage(1, 1, {0xFFFFFFFF});
    MemoryImage dest(nullptr);
    // CreateEmpty leaves the image flagged as having transparency, which rules out the run-table
    // path that would have copied the white pixel exactly.
    dest.CreateEmpty(1, 1);
    dest.BlitImage(source.get(), 0, 0, Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    // Full blend over transparent black: weight 255, so 255 * 255 >> 8 = 254.
    EXPECT_EQ(imagetest::Snapshot(dest)[0], imagetest::RefFull(0, 0xFFFFFFFF));
    EXPECT_EQ(imagetest::Snapshot(dest)[0], 0xFFFEFEFEu);
}
