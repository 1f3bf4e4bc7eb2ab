// The surface image: when it gets a surface, the colour key, reading the surface back, its
// memory copies, foreign surfaces, lock nesting and the size cap.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "display_test_support.h"
#include "framework/display/Graphics.h"
#include "framework/display/ImageLimits.h"

using namespace Lumo;
using displaytest::DisplayRig;
using displaytest::Layouts;
using displaytest::Pack;

namespace {

using Pixels = std::vector<std::uint32_t>;

TEST(SurfaceImage, TranslucentImagesStayInMemory)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* image = rig.MakeImage(2, 1, {0x80FF0000, 0xFF00FF00});
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_EQ(image->GetSurface(), nullptr);
    Graphics g(image);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 2, 1);
    EXPECT_EQ(image->surface, nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF0000FFu) << "drawn by the memory image";
}

TEST(SurfaceImage, ColourKeyIsAValueNoVisiblePixelUses)
{
    struct Case {
        const char* what;
        Pixels pixels;
        std::uint32_t key[5];  // per layout: 565, 555, 888, bgr, bgr565
    };
    const platform::PixelFormat bgr565{16, 0x001F, 0x07E0, 0xF800};
    const Case cases[] = {
        // Transparent black, no opaque black: black is the key.
        {"transparent black", {0x00000000, 0xFF112233, 0xFFFFFFFF, 0x00000000}, {0, 0, 0, 0, 0}},
        // The first transparent pixel's colour is the key when nothing visible uses it.
        {"first transparent colour", {0xFF000000, 0x00123456, 0x00FFFFFF}, {Pack(platform::PixelFormat::rgb565(), 0x123456),
                                                                             Pack(platform::PixelFormat::rgb555(), 0x123456),
                                                                             0x123456, 0x563412, Pack(bgr565, 0x123456)}},
        // Opaque black takes 0, the smallest blue (or red) 1 on 16 bits: the key moves to the
        // next free value.
        {"clash", {0x00000000, 0xFF000000, 0xFF000008, 0xFF080000, 0x00FFFFFF}, {2, 2, 1, 1, 2}},
    };
    ASSERT_EQ(std::size(cases[0].key), Layouts().size());
    for (const Case& c : cases) {
        for (std::size_t layout = 0; layout < Layouts().size(); ++layout) {
            SCOPED_TRACE(std::string(c.what) + " " + Layouts()[layout].name);
            DisplayRig rig(Layouts()[layout].format);
            ASSERT_EQ(rig.Start(), kDisplayOk);
            const int w = static_cast<int>(c.pixels.size());
            DDImage* image = rig.MakeImage(w, 1, c.pixels);
            ASSERT_TRUE(image->CreateSurface());
            const std::uint32_t expected = c.key[layout];
            ASSERT_TRUE(image->surface->GetColorKey().has_value());
            EXPECT_EQ(*image->surface->GetColorKey(), expected);
            const platform::PixelFormat& f = Layouts()[layout].format;
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = c.pixels[static_cast<std::size_t>(x)];
                const std::uint32_t written = (p >> 24) == 255 ? Pack(f, p) : expected;
                EXPECT_EQ(DisplayRig::SurfacePixel(*image, x, 0), written) << x;
            }
            // A keyed copy leaves the destination's pixels where the source is transparent.
            DDImage* target = rig.MakeFilled(w, 1, 0xFF0000FF);
            DisplayRig::FillSurface(*target, Pack(f, 0x0000FF));
            Graphics(target).DrawImage(image, 0, 0);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = c.pixels[static_cast<std::size_t>(x)];
                EXPECT_EQ(DisplayRig::SurfacePixel(*target, x, 0), (p >> 24) == 255 ? Pack(f, p) : Pack(f, 0x0000FF)) << x;
            }
        }
    }
}

