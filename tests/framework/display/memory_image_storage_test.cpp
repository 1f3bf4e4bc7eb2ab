// MemoryImage pixel storage: forms, derived tables, registration and the size cap.
#include <gtest/gtest.h>

#include "framework/display/ImageLimits.h"
#include "framework/display/MemoryImage.h"
#include "image_test_support.h"

using namespace Lumo;
using imagetest::MakeImage;
using imagetest::Pixels;

namespace {

// Premultiplied display-format entry, written from the formula for each channel.
std::uint32_t RefDisplayFormat(std::uint32_t p, const NativeDisplay& d)
{
    // Multiplying by alpha + 1 and shifting by 8 leaves opaque channels exact: 255 * 256 >> 8 =
    // 255. With alpha 0 the factor is 1, and 255 >> 8 = 0.
    const std::uint64_t a = p >> 24, f = a + 1;
    // The channel stays at its place in the pixel, and top is the bit just above it. Shifting by
    // top - bits keeps its highest bits: full red for a 5-bit channel is 0xFF0000 >> 19 = 31,
    // which a shift of 11 turns into 0xF800.
    auto part = [&](std::uint64_t channelBits, std::uint32_t top, std::uint32_t bits, std::uint32_t shift,
                    std::uint32_t mask) {
        return static_cast<std::uint32_t>(((((channelBits * f) >> 8) >> (top - bits)) << shift) & mask);
    };
    // Alpha stays in the top byte whatever the display depth, so a 16-bit entry still carries it
    // above its colour bits.
    return part(p & 0xFF0000, 24, d.rBits, d.rShift, d.rMask) | part(p & 0xFF00, 16, d.gBits, d.gShift, d.gMask) |
           part(p & 0xFF, 8, d.bBits, d.bShift, d.bMask) | static_cast<std::uint32_t>(a << 24);
}

// Takes the depth and the three channel masks. The bit counts and shifts that RefDisplayFormat
// reads come from SetPixelFormat, so the reference depends on those being right.
NativeDisplay Display(std::uint32_t bpp, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    NativeDisplay d;
    d.SetPixelFormat(bpp, r, g, b);
    return d;
}

// One fake texture record: only its address matters to the images.
Lumo::TexturePieces* FakeTexture()
{
    // Being static, the marker has a fixed non-null address for the whole run. The pointer must
    // never be dereferenced, as there is no real TexturePieces behind it.
    static int marker;
    return reinterpret_cast<Lumo::TexturePieces*>(&marker);
}

}  // namespace

TEST(MemoryImageStorage, GuardWordFollowsThePixels)
{
    // Even an image without a size hands out a valid pointer, and the guard word then sits at
    // index 0.
    MemoryImage empty(nullptr);
    const std::uint32_t* bits = empty.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], kBitsGuardWord);

    auto image = MakeImage(3, 2, {1, 2, 3, 4, 5, 6});
    // The guard word comes directly after the last pixel, at index width * height = 6. A copy gets
    // a guard word of its own.
    EXPECT_EQ(image->GetBits()[6], kBitsGuardWord);
    const MemoryImage copy(*image);
    EXPECT_EQ(const_cast<MemoryImage&>(copy).GetBits()[6], kBitsGuardWord);
    EXPECT_EQ(imagetest::Snapshot(const_cast<MemoryImage&>(copy)), (Pixels{1, 2, 3, 4, 5, 6}));

    MemoryImage fresh(nullptr);
    fresh.CreateEmpty(4, 1);
    EXPECT_EQ(imagetest::Snapshot(fresh), Pixels(4, 0));
    EXPECT_EQ(fresh.GetBits()[4], kBitsGuardWord);
    // Both flags are set although each pixel is 0. A new empty image is assumed to hold any alpha
    // until it is scanned, which keeps blits into it on the full blend.
    EXPECT_TRUE(fresh.HasTransparency());
    EXPECT_TRUE(fresh.HasTranslucency());
}

