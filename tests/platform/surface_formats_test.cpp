// Software display surfaces in every format: pitch, locking, fills, colour-keyed copies and
// the lost state.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "platform/pixel_format.h"

namespace {

using namespace platform;

// The byte count is written by hand rather than taken from the format, so the pitch test has a
// figure of its own to compare with.
struct FormatCase {
    const char* name;
    PixelFormat format;
    int bytes;
};

const FormatCase surface_formats[] = {
    {"5-6-5", PixelFormat::rgb565(), 2},
    {"5-5-5", PixelFormat::rgb555(), 2},
    {"X8R8G8B8", PixelFormat::xrgb8888(), 4},
    {"blue-first", PixelFormat::xbgr8888(), 4},
};

// googletest finds this through the namespace of FormatCase, so the two must stay together;
// without it a failing case is printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class EachFormat : public ::testing::TestWithParam<FormatCase> {};

// Writes one pixel through a lock, stepping by the pitch.
void poke(Surface& s, int x, int y, std::uint32_t value) {
    LockedPixels px;
    // A failed ASSERT leaves poke alone, not the test that called it, which then goes on with the
    // pixel unwritten. The coordinates are not checked, so callers must stay inside the surface.
    ASSERT_TRUE(s.lock(px));
    // The pitch counts bytes, not pixels: pixel (4, 3) of a 16-bit surface lies at 3 * pitch + 8.
    std::uint8_t* p = px.bits + y * px.pitch + x * px.format.bytes_per_pixel();
    if (px.format.bits_per_pixel == 16) {
        // Narrowing first makes memcpy take the low 16 bits whatever the byte order of the
        // machine.
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
    // The lock has to go before the tests fill or copy, since both are refused on a locked
    // surface.
    s.unlock();
}

TEST_P(EachFormat, PitchIsPaddedBeyondTheRow) {
    // Some of these rows are multiples of 16 bytes already: 8 pixels of 2 bytes make 16, and 800
    // pixels make 1600 or 3200. The pitch must still be larger, so 8 such pixels need at least 32.
    for (const int width : {1, 7, 8, 100, 800}) {
        auto s = Surface::create(width, 3, GetParam().format);
        ASSERT_TRUE(s);
        EXPECT_GT(s->pitch(), width * GetParam().bytes) << width;
        EXPECT_EQ(s->pitch() % 16, 0) << width;
        LockedPixels px;
        ASSERT_TRUE(s->lock(px));
        EXPECT_EQ(px.pitch, s->pitch());
        EXPECT_EQ(px.width, width);
        EXPECT_EQ(px.format, GetParam().format);
        s->unlock();
    }
}

TEST_P(EachFormat, RowsAreAPitchApart) {
    auto s = Surface::create(5, 4, GetParam().format);
    // Both values fit in 15 bits, so they are colour bits in 5-5-5 as well.
    poke(*s, 0, 1, 0x1234);
    poke(*s, 4, 3, 0x0F0F);
    EXPECT_EQ(s->pixel(0, 1), 0x1234u);
    EXPECT_EQ(s->pixel(4, 3), 0x0F0Fu);
    // The neighbour of a written pixel is still zero, which shows both that a new surface starts
    // blank and that the write was no wider than one pixel.
    EXPECT_EQ(s->pixel(1, 1), 0u);
    EXPECT_EQ(s->pixel(5, 0), 0u) << "outside";
}

TEST_P(EachFormat, FillClipsToTheSurface) {
    auto s = Surface::create(4, 3, GetParam().format);
    // Columns -2 to 1 and rows 1 to 10 are asked for; on a surface of 4 x 3 that leaves columns 0
    // and 1 of rows 1 and 2.
    const Rect r{-2, 1, 4, 10};
    const std::uint32_t white = pack_pixel(GetParam().format, 0xFFFFFF);
    ASSERT_TRUE(s->fill_rect(&r, white));
    std::string rows;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) rows += s->pixel(x, y) == white ? '#' : '.';
        rows += '/';
    }
    EXPECT_EQ(rows, "..../##../##../");
    // A null rectangle means the whole surface.
    ASSERT_TRUE(s->fill_rect(nullptr, 0));
    EXPECT_EQ(s->pixel(0, 1), 0u);
}