TEST(SurfaceImage, KeyedByTheFirstPixelAndMovedBetweenMemories)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    // Keyed by its first pixel: every pixel is converted, and that colour becomes the key.
    DDImage* image = rig.MakeImage(3, 1, {0xFF00FF00, 0x00FF0000, 0xFF0000FF});
    image->keyByFirstPixel = true;
    ASSERT_TRUE(image->CreateSurface());
    EXPECT_EQ(image->surface->GetColorKey(), std::optional<std::uint32_t>(0x07E0));
    EXPECT_EQ(DisplayRig::SurfacePixel(*image, 1, 0), 0xF800u);
    image->surface->ClearColorKey();
    image->SetColorKeyFromFirstPixel();
    EXPECT_EQ(image->surface->GetColorKey(), std::optional<std::uint32_t>(0x07E0));
    // Moving to the other memory reads the pixels back and makes the next surface there.
    image->DeleteMemoryCopies();
    image->PlaceInVideoMemory(true);
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_TRUE(image->HasBits());
    EXPECT_EQ(image->GetBits()[2], 0xFF0000F8u);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_EQ(image->surface->GetCaps() & kCapsVideoMemory, static_cast<std::uint32_t>(kCapsVideoMemory));
}

// An image made without a display goes on the one the image host names, and on none without
// a host.
TEST(SurfaceImage, MadeWithoutADisplayItTakesTheHostsDisplay)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    {
        DDImage image;
        EXPECT_EQ(image.display, rig.display);
        ASSERT_TRUE(image.CreateEmpty(4, 4));
        EXPECT_NE(image.GetSurface(), nullptr);
    }
    rig.host.display = nullptr;
    DDImage alone;
    EXPECT_EQ(alone.display, nullptr);
}

// The key is the surface's first pixel as stored, at 16 and 32 bits per pixel.
TEST(SurfaceImage, KeyTakenFromTheFirstPixelInEveryLayout)
{
    for (const auto& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        DisplayRig rig(layout.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDImage* image = rig.MakeImage(3, 1, {0xFF20C040, 0x00FF0000, 0xFF0000FF});
        image->keyByFirstPixel = true;
        ASSERT_TRUE(image->CreateSurface());
        image->surface->ClearColorKey();
        image->SetColorKeyFromFirstPixel();
        EXPECT_EQ(image->surface->GetColorKey(), std::optional<std::uint32_t>(DisplayRig::SurfacePixel(*image, 0, 0)));
        EXPECT_EQ(DisplayRig::SurfacePixel(*image, 0, 0), Pack(layout.format, 0x20C040));
    }
}

TEST(SurfaceImage, NoFreeSixteenBitKeyKeepsTheImageInMemory)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    // Every 16-bit value is used by an opaque pixel; one pixel is transparent.
    Pixels pixels(256 * 257, 0);
    for (std::uint32_t v = 0; v < 0x10000; ++v)
        pixels[v] = 0xFF000000u | (((v >> 11) << 3) << 16) | ((((v >> 5) & 63) << 2) << 8) | ((v & 31) << 3);
    DDImage* image = rig.MakeImage(256, 257, pixels);
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_TRUE(image->HasBits());
    EXPECT_EQ(image->GetBits()[0x1234], pixels[0x1234]);
}

TEST(SurfaceImage, ReadBackKeepsTheSurfacesPrecision)
{
    struct Case {
        platform::PixelFormat format;
        std::uint32_t in, out;
    };
    const Case cases[] = {
        {platform::PixelFormat::rgb565(), 0xFFFFFFFF, 0xFFF8FCF8},
        {platform::PixelFormat::rgb555(), 0xFFFFFFFF, 0xFFF8F8F8},
        {platform::PixelFormat::rgb565(), 0xFF8C4A21, 0xFF884820},
        {platform::PixelFormat::xrgb8888(), 0xFF8C4A21, 0xFF8C4A21},
        {platform::PixelFormat::xbgr8888(), 0xFF8C4A21, 0xFF8C4A21},
    };
    for (const Case& c : cases) {
        DisplayRig rig(c.format);
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDImage* image = rig.MakeFilled(3, 2, c.in);
        image->wantsSurface = true;
        image->DiscardBits();
        ASSERT_NE(image->surface, nullptr);
        EXPECT_FALSE(image->HasBits());
        const std::uint32_t* bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[5], c.out);
        EXPECT_EQ(bits[6], kBitsGuardWord);
        image->noSoftwareDraw = true;
        image->DeleteMemoryCopies();
        EXPECT_EQ(image->GetBits(), nullptr) << "no software access";
    }
}