TEST(MemoryImageStorage, SetBitsWithOwnPixelsChangesNothing)
{
    auto image = MakeImage(2, 1, {0xFF000000, 0xFFFFFFFF});
    const int before = image->GetChangeCount();
    // Passing the image its own buffer succeeds without counting as a change, so data derived from
    // the pixels stays valid.
    EXPECT_TRUE(image->SetBits(image->GetBits(), 2, 1, true));
    EXPECT_EQ(image->GetChangeCount(), before);
    const Pixels other{7, 8, 9, 10};
    // Foreign pixels are taken over together with their size, as a single change.
    image->SetBits(other.data(), 4, 1, true);
    EXPECT_EQ(image->GetChangeCount(), before + 1);
    EXPECT_EQ(image->GetWidth(), 4);
}

TEST(MemoryImageStorage, OversizedRequestsFailAndLoseNothing)
{
    MemoryImage fresh(nullptr);
    const Pixels one{0xFF123456};
    // One side over the limit fails, and so does an area over the limit although both sides are
    // allowed, as does a negative side. The image keeps its size of 0 x 0 and gets no bits.
    EXPECT_FALSE(fresh.SetBits(one.data(), kMaxImageSide + 1, 1, true));
    EXPECT_FALSE(fresh.CreateEmpty(kMaxImageSide, kMaxImageSide));
    EXPECT_FALSE(fresh.CreateEmpty(-1, 4));
    EXPECT_EQ(fresh.GetWidth(), 0);
    EXPECT_EQ(fresh.GetHeight(), 0);
    EXPECT_FALSE(fresh.HasBits());

    auto image = MakeImage(1, 1, one);
    EXPECT_FALSE(image->CreateEmpty(1, kMaxImageSide + 1));
    // The request must be refused before any pixel is read, since the buffer holds just one. The
    // area of 10,000,000,000 pixels doesn't fit 32 bits either, so a narrow product could wrap
    // round to a size that looks acceptable.
    EXPECT_FALSE(image->SetBits(one.data(), 100000, 100000, true));
    EXPECT_EQ(image->GetWidth(), 1);
    EXPECT_EQ(imagetest::Snapshot(*image), one);
}

// A linked image takes its size from its link rectangle; a rectangle no image may have
// (negative or over the cap) never gets pixels of that size, and nothing is written.
TEST(MemoryImageStorage, LinkSizesOutsideTheCapGetNoBits)
{
    auto atlas = MakeImage(2, 2, {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444});
    // With -3 x -5 the product is +15, so checking the area alone would let it through; each side
    // has to be checked too. The last rectangle has allowed sides but too large an area.
    for (const Rect& r : {Rect(0, 0, -1, 1), Rect(0, 0, 1, -1), Rect(0, 0, -3, -5), Rect(0, 0, kMaxImageSide + 1, 1),
                          Rect(0, 0, kMaxImageSide, kMaxImageSide)}) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height));
        MemoryImage linked(nullptr);
        linked.LinkToAtlas(atlas.get(), r);
        EXPECT_EQ(linked.GetBits(), nullptr);
        EXPECT_FALSE(linked.HasBits());
        EXPECT_EQ(linked.GetPixel(0, 0), Color(0));
        // Even an empty region can't be locked, because there are no bits to point to.
        EXPECT_EQ(linked.LockRegion(Rect(0, 0, 0, 0), kLockReadWrite).bits, nullptr);
    }
    MemoryImage fits(nullptr);
    // Control case: a link of allowed size does get pixels, 2 x 1 of them, with the guard word at
    // index 2.
    fits.LinkToAtlas(atlas.get(), Rect(0, 0, 2, 1));
    ASSERT_NE(fits.GetBits(), nullptr);
    EXPECT_EQ(fits.GetBits()[2], kBitsGuardWord);
}