TEST_P(EachFormat, ColourKeyedCopySkipsKeyPixels) {
    const PixelFormat f = GetParam().format;
    // Red and blue each share a full channel with this key, so a comparison of less than the whole
    // colour could drop them too. Grey marks target pixels that were left alone.
    const std::uint32_t key = pack_pixel(f, 0xFF00FF);
    const std::uint32_t red = pack_pixel(f, 0xFF0000);
    const std::uint32_t blue = pack_pixel(f, 0x0000FF);
    const std::uint32_t grey = pack_pixel(f, 0x808080);
    auto src = Surface::create(3, 2, f);
    auto dst = Surface::create(5, 4, f);
    // Source:  red key blue / key red key
    poke(*src, 0, 0, red);
    poke(*src, 1, 0, key);
    poke(*src, 2, 0, blue);
    poke(*src, 0, 1, key);
    poke(*src, 1, 1, red);
    poke(*src, 2, 1, key);
    ASSERT_TRUE(dst->fill_rect(nullptr, grey));
    // Source pixel (x, y) lands at (x + 1, y + 1). The keys at (1, 0), (0, 1) and (2, 1) therefore
    // leave grey at (2, 1), (1, 2) and (3, 2).
    ASSERT_TRUE(dst->copy_rect(1, 1, *src, Rect{0, 0, 3, 2}, key));
    const std::uint32_t expected[4][5] = {
        {grey, grey, grey, grey, grey},
        {grey, red, grey, blue, grey},
        {grey, grey, red, grey, grey},
        {grey, grey, grey, grey, grey},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(dst->pixel(x, y), expected[y][x]) << x << "," << y;

    // Without a key every pixel is copied.
    ASSERT_TRUE(dst->copy_rect(1, 1, *src, Rect{0, 0, 3, 2}));
    // This target pixel was skipped by the keyed copy and now holds the key colour itself, from
    // source pixel (1, 0).
    EXPECT_EQ(dst->pixel(2, 1), key);
}

TEST(SurfaceColourKey, ComparesColourBitsOnly) {
    // Formats with bits outside their colour masks: a stray bit there does not hide the key.
    struct Case {
        PixelFormat format;
        std::uint32_t unused_bit;
    };
    const Case cases[] = {{PixelFormat::rgb555(), 0x8000}, {PixelFormat::xrgb8888(), 0xFF000000}, {PixelFormat::xbgr8888(), 0x01000000}};
    for (const Case& c : cases) {
        auto src = Surface::create(2, 1, c.format);
        auto dst = Surface::create(2, 1, c.format);
        poke(*src, 0, 0, 0x0001 | c.unused_bit);
        poke(*src, 1, 0, 0x0002);
        // Pixel and key both carry the stray bit here, and below the pixel alone does. In 5-5-5,
        // masking just the pixel would compare 0x0001 with 0x8001 and fail here; comparing raw
        // values would fail below, with 0x8001 against 0x0001.
        ASSERT_TRUE(dst->copy_rect(0, 0, *src, Rect{0, 0, 2, 1}, 0x0001 | c.unused_bit));
        EXPECT_EQ(dst->pixel(0, 0), 0u) << std::hex << c.format.green_mask;
        EXPECT_EQ(dst->pixel(1, 0), 0x0002u);
        ASSERT_TRUE(dst->copy_rect(0, 0, *src, Rect{0, 0, 2, 1}, 0x0001));
        EXPECT_EQ(dst->pixel(0, 0), 0u) << "the key's own stray bits do not matter either";
    }
}

TEST_P(EachFormat, LostSurfacesRefuseWorkUntilRestored) {
    auto s = Surface::create(4, 4, GetParam().format);
    auto other = Surface::create(4, 4, GetParam().format);
    // A pixel is set before the loss so that the blank one after restore() can be told from old
    // contents.
    poke(*s, 1, 1, 0x55);
    s->mark_lost();
    EXPECT_TRUE(s->lost());
    LockedPixels px;
    EXPECT_FALSE(s->lock(px));
    // A refused lock must not be counted, or the surface would stay busy after restore() with no
    // unlock owed.
    EXPECT_EQ(s->lock_count(), 0);
    EXPECT_FALSE(s->fill_rect(nullptr, 1));
    EXPECT_FALSE(other->copy_rect(0, 0, *s, Rect{0, 0, 4, 4})) << "a lost source";
    EXPECT_FALSE(s->copy_rect(0, 0, *other, Rect{0, 0, 4, 4})) << "a lost target";
    EXPECT_TRUE(s->to_argb().empty());
    ASSERT_TRUE(s->restore());
    EXPECT_FALSE(s->lost());
    EXPECT_EQ(s->pixel(1, 1), 0u) << "restored pixels are blank; the owner redraws";
    EXPECT_TRUE(s->lock(px));
    s->unlock();
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat, ::testing::ValuesIn(surface_formats),
                         [](const auto& info) {
                             // googletest accepts letters, digits and underscores in these names
                             // and they must be unique, so "5-6-5" becomes "5_6_5". A new format
                             // whose name holds some other character needs it replaced here too.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(SurfaceLock, NestsAndBlocksRectangleWork) {
    auto s = Surface::create(8, 8, PixelFormat::rgb565());
    auto other = Surface::create(8, 8, PixelFormat::rgb565());
    LockedPixels a;
    LockedPixels b;
    ASSERT_TRUE(s->lock(a));
    ASSERT_TRUE(s->lock(b));
    // Nested locks hand out the same memory, so pointers from the outer lock remain good while the
    // inner one is held.
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(s->lock_count(), 2);
    EXPECT_FALSE(s->fill_rect(nullptr, 1)) << "busy while locked";
    EXPECT_FALSE(other->copy_rect(0, 0, *s, Rect{0, 0, 8, 8})) << "a locked source is busy too";
    ASSERT_TRUE(s->unlock());
    EXPECT_TRUE(s->locked()) << "two locks need two unlocks";
    ASSERT_TRUE(s->unlock());
    // An unlock too many is refused and must not push the count below zero; the fill after it
    // shows that the surface is free.
    EXPECT_FALSE(s->unlock());
    EXPECT_TRUE(s->fill_rect(nullptr, 1));
}

TEST(SurfaceCopy, ClipsBothSidesAndRefusesMixedFormats) {
    auto src = Surface::create(4, 4, PixelFormat::xrgb8888());
    auto dst = Surface::create(4, 4, PixelFormat::xrgb8888());
    // The values are distinct and start at 1, so a pixel that was not copied, 0, cannot be
    // mistaken for a source pixel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) poke(*src, x, y, static_cast<std::uint32_t>(10 * y + x + 1));
    // The source rectangle starts outside the source; the target runs past the right edge.
    ASSERT_TRUE(dst->copy_rect(2, 0, *src, Rect{-1, 1, 3, 2}));
    // Column -1 has no pixels, so source column 0 (rows 1 and 2) lands at target column 3.
    const std::uint32_t expected[4][4] = {{0, 0, 0, 11}, {0, 0, 0, 21}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Source column 1 would land at target column 4, past the right edge, so its values 12 and 22
    // appear nowhere.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst->pixel(x, y), expected[y][x]) << x << "," << y;
    auto narrow = Surface::create(4, 4, PixelFormat::rgb565());
    EXPECT_FALSE(dst->copy_rect(0, 0, *narrow, Rect{0, 0, 4, 4}));
    // Same pixel size but another channel order: copying the bytes across would swap red and blue.
    auto blue_first = Surface::create(4, 4, PixelFormat::xbgr8888());
    EXPECT_FALSE(dst->copy_rect(0, 0, *blue_first, Rect{0, 0, 4, 4}));
}

TEST(SurfaceClip, RectanglesAtTheEndsOfTheIntegerRangeClipWithoutOverflow) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        Rect expected;
    };
    // Position plus size overflows an int in some of these. In the first, 1 + kMax has to be cut
    // to 4, giving width 3. In "both huge" the common right edge is 2 * kMax - 2, beyond an int,
    // while the width from kMax - 1 is kMax - 1 and fits.
    const Case cases[] = {
        {"reaches past the largest right edge", {1, 0, kMax, 3}, {0, 0, 4, 4}, {1, 0, 3, 3}},
        {"starts at the smallest left edge", {kMin, kMin, kMax, kMax}, {0, 0, 4, 4}, {0, 0, 0, 0}},
        {"both huge", {kMax - 1, kMax - 1, kMax, kMax}, {kMax - 2, kMax - 2, kMax, kMax},
         {kMax - 1, kMax - 1, kMax - 1, kMax - 1}},
        {"negative size", {2, 2, kMin, -1}, {0, 0, 4, 4}, {2, 2, 0, 0}},
        {"ordinary", {-1, 1, 3, 2}, {0, 0, 4, 4}, {0, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect r = intersect(c.a, c.b);
        // Where an empty rectangle lies does not matter, so its coordinates are not compared.
        if (c.expected.empty()) {
            EXPECT_TRUE(r.empty());
        } else {
            EXPECT_EQ(r, c.expected);
        }
    }

    // The surfaces clip such rectangles the same way.
    auto s = Surface::create(4, 4, PixelFormat::xrgb8888());
    const Rect to_the_right{1, 0, kMax, 1};
    ASSERT_TRUE(s->fill_rect(&to_the_right, 7));
    EXPECT_EQ(s->pixel(0, 0), 0u);
    EXPECT_EQ(s->pixel(1, 0), 7u);
    EXPECT_EQ(s->pixel(3, 0), 7u);
    EXPECT_EQ(s->pixel(1, 1), 0u);
    auto t = Surface::create(4, 4, PixelFormat::xrgb8888());
    // A copy with nothing left after clipping still succeeds. The distance between target and
    // source can overflow as well: kMax - kMin does not fit in an int.
    for (const Rect& from : {Rect{kMin, kMin, kMax, kMax}, Rect{kMax, 0, kMax, 4}, Rect{0, 0, kMax, kMax}}) {
        EXPECT_TRUE(t->copy_rect(kMax, 0, *s, from));
        EXPECT_TRUE(t->copy_rect(kMin, kMin, *s, from));
        EXPECT_TRUE(t->copy_rect(0, 0, *s, from, 0u));
    }
    // Zero was the key, so the blank pixels of s were skipped and its row of sevens came across.
    EXPECT_EQ(t->pixel(1, 0), 7u);  // the last copy from the origin with everything in range
}

TEST(SurfaceCopy, OverlappingCopyWithinOneSurface) {
    // The key 1 matches none of the values 100 to 155, so the keyed pass must move the same pixels
    // as the plain one.
    for (const bool keyed : {false, true}) {
        auto s = Surface::create(6, 6, PixelFormat::rgb565());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) poke(*s, x, y, static_cast<std::uint32_t>(100 + 10 * y + x));
        // Down and right by one: every copied pixel must be the original one.
        ASSERT_TRUE(s->copy_rect(1, 1, *s, Rect{0, 0, 5, 5}, keyed ? std::optional<std::uint32_t>(1) : std::nullopt));
        // Copying from the top left onwards in place would fail here: (1, 1) would become 100
        // before it was read for (2, 2), which should get 111.
        for (int y = 1; y < 6; ++y)
            for (int x = 1; x < 6; ++x) EXPECT_EQ(s->pixel(x, y), 100u + 10 * (y - 1) + (x - 1)) << keyed << " " << x << "," << y;
        // Up and left back again.
        ASSERT_TRUE(s->copy_rect(0, 0, *s, Rect{1, 1, 5, 5}));
        // The opposite direction needs the opposite order of copying. Pixel (4, 4) comes back from
        // (5, 5) with its first value, 100 + 40 + 4.
        EXPECT_EQ(s->pixel(0, 0), 100u);
        EXPECT_EQ(s->pixel(4, 4), 144u);
    }
}

TEST(SurfaceCreate, RefusesBadSizesAndFormats) {
    EXPECT_FALSE(Surface::create(0, 5, PixelFormat::rgb565()));
    EXPECT_FALSE(Surface::create(5, -1, PixelFormat::rgb565()));
    EXPECT_FALSE(Surface::create(Surface::max_dimension + 1, 5, PixelFormat::rgb565()));
    EXPECT_FALSE(Surface::create(5, 5, PixelFormat{24, 0xFF0000, 0xFF00, 0xFF}));
    // 0x0FE0 shares bit 11 with the red mask 0xF800; in the next case 0x07A0 lacks bit 6.
    EXPECT_FALSE(Surface::create(5, 5, PixelFormat{16, 0xF800, 0x0FE0, 0x001F})) << "overlapping masks";
    EXPECT_FALSE(Surface::create(5, 5, PixelFormat{16, 0xF800, 0x07A0, 0x001F})) << "a gap in a mask";
    EXPECT_FALSE(Surface::create(5, 5, PixelFormat{16, 0x1F0000, 0x07E0, 0x001F})) << "a mask beyond 16 bits";
    EXPECT_TRUE(Surface::create(1, 1, PixelFormat::rgb555()));
}

TEST(PixelConversion, PackAndUnpackTable) {
    struct Case {
        PixelFormat format;
        std::uint32_t argb;
        std::uint32_t pixel;
        // What unpacking gives: alpha is not stored, so it reads back as 0xFF, and the low bits
        // lost in packing do not return. In 5-6-5, 0x80 is kept as 16 in five bits and 32 in six,
        // making 0x8410, and these widen to 0x84 and 0x82.
        std::uint32_t back;
    };
    const Case cases[] = {
        {PixelFormat::rgb565(), 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF},
        {PixelFormat::rgb565(), 0x00FF0000, 0xF800, 0xFFFF0000},
        {PixelFormat::rgb565(), 0x0000FF00, 0x07E0, 0xFF00FF00},
        {PixelFormat::rgb565(), 0x00808080, 0x8410, 0xFF848284},
        {PixelFormat::rgb555(), 0x00FFFFFF, 0x7FFF, 0xFFFFFFFF},
        {PixelFormat::rgb555(), 0x0000FF00, 0x03E0, 0xFF00FF00},
        {PixelFormat::xrgb8888(), 0x80123456, 0x00123456, 0xFF123456},
        {PixelFormat::xbgr8888(), 0x00123456, 0x00563412, 0xFF123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack_pixel(c.format, c.argb), c.pixel) << std::hex << c.argb;
        EXPECT_EQ(unpack_pixel(c.format, c.pixel), c.back) << std::hex << c.pixel;
    }
    // The lowest set bit of 0x07E0 is bit 5, and six bits are set.
    EXPECT_EQ(mask_shift(0x07E0), 5);
    EXPECT_EQ(mask_bits(0x07E0), 6);
}

TEST(SurfaceReadBack, ToArgbFollowsTheFormat) {
    auto s = Surface::create(2, 1, PixelFormat::rgb565());
    poke(*s, 0, 0, 0xF800);
    poke(*s, 1, 0, 0x001F);
    // Full five-bit channels must widen to 0xFF, not 0xF8, and the pixels come out opaque.
    EXPECT_EQ(s->to_argb(), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF}));
}

}  // namespace