TEST(SurfaceImage, KeyedPixelsReadBackTransparent)
{
    // A transparent image whose only store is its keyed surface goes back to memory (a
    // display restart drops the display data of every image): its transparent pixels stay
    // transparent, visible ones read back opaque, and drawing it still leaves the target's
    // pixels under the transparent ones.
    struct Case {
        const char* what;
        Pixels pixels;
        bool keyByFirstPixel;
    };
    const Case cases[] = {
        {"transparent black key", {0x00000000, 0xFF112233, 0xFFFFFFFF, 0x00FF00FF}, false},
        {"key moved off opaque black", {0x00000000, 0xFF000000, 0xFF000008, 0xFF080000}, false},
        {"keyed by the first pixel", {0xFF00FF00, 0x00FF0000, 0xFF0000FF, 0xFF00FF00}, true},
    };
    for (const Case& c : cases) {
        for (const auto& layout : Layouts()) {
            SCOPED_TRACE(std::string(c.what) + " " + layout.name);
            DisplayRig rig(layout.format);
            ASSERT_EQ(rig.Start(), kDisplayOk);
            const int w = static_cast<int>(c.pixels.size());
            DDImage* image = rig.MakeImage(w, 1, c.pixels);
            image->keyByFirstPixel = c.keyByFirstPixel;
            image->wantsSurface = true;
            image->DiscardBits();
            ASSERT_NE(image->surface, nullptr);
            ASSERT_FALSE(image->HasBits());
            const std::uint32_t key = *image->surface->GetColorKey();
            image->DeleteDisplayFormatData();
            EXPECT_EQ(image->surface, nullptr);
            const std::uint32_t* bits = image->GetBits();
            ASSERT_NE(bits, nullptr);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = c.pixels[static_cast<std::size_t>(x)];
                const bool hidden = c.keyByFirstPixel ? Pack(layout.format, p) == key : (p >> 24) != 255;
                if (hidden)
                    EXPECT_EQ(bits[x], 0u) << x;
                else
                    EXPECT_EQ(bits[x] >> 24, 255u) << x;
            }
            DDImage* target = rig.MakeFilled(w, 1, 0xFF0000FF);
            DisplayRig::FillSurface(*target, Pack(layout.format, 0x0000FF));
            Graphics(target).DrawImage(image, 0, 0);
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = c.pixels[static_cast<std::size_t>(x)];
                const bool hidden = c.keyByFirstPixel ? Pack(layout.format, p) == key : (p >> 24) != 255;
                // (A 32-bit copy also carries the source's alpha byte above the colour.)
                EXPECT_EQ(DisplayRig::SurfacePixel(*target, x, 0) & layout.format.color_mask(),
                          hidden ? Pack(layout.format, 0x0000FF) : Pack(layout.format, p))
                    << x;
            }
        }
    }
}