TEST(MemoryImageStorage, PixelAccessStaysInside)
{
    auto image = MakeImage(2, 2, {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444});
    EXPECT_EQ(image->GetPixel(1, 1), Color(0xFF444444u));
    EXPECT_EQ(image->GetPixel(1, 0), Color(0xFF222222u));
    // x and y must be tested separately. (2, 0) would be index 2 in memory, which is a real pixel,
    // (0, 1), so a check of the index alone would return the wrong colour.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {0, -1}, {100000, 100000}})
        EXPECT_EQ(image->GetPixel(x, y), Color(0)) << x << "," << y;

    // A region that sticks out is refused rather than clipped, unlike the rectangles of fills and
    // blits.
    for (const Rect& r : {Rect(1, 1, 2, 1), Rect(-1, 0, 1, 1), Rect(0, 0, 3, 1), Rect(0, 0, -1, 1)})
        EXPECT_EQ(image->LockRegion(r, kLockReadWrite).bits, nullptr) << r.x << "," << r.width;

    LockedRegion region = image->LockRegion(Rect(1, 0, 1, 2), kLockReadWrite);
    ASSERT_NE(region.bits, nullptr);
    // The pitch is in bytes, 2 pixels * 4 = 8, while bits is indexed in whole pixels. One row down
    // is therefore bits[2].
    EXPECT_EQ(region.pitch, 8);
    EXPECT_EQ(region.bits[0], 0xFF222222u);
    region.bits[2] = 0x00000000;  // (1, 1) becomes transparent
    // The flags still describe the pixels as they were before the write. It is UnlockRegion that
    // rescans a writable region, so a caller has to unlock before relying on them.
    EXPECT_FALSE(image->HasTransparency());
    const int count = image->GetChangeCount();
    image->UnlockRegion(region);
    EXPECT_TRUE(image->HasTransparency());
    EXPECT_EQ(image->GetChangeCount(), count);  // unlocking does not mark the bits changed

    LockedRegion readOnly = image->LockRegion(Rect(0, 0, 1, 1), kLockReadOnly);
    readOnly.bits[0] = 0x80000000;
    image->UnlockRegion(readOnly);
    EXPECT_FALSE(image->HasTranslucency());  // a read-only lock does not rescan
}

TEST(MemoryImageStorage, AlphaClassesTable)
{
    struct Case {
        Pixels pixels;
        bool transparent, translucent;
    };
    // Alpha 0 makes an image transparent whatever colour lies under it, and any alpha from 1 to
    // 254 makes it translucent. The values 0x01 and 0xFE test both ends of that range.
    const Case cases[] = {
        {{0xFF000000, 0xFFFFFFFF}, false, false},
        {{0x00FFFFFF, 0xFF000000}, true, false},
        {{0x01000000, 0xFF000000}, false, true},
        {{0xFE000000}, false, true},
        {{0x00000000, 0x80000000}, true, true},
    };
    for (const auto& c : cases) {
        auto image = MakeImage(static_cast<int>(c.pixels.size()), 1, c.pixels);
        EXPECT_EQ(image->HasTransparency(), c.transparent);
        EXPECT_EQ(image->HasTranslucency(), c.translucent);
    }
    // With no pixels to look at, a scan reports transparent but not translucent. This differs from
    // CreateEmpty, which sets both.
    MemoryImage empty(nullptr);
    empty.MarkBitsChanged();
    empty.ScanAlphaClasses();
    EXPECT_TRUE(empty.HasTransparency());
    EXPECT_FALSE(empty.HasTranslucency());
}

TEST(MemoryImageStorage, ForcedAlphaFlagsSurviveChanges)
{
    auto image = MakeImage(1, 1, {0x80FFFFFF});
    // Forced flags win over the pixels: the image gets a pixel with alpha 0, which a scan would
    // report as transparent, yet both flags stay false. The request for a rescan also remains set
    // after ScanAlphaClasses.
    image->ForceAlphaFlags(false, false);
    const Pixels transparent{0x00000000};
    image->SetBits(transparent.data(), 1, 1, true);
    image->ScanAlphaClasses();
    EXPECT_FALSE(image->HasTransparency());
    EXPECT_FALSE(image->HasTranslucency());
    EXPECT_TRUE(image->NeedsAlphaRescan());
}

TEST(MemoryImageStorage, AlphaRunTable)
{
    auto image = MakeImage(6, 2, {0x00000000, 0x00FFFFFF, 0xFF000000, 0x80000000, 0x80FFFFFF, 0x01000000,  //
                                  0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0x00000000});
    const std::uint8_t* runs = image->GetAlphaRunLengths();
    ASSERT_NE(runs, nullptr);
    // Each entry counts the pixels from its own position to the end of the run, so a blit can
    // start anywhere in a row. Runs go by alpha class and not by value: 0x80, 0x80 and 0x01 form
    // one run of 3, 2, 1. The table starts afresh at each row.
    EXPECT_EQ(std::vector<int>(runs, runs + 12), (std::vector<int>{2, 1, 1, 3, 2, 1, 5, 4, 3, 2, 1, 1}));

    auto wide = MakeImage(300, 1, Pixels(300, 0xFF102030));
    const std::uint8_t* long_run = wide->GetAlphaRunLengths();
    // Entries are bytes, so they stop at 255. An entry is min(300 - x, 255): x = 45 still has 255
    // pixels ahead, and x = 46 is the first with 254.
    for (int x = 0; x < 46; ++x)
        EXPECT_EQ(long_run[x], 255) << x;
    EXPECT_EQ(long_run[46], 254);
    EXPECT_EQ(long_run[299], 1);

    auto column = MakeImage(1, 3, {0xFF000000, 0xFF000000, 0});
    // In a column each row is one pixel wide, so no run can be longer than 1, even where the pixel
    // below has the same class.
    const std::uint8_t* ones = column->GetAlphaRunLengths();
    EXPECT_EQ(std::vector<int>(ones, ones + 3), (std::vector<int>{1, 1, 1}));

    // The table is kept until the pixels change.
    EXPECT_TRUE(image->HasAlphaRunLengths());
    image->MarkBitsChanged();
    EXPECT_FALSE(image->HasAlphaRunLengths());
}

TEST(MemoryImageStorage, NonBlackRunTableUsesDisplayFormat)
{
    const NativeDisplay display = Display(32, 0xFF0000, 0xFF00, 0xFF);
    // The first two pixels turn black once premultiplied, as 255 * 1 >> 8 = 0. The third keeps a
    // red of 1. The last has alpha 2 but no colour and counts as black, so alpha alone doesn't
    // make an entry non-black.
    auto image = MakeImage(5, 1, {0x00FFFFFF, 0x00000000, 0xFF010000, 0x01FFFFFF, 0x02000000});
    const std::uint8_t* runs = image->GetNonBlackRunLengths(display);
    ASSERT_NE(runs, nullptr);
    // Alpha 1 premultiplies white to (255 * 2) >> 8 = 1: not black.
    EXPECT_EQ(std::vector<int>(runs, runs + 5), (std::vector<int>{2, 1, 2, 1, 1}));
}

TEST(MemoryImageStorage, DisplayFormatFollowsTheFormula)
{
    // Random pixels, then every alpha with the channel values at both ends and between.
    Pixels pixels = imagetest::RandomPixels(64, 11);
    // Adds 256 * 4 = 1024 pixels to the 64 random ones. The total of 1088 divides evenly into rows
    // of 8, so no pixel is dropped when the height is worked out below.
    for (std::uint32_t a = 0; a < 256; ++a)
        for (const std::uint32_t c : {0x000000u, 0xFFFFFFu, 0x01807Fu, 0xFE01FFu})
            pixels.push_back(a << 24 | c);
    // One 32-bit layout and three 16-bit ones: 5-6-5 bits, 5-5-5 bits, and 5-6-5 with red in the
    // low bits. The last would expose a channel order fixed in the code.
    for (const NativeDisplay& display : {Display(32, 0xFF0000, 0xFF00, 0xFF), Display(16, 0xF800, 0x07E0, 0x1F),
                                         Display(16, 0x7C00, 0x03E0, 0x1F), Display(16, 0x1F, 0x07E0, 0xF800)}) {
        auto image = MakeImage(8, static_cast<int>(pixels.size() / 8), pixels);
        const std::uint32_t* entries = image->GetDisplayFormatBits(display);
        ASSERT_NE(entries, nullptr);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(entries[i], RefDisplayFormat(pixels[i], display)) << i << " mask " << display.rMask;
    }
}