TEST(SurfaceImage, ForeignSurfacesStay)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888(), 40, 30);
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage wrapper(rig.display);
    wrapper.SetBits(Pixels(4, 0xFF00FF00).data(), 2, 2, true);
    SurfacePtr big = DDSurface::Create(640, 480, platform::PixelFormat::xrgb8888(), kCapsSystemMemory);
    wrapper.SetSurface(big);
    EXPECT_EQ(wrapper.GetWidth(), 640);
    EXPECT_EQ(wrapper.GetHeight(), 480);
    EXPECT_FALSE(wrapper.HasBits()) << "copies of the old size are gone";
    for (auto drop : {&DDImage::DeleteAllDerivedData, &DDImage::DeleteDisplayFormatData, &DDImage::DiscardBits}) {
        (wrapper.*drop)();
        EXPECT_EQ(wrapper.surface, big);
    }
    // New bits of a wrapped surface go into it.
    DDImage* screen = rig.display->GetScreenImage();
    Pixels pattern(40 * 30, 0xFF102030);
    pattern[41] = 0xFFABCDEF;
    ASSERT_TRUE(screen->SetBits(pattern.data(), 40, 30, true));
    EXPECT_EQ(screen->surface, rig.display->drawSurface);
    EXPECT_EQ(rig.display->drawSurface->Pixels().pixel(1, 1), 0xABCDEFu);
    EXPECT_FALSE(screen->HasBits());
}

TEST(SurfaceImage, LocksNest)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* image = rig.MakeFilled(4, 4, 0xFF336699);
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_TRUE(image->surface->Pixels().locked());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(image->surface->Pixels().locked());
    EXPECT_FALSE(image->UnlockSurface());
    image->surface->MarkLost();
    EXPECT_FALSE(image->LockSurface());
    EXPECT_EQ(image->lockCount, 0);
}

TEST(SurfaceImage, MemoryCopiesGoOnlyAfterADrawReachedTheSurface)
{
    DisplayRig rig(platform::PixelFormat::rgb565());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    const Color red(255, 0, 0);
    {
        // Mode 2 draws nothing but the surface holds the pixels: the copies go.
        DDImage* image = rig.MakeFilled(4, 4, 0xFF00FF00);
        ASSERT_TRUE(image->CreateSurface());
        ASSERT_TRUE(image->HasBits());
        image->FillRect(Rect(0, 0, 2, 2), red, kDrawModeMultiply);
        EXPECT_FALSE(image->HasBits());
        EXPECT_EQ(image->GetBits()[0], 0xFF00FC00u);
    }
    {
        // A lost surface: nothing is drawn and the memory copies stay.
        DDImage* image = rig.MakeFilled(4, 4, 0xFF00FF00);
        ASSERT_TRUE(image->CreateSurface());
        image->surface->MarkLost();
        image->FillRect(Rect(0, 0, 2, 2), red, kDrawModeNormal);
        Graphics(image).DrawImage(rig.MakeFilled(2, 2, 0xFF0000FF), 0, 0);
        ASSERT_TRUE(image->HasBits());
        EXPECT_EQ(image->GetBits()[0], 0xFF00FF00u);
    }
    {
        // No display that can make surfaces: the image keeps drawing nothing away.
        DDImage image(nullptr);
        image.SetBits(Pixels(4, 0xFF00FF00).data(), 2, 2, true);
        image.FillRect(Rect(0, 0, 1, 1), red, kDrawModeNormal);
        ASSERT_TRUE(image.HasBits());
        EXPECT_EQ(image.GetBits()[0], 0xFF00FF00u);
        EXPECT_EQ(image.GetBits()[3], 0xFF00FF00u);
    }
    {
        // A draw that reached the surface: the surface is the only store now.
        DDImage* image = rig.MakeFilled(4, 4, 0xFF00FF00);
        image->FillRect(Rect(1, 1, 2, 2), red, kDrawModeNormal);
        ASSERT_NE(image->surface, nullptr);
        EXPECT_FALSE(image->HasBits());
        EXPECT_EQ(DisplayRig::SurfacePixel(*image, 1, 1), 0xF800u);
        EXPECT_EQ(DisplayRig::SurfacePixel(*image, 0, 0), 0x07E0u);
        // New pixels drop the stale surface.
        image->SetBits(Pixels(16, 0xFF0000FF).data(), 4, 4, true);
        EXPECT_EQ(image->surface, nullptr);
    }
}