TEST(MemoryImageStorage, PaletteConversionTable)
{
    // 256 distinct colours convert; the table keeps the order of first appearance.
    Pixels many(512);
    // Greys run from white down to black and then repeat once, so 512 pixels hold exactly 256
    // colours. Index 257 repeats pixel 1 and must therefore refer to table entry 1.
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = 0xFF000000u | static_cast<std::uint32_t>((255 - (i % 256)) * 0x010101u);
    auto image = MakeImage(32, 16, many);
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_FALSE(image->HasBits());
    EXPECT_TRUE(image->GetWantsPalette());
    ASSERT_NE(image->GetColorTable(), nullptr);
    EXPECT_EQ(image->GetColorTable()[0], many[0]);
    EXPECT_EQ(image->GetColorTable()[1], many[1]);
    EXPECT_EQ(image->GetPaletteIndices()[257], 1);
    EXPECT_TRUE(image->ConvertToPalette());  // already in palette form

    // Leaving the palette form gives back exactly the pixels held before.
    EXPECT_EQ(imagetest::Snapshot(*image), many);
    EXPECT_EQ(image->GetColorTable(), nullptr);

    // One colour more than a palette can hold. The conversion fails, withdraws the wish set just
    // before, and leaves the pixels as they were.
    Pixels tooMany(257);
    for (std::size_t i = 0; i < tooMany.size(); ++i)
        tooMany[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    auto big = MakeImage(257, 1, tooMany);
    big->SetWantsPalette(true);
    EXPECT_FALSE(big->ConvertToPalette());
    EXPECT_FALSE(big->GetWantsPalette());
    EXPECT_TRUE(big->HasBits());
    EXPECT_EQ(imagetest::Snapshot(*big), tooMany);
}

TEST(MemoryImageStorage, PaletteFormKeepsAlphaClassesAndRunTables)
{
    const Pixels pixels{0xFF000000, 0xFF000000, 0x80FFFFFF, 0xFF000000};
    auto image = MakeImage(4, 1, pixels);
    const std::uint8_t* before = image->GetAlphaRunLengths();
    // The values are copied out because the table itself is dropped by MarkBitsChanged further
    // down.
    const std::vector<int> expected(before, before + 4);
    ASSERT_TRUE(image->ConvertToPalette());
    image->MarkBitsChanged();  // rescan from the colour table, rebuild the run table
    image->ScanAlphaClasses();
    EXPECT_FALSE(image->HasTransparency());  // unused table entries do not read as transparent
    EXPECT_TRUE(image->HasTranslucency());
    const std::uint8_t* after = image->GetAlphaRunLengths();
    EXPECT_EQ(std::vector<int>(after, after + 4), expected);
    // Just two entries are in use here. The remaining ones repeat the first pixel's colour, so
    // that a scan over the whole table finds no alpha class the picture doesn't have.
    EXPECT_EQ(image->GetColorTable()[200], pixels[0]);
}

TEST(MemoryImageStorage, RegistersWithItsHost)
{
    imagetest::RecordingHost host;
    {
        MemoryImage image(&host);
        EXPECT_EQ(host.images.count(&image), 1u);
        MemoryImage copy(image);
        EXPECT_EQ(host.images.count(&copy), 1u);
        // A copy registers with the host of its source. A default-constructed image, as below,
        // takes the host that ScopedHost has put in place.
        EXPECT_EQ(copy.GetHost(), &host);
        imagetest::ScopedHost scoped(&host);
        MemoryImage global;
        EXPECT_EQ(global.GetHost(), &host);
        EXPECT_EQ(host.images.size(), 3u);
    }
    // Leaving the block destroys all three images, and each must take itself off the host's list
    // so that the host keeps no pointer to a dead image.
    EXPECT_TRUE(host.images.empty());
    EXPECT_EQ(host.removed3D.size(), 3u);  // every removal also drops 3-D data

    MemoryImage alone(nullptr);  // no host: works unregistered
    alone.CreateEmpty(2, 2);
    EXPECT_EQ(alone.GetBits()[3], 0u);
}

TEST(MemoryImageStorage, DiscardBitsIn2DRoundTrips)
{
    imagetest::RecordingHost host;
    host.hasDisplay = true;
    host.display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    const Pixels pixels{0xFF123456, 0x80FF8040, 0x00ABCDEF, 0x01FFFFFF};
    MemoryImage image(&host);
    image.SetBits(pixels.data(), 4, 1, true);
    // The display form is built first and then stands in for the freed bits. The next access to
    // the pixels converts it back.
    image.DiscardBits();
    EXPECT_TRUE(image.GetWantsDiscard());
    EXPECT_FALSE(image.HasBits());
    EXPECT_TRUE(image.HasDisplayFormatBits());

    const Pixels back = imagetest::Snapshot(image);
    EXPECT_EQ(back[0], pixels[0]);  // opaque: unchanged
    // Translucent: the premultiply round trip rounds down. 0xFF * 129 >> 8 = 128, 128*256/129 = 254.
    EXPECT_EQ(back[1], 0x80FE7F3Fu);
    EXPECT_EQ(back[2], 0x00000000u);  // transparent pixels lose their colour
    EXPECT_EQ(imagetest::A(back[3]), 1u);

    // Without a display nothing can stand in for the bits: they stay.
    imagetest::RecordingHost noDisplay;
    MemoryImage kept(&noDisplay);
    kept.SetBits(pixels.data(), 4, 1, true);
    kept.DiscardBits();
    EXPECT_TRUE(kept.HasBits());
    // The wish is remembered even though nothing could be freed.
    EXPECT_TRUE(kept.GetWantsDiscard());
}

TEST(MemoryImageStorage, DiscardBitsOfPaletteImageWithTextureKeepsEveryPixel)
{
    imagetest::RecordingHost host;
    host.hasDisplay = true;
    host.display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    const Pixels pixels{0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    MemoryImage image(&host);
    image.SetBits(pixels.data(), 3, 2, true);
    ASSERT_TRUE(image.ConvertToPalette());
    // In palette form the display data has one entry per table colour, 256 in all, and not one per
    // pixel. If DiscardBits took it for a picture of 6 pixels, the image would come back wrong.
    image.GetDisplayFormatBits(host.display);  // 256-entry palette layout
    image.SetTextureData(FakeTexture());
    image.DiscardBits();
    EXPECT_EQ(image.GetColorTable(), nullptr);
    // Without the texture record the pixels can come back only from what the image itself still
    // holds. They are all opaque and the display has 8 bits per channel, so the round trip is
    // exact.
    image.SetTextureData(nullptr);
    EXPECT_EQ(imagetest::Snapshot(image), pixels);
}

TEST(MemoryImageStorage, DiscardBitsIn3DNeedsTextureData)
{
    imagetest::RecordingHost host;
    imagetest::RecordingRenderer renderer;
    host.accelerated = true;
    host.renderer = &renderer;
    const Pixels pixels{0xFF010203, 0x80040506};
    MemoryImage image(&host);
    image.SetBits(pixels.data(), 2, 1, true);
    image.DiscardBits();
    EXPECT_TRUE(image.HasBits());  // no texture yet: nothing freed

    image.SetTextureData(FakeTexture());
    // The texture counts as current when its change count equals the image's. Setting it here lets
    // the bits be freed and read back later.
    renderer.textureChangeCount = image.GetChangeCount();
    renderer.readBackPixels = pixels;
    image.DiscardBits();
    EXPECT_FALSE(image.HasBits());
    EXPECT_EQ(imagetest::Snapshot(image), pixels);  // read back from the texture
    EXPECT_EQ(renderer.readBacks, 1);

    // A stale texture is refused and the bits come back zeroed.
    image.MarkBitsChanged();
    image.DiscardBits();
    // The change count has moved on since the texture was made, so its content no longer belongs
    // to this image. The attempt is still counted, which makes it the second read-back.
    EXPECT_EQ(imagetest::Snapshot(image), Pixels(2, 0));
    EXPECT_EQ(renderer.readBacks, 2);

    image.Delete3DData();
    EXPECT_EQ(image.GetTextureData(), nullptr);
}

TEST(MemoryImageStorage, CopyKeepsTheSourceForm)
{
    imagetest::RecordingHost host;
    host.hasDisplay = true;
    host.display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    const Pixels pixels{0xFF102030, 0xFF405060};
    MemoryImage image(&host);
    image.SetBits(pixels.data(), 2, 1, true);
    image.DiscardBits();
    ASSERT_FALSE(image.HasBits());
    // The copy needs real bits and rebuilds them from the source's display form, without making
    // the source allocate its own again. Texture data isn't shared between the two.
    MemoryImage copy(image);
    EXPECT_FALSE(image.HasBits());  // the source keeps its form
    EXPECT_TRUE(copy.HasBits());
    EXPECT_TRUE(copy.HasDisplayFormatBits());
    EXPECT_EQ(imagetest::Snapshot(copy), pixels);
    EXPECT_EQ(copy.GetTextureData(), nullptr);
}

TEST(MemoryImageStorage, DerivedDataDeletion)
{
    const NativeDisplay display = Display(32, 0xFF0000, 0xFF00, 0xFF);
    auto image = MakeImage(2, 1, {0xFF000000, 0x00000000});
    image->GetDisplayFormatBits(display);
    image->GetAlphaRunLengths();
    image->GetNonBlackRunLengths(display);
    // The non-black table is computed from display-format values, so it has to go with them. The
    // alpha run table depends on the pixels alone and stays until DeleteDerivedData, which in turn
    // leaves the pixels.
    image->DeleteDisplayFormatData();
    EXPECT_FALSE(image->HasDisplayFormatBits());
    EXPECT_FALSE(image->HasNonBlackRunLengths());
    EXPECT_TRUE(image->HasAlphaRunLengths());
    image->DeleteDerivedData();
    EXPECT_FALSE(image->HasAlphaRunLengths());
    EXPECT_TRUE(image->HasBits());

    const int count = image->GetChangeCount();
    // Clearing sets the pixels to 0, keeps the size, and counts as one change.
    image->ClearPixels();
    EXPECT_EQ(image->GetChangeCount(), count + 1);
    EXPECT_EQ(imagetest::Snapshot(*image), Pixels(2, 0));
}

TEST(MemoryImageStorage, DroppingTheDisplayFormKeepsThePictureAndMakesNoPixels)
{
    imagetest::RecordingHost host;
    host.hasDisplay = true;
    host.display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    const Pixels pixels{0xFF102030, 0xFF405060};
    MemoryImage held(&host);
    held.SetBits(pixels.data(), 2, 1, true);
    held.DiscardBits();
    ASSERT_FALSE(held.HasBits());
    ASSERT_TRUE(held.HasDisplayFormatBits());
    // At this point the display form is all that is left of the picture, so the bits must be
    // rebuilt from it before it is deleted. Both pixels are opaque, so they return exactly.
    held.DeleteDisplayFormatData();
    EXPECT_FALSE(held.HasDisplayFormatBits());
    ASSERT_TRUE(held.HasBits()) << "the only copy of the picture comes back";
    EXPECT_EQ(imagetest::Snapshot(held), pixels);

    // A window-sized image nothing was drawn into gets no pixels from it (the display's
    // restart drops every image's display form).
    MemoryImage blank(&host);
    // CreateEmpty on its own allocates no pixels; 800 x 600 would take 1,920,000 bytes. They are
    // made, and zeroed, at the first call of GetBits.
    ASSERT_TRUE(blank.CreateEmpty(800, 600));
    blank.DeleteDisplayFormatData();
    EXPECT_FALSE(blank.HasBits());
    const std::uint32_t* bits = blank.GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[800 * 600 - 1], 0u);
}

TEST(MemoryImageStorage, ApplyDeferredOptions)
{
    imagetest::RecordingHost host;
    host.hasDisplay = true;
    host.display.SetPixelFormat(16, 0xF800, 0x07E0, 0x1F);
    const Pixels pixels{0xFFFF0000, 0xFF00FF00};
    MemoryImage image(&host);
    image.SetBits(pixels.data(), 2, 1, true);
    // The two setters only record what is wanted. ApplyDeferredOptions then carries out both, so
    // the image ends up with a colour table as well as a display form.
    image.SetWantsPalette(true);
    image.SetWantsDiscard(true);
    image.ApplyDeferredOptions();
    EXPECT_NE(image.GetColorTable(), nullptr);
    EXPECT_TRUE(image.HasDisplayFormatBits());
    // A 16-bit display form keeps only 5 or 6 bits per channel, so the palette, which holds full
    // colours, has to be the preferred source when the pixels are restored.
    EXPECT_EQ(imagetest::Snapshot(image), pixels);  // from the palette form
}