TEST(SurfaceImage, StraightLinesBecomeFills)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* image = rig.MakeFilled(12, 4, 0xFF000000);
    image->DrawLine(10.7, 2.2, 3.1, 2.2, Color(0, 255, 0), kDrawModeNormal);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(DisplayRig::SurfacePixel(*image, x, 2), x >= 3 && x <= 10 ? 0xFE00u : 0u) << x;
    image->DrawLine(1.0, 3.9, 1.0, 0.2, Color(0, 0, 255), kDrawModeNormal);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(DisplayRig::SurfacePixel(*image, 1, y), 0xFEu) << y;
}

TEST(SurfaceImage, SizesStayUnderTheCap)
{
    DisplayRig rig(platform::PixelFormat::xrgb8888());
    ASSERT_EQ(rig.Start(), kDisplayOk);
    DDImage* image = rig.MakeFilled(2, 2, 0xFF112233);
    EXPECT_FALSE(image->CreateEmpty(kMaxImageSide + 1, 1));
    EXPECT_FALSE(image->CreateEmpty(70000, 70000));
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_TRUE(image->CreateEmpty(3, 5));
    EXPECT_EQ(image->GetWidth(), 3);
    // A zero-sized image never gets a surface.
    DDImage empty(rig.display);
    EXPECT_FALSE(empty.CreateSurface());
}

}  // namespace

namespace {

// A run of blits (a text line's glyphs) onto a surface image goes the surface's own way, as
// each of its blits would: the same pixels, and no memory copy of the whole surface made for it.
// The run holds the surface locked throughout, also when its source has a surface of its own
// and each piece is a copy between the two surfaces (which a held lock would refuse).
TEST(SurfaceImage, ARunOfBlitsDrawsOnTheSurfaceAsItsBlitsDo)
{
    for (const bool sourceSurface : {false, true}) {
        SCOPED_TRACE(sourceSurface ? "source on a surface" : "source in memory");
        DisplayRig rig(platform::PixelFormat::rgb565());
        ASSERT_EQ(rig.Start(), kDisplayOk);
        DDImage* glyphs = rig.MakeImage(4, 2, {0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF, 0xFF00FF00,  //
                                               0xFF102030, 0xFF808080, 0xFF000000, 0xFFFFFF00});
        if (sourceSurface) {
            ASSERT_TRUE(glyphs->CreateSurface());
            glyphs->FillRect(Rect(3, 1, 1, 1), Color(255, 255, 0), kDrawModeNormal);
            ASSERT_FALSE(glyphs->HasBits()) << "the source's surface holds its pixels";
        }
        DDImage* byRun = rig.MakeFilled(8, 4, 0xFF00FF00);
        DDImage* oneByOne = rig.MakeFilled(8, 4, 0xFF00FF00);
        for (DDImage* target : {byRun, oneByOne}) {
            ASSERT_TRUE(target->CreateSurface());
            target->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0), kDrawModeNormal);
            ASSERT_FALSE(target->HasBits()) << "the surface holds the pixels";
        }
        const BlitPiece pieces[] = {{0, 0, Rect(0, 0, 2, 2)}, {3, 1, Rect(2, 0, 2, 2)}, {6, 2, Rect(1, 0, 3, 2)}};
        const Color white(255, 255, 255);
        byRun->BlitImageRun(glyphs, pieces, 3, white, kDrawModeNormal);
        for (const BlitPiece& piece : pieces)
            oneByOne->BlitImage(glyphs, piece.x, piece.y, piece.src, white, kDrawModeNormal);
        EXPECT_FALSE(byRun->HasBits()) << "drawn on the surface";
        const Pixels run(byRun->GetBits(), byRun->GetBits() + 32);
        const Pixels single(oneByOne->GetBits(), oneByOne->GetBits() + 32);
        EXPECT_EQ(run, single);
        EXPECT_NE(run[3 * 8 + 7], 0xFF00FF00u) << "the last piece was drawn";
    }
}

}  // namespace
