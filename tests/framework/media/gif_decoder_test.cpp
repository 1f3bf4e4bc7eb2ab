/*
 * Checks the GIF loader by building files in memory, writing them to a temporary folder and
 * comparing the loaded pixels with ones worked out separately. Most tests fill a GifFrame with
 * colour indices, let GifFile turn it into bytes and pass the same indices to Expected. Tests of
 * unusual or damaged code streams set rawData, so that the exact codes are under their control.
 * Damaged pixel data is expected to give a picture with the unreached pixels at zero, while bad
 * headers and sizes are expected to give no image.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tests/framework/media/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using media_test::CodeWriter;
using media_test::GifFile;
using media_test::GifFrame;
using media_test::Pixels;
using media_test::SubBlocks;

// Colours are 0xRRGGBB without alpha, which Expected adds. The eight entries go with a table size
// field of 2, since a GIF table holds 2 to the power of field + 1 colours.
const std::vector<std::uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080,
                                             0x123456, 0xABCDEF};

// The transparent index and indices past the palette both give 0, while other pixels get full
// alpha. The default of -1 matches no index, because a byte widened to int is 0 to 255.
Pixels Expected(const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                int transparent = -1) {
    Pixels out;
    for (std::uint8_t index : indices)
        out.push_back(static_cast<int>(index) == transparent ? 0u
                      : index < palette.size()               ? 0xFF000000u | palette[index]
                                                             : 0u);
    return out;
}

// The remainder keeps each index below colors, which must not exceed what the frame's code size
// can express. For x = 2, y = 1 and 8 colours the sum is 6 + 5 + 2 = 13, giving index 5.
std::vector<std::uint8_t> Pattern(int width, int height, int colors) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back(static_cast<std::uint8_t>((x * 3 + y * 5 + (x * y) % 7) % colors));
    return indices;
}

class GifTest : public testing::Test {
protected:
    // Pictures share one file name, so a test that loads several replaces the file each time.
    Lumo::ImagePtr Load(const std::string& bytes) { return Lumo::LoadGifImage(temp_.write("p.gif", bytes)); }
    static Pixels PixelsOf(const Lumo::ImageLib::Image& image) {
        const std::uint32_t* bits = image.GetBits();
        // Rows are read as packed, with no padding between them. The width is widened first so
        // that the product is not computed in int.
        return Pixels(bits, bits + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
    }
    test_support::TempFolder temp_;
};

TEST_F(GifTest, DecodesPicturesOfManySizesAndCodeSizes) {
    // The code size may be larger than the colours need, as with 8 colours at size 8, but not
    // smaller. The last row goes down to size 1.
    struct Case {
        int width, height, colors, codeSize;
    } cases[] = {{1, 1, 2, 2}, {7, 3, 4, 2}, {16, 16, 8, 3}, {40, 30, 8, 8}, {300, 200, 8, 4}, {5, 5, 2, 1}};
    for (const Case& c : cases) {
        GifFrame frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.minimumCodeSize = c.codeSize;
        frame.indices = Pattern(c.width, c.height, c.colors);
        Lumo::ImagePtr image = Load(GifFile(kPalette, 2, {frame}));
        ASSERT_NE(image, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        EXPECT_EQ(PixelsOf(*image), Expected(frame.indices, kPalette)) << c.width << "x" << c.height;
    }
}

TEST_F(GifTest, TableFullOfCodesWithClearsDecodesWhole) {
    // The fixed seed gives the same picture on each run. Random indices repeat little, so the
    // strings stay short and the 16384 pixels need enough codes to fill the table.
    std::mt19937 random(7);
    GifFrame frame;
    frame.width = 256;
    frame.height = 64;
    for (int i = 0; i < frame.width * frame.height; ++i) frame.indices.push_back(static_cast<std::uint8_t>(random() % 8));
    Lumo::ImagePtr image = Load(GifFile(kPalette, 2, {frame}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(frame.indices, kPalette));
}

// Writers may keep a full table in use and send the clear later, or never: the whole
// picture still decodes, with 12-bit codes and no new entries while the table is full.
TEST_F(GifTest, FullTableWithDeferredOrNoClearDecodesWhole) {
    // The last number tells when the clear code is sent; -1 stands for a stream that goes on
    // without one.
    struct Case {
        int minimumCodeSize, colors, codesBeforeClear;
    } cases[] = {{8, 256, -1}, {8, 256, 700}, {3, 8, -1}, {3, 8, 1}, {2, 4, 5000}};
    for (const Case& c : cases) {
        std::mt19937 random(static_cast<unsigned>(11 + c.codesBeforeClear));
        GifFrame frame;
        frame.width = 256;
        frame.height = 256;
        frame.minimumCodeSize = c.minimumCodeSize;
        for (int i = 0; i < frame.width * frame.height; ++i)
            frame.indices.push_back(static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.colors)));
        // The codes are made here instead of by GifFile, because the moment of the clear is what
        // the test varies.
        frame.rawData = SubBlocks(media_test::LzwCodes(frame.indices, c.minimumCodeSize, c.codesBeforeClear));
        std::vector<std::uint32_t> palette;
        // The step gives each index its own colour. For 255 the product is 0x010100FD, one bit
        // over 24, and that bit vanishes in the alpha that Expected sets.
        for (int i = 0; i < c.colors; ++i) palette.push_back(static_cast<std::uint32_t>(i) * 0x010203u);
        Lumo::ImagePtr image = Load(GifFile(palette, 7, {frame}));
        ASSERT_NE(image, nullptr);
        const Pixels pixels = PixelsOf(*image);
        const Pixels expected = Expected(frame.indices, palette);
        std::size_t same = 0;
        while (same < pixels.size() && pixels[same] == expected[same]) ++same;
        // Only the position of the first difference is compared, so a failure prints one number
        // and not 65536 pixels. The loop relies on expected being as long as pixels.
        EXPECT_EQ(same, pixels.size()) << "code size " << c.minimumCodeSize << ", clear after " << c.codesBeforeClear;
    }
}

TEST_F(GifTest, InterlacedPicturesFillExactlyTheirRows) {
    // Small heights leave some of the four interlace passes empty: a picture of one row has only
    // the first pass, and the second starts at row 4. Indices are listed top to bottom, and the
    // loaded picture must come back in that order.
    for (int height = 1; height <= 12; ++height) {
        GifFrame frame;
        frame.width = 3;
        frame.height = height;
        frame.interlaced = true;
        frame.minimumCodeSize = 3;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3; ++x) frame.indices.push_back(static_cast<std::uint8_t>((y + x) % 8));
        Lumo::ImagePtr image = Load(GifFile(kPalette, 2, {frame}));
        ASSERT_NE(image, nullptr) << height;
        EXPECT_EQ(PixelsOf(*image), Expected(frame.indices, kPalette)) << "height " << height;
    }
    // Checks the helper's row order by hand: every 8th row from 0 gives 0 and 8, every 8th from 4
    // gives 4, every 4th from 2 gives 2 and 6, and every 2nd from 1 gives the odd rows.
    EXPECT_EQ(media_test::InterlacedRows(10), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

TEST_F(GifTest, TransparencyTablesAndFrames) {
    GifFrame first;
    first.width = 4;
    first.height = 2;
    first.minimumCodeSize = 3;
    // Index 5 has a grey in the palette, so a loader that ignored the transparency would show it
    // as opaque.
    first.transparentIndex = 5;
    first.indices = {5, 1, 2, 5, 0, 5, 3, 4};
    GifFrame second;
    second.width = 2;
    second.height = 2;
    second.minimumCodeSize = 2;
    second.indices = {1, 1, 1, 1};

    Lumo::ImagePtr image = Load(GifFile(kPalette, 2, {first, second}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4) << "the first frame only";
    EXPECT_EQ(PixelsOf(*image), Expected(first.indices, kPalette, 5));

    // Transparency is switched off in the copy, so index 5 must now read 0x666666 from the local
    // table, and not the global table's 0x808080.
    GifFrame local = first;
    local.transparentIndex = -1;
    local.localTable = {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888};
    local.localTableBits = 2;
    image = Load(GifFile(kPalette, 2, {local}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(local.indices, local.localTable));
}

TEST_F(GifTest, ExtensionsAndStrayBytesBeforeThePicture) {
    GifFrame frame;
    frame.width = 3;
    frame.height = 1;
    frame.minimumCodeSize = 2;
    frame.indices = {1, 2, 3};
    // The graphic control extension is built with an explicit length because it contains zero
    // bytes, at which a plain literal would end. It makes index 2 transparent, so the middle one
    // of the three pixels must be 0.
    const std::string before = std::string("\x21\xFE") + SubBlocks("a comment") +         // comment
                               "\x21\xFF" + SubBlocks("NETSCAPE2.0") + SubBlocks("\x01\x00\x00") +
                               std::string("\x21\xF9\x04\x01\x00\x00\x02\x00", 9) +      // transparent 2
                               "xyz\x00";                                               // stray bytes
    Lumo::ImagePtr image = Load(GifFile(kPalette, 2, {frame}, before));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Expected(frame.indices, kPalette, 2));
}

TEST_F(GifTest, IndicesBeyondTheColorTableReadAsTransparentBlack) {
    GifFrame frame;
    frame.width = 4;
    frame.height = 1;
    frame.minimumCodeSize = 3;
    // Code size 3 allows indices up to 7, but the table made below has two colours, so 2 and 7 lie
    // past its end.
    frame.indices = {0, 1, 2, 7};
    // A global table of two entries only.
    Lumo::ImagePtr image = Load(GifFile({0x102030, 0x405060}, 0, {frame}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0xFF102030, 0xFF405060, 0, 0}));
    // No table at all.
    image = Load(GifFile({}, 0, {frame}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0, 0, 0, 0}));
}

// Hand-made code streams with code size 2: clear 4, end 5, first free code 6, codes of 3 bits.
std::string Codes(std::initializer_list<int> codes, int bits = 3) {
    // Three bits suffice while the table has fewer than eight entries; longer streams would have
    // to widen their codes as the decoder does.
    CodeWriter writer;
    for (int code : codes) writer.Put(code, bits);
    return SubBlocks(writer.Finish());
}

TEST_F(GifTest, DamagedCodeStreamsStopWhereTheyBreak) {
    // With 6 the first free code, 4 1 6 reads 6 as the last string plus its own first index,
    // giving three reds, whereas 7 is not yet reachable and stops after one. A clear forgets 6
    // until two more codes have built it again. In the stream without an end code, three codes
    // take 9 bits and leave 7 in the second byte, read as one code of 3 bits and one of 4.
    struct Case {
        const char* name;
        std::string data;
        Pixels expected;
    } cases[] = {
        {"repeat_of_the_string_being_built", Codes({4, 1, 6, 5}), {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0, 0, 0}},
        {"code_beyond_the_table", Codes({4, 1, 7, 5}), {0xFFFF0000, 0, 0, 0, 0, 0}},
        {"early_end", Codes({4, 3, 5, 1, 1}), {0xFF0000FF, 0, 0, 0, 0, 0}},
        {"table_code_right_after_clear", Codes({4, 6, 1, 1, 5}), {0, 0, 0, 0, 0, 0}},
        {"stale_table_code_after_clear", Codes({4, 1, 2, 4, 6, 5}), {0xFFFF0000, 0xFF00FF00, 0, 0, 0, 0}},
        {"clear_resets_the_table", Codes({4, 1, 2, 4, 3, 3, 6, 5}),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}},
        // The zero bits that pad the last byte read as two more codes for colour 0.
        {"data_ends_without_end_code", Codes({4, 1, 2}), {0xFFFF0000, 0xFF00FF00, 0xFF000000, 0xFF000000, 0, 0}},
        {"no_data_at_all", std::string(1, '\0'), {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        GifFrame frame;
        frame.width = 3;
        frame.height = 2;
        frame.minimumCodeSize = 2;
        frame.rawData = c.data;
        Lumo::ImagePtr image = Load(GifFile(kPalette, 2, {frame}));
        // Even a stream that breaks at its first code must give an image; the damage shows only in
        // pixels left at 0.
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(PixelsOf(*image), c.expected) << c.name;
    }
}

TEST_F(GifTest, RefusedFiles) {
    GifFrame good;
    good.width = 2;
    good.height = 2;
    good.minimumCodeSize = 2;
    good.indices = {0, 1, 2, 3};
    const std::string valid = GifFile(kPalette, 2, {good});
    // The unchanged file must load, or the refusals below would say nothing about the parts that
    // were altered.
    ASSERT_NE(Load(valid), nullptr);

    GifFrame zeroWidth = good;
    zeroWidth.width = 0;
    zeroWidth.indices.clear();
    GifFrame huge = good;
    huge.width = 65535;
    huge.height = 65535;
    // Raw data spares the fixture from encoding the 65535 by 65535 pixels that the header claims,
    // more than four thousand million.
    huge.rawData = Codes({4, 5});
    // The signature, 7 bytes of screen description and 24 bytes of palette come first, so a cut at
    // 6 + 7 + 24 = 37 ends just before the image descriptor, and 5 more bytes end inside it. The
    // signature rows show that the last letter is free, but 88 is not accepted.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"gif89x_signature", GifFile(kPalette, 2, {good}, "", "GIF89x"), true},
        {"gif87a", GifFile(kPalette, 2, {good}, "", "GIF87a"), true},
        {"gif88a", GifFile(kPalette, 2, {good}, "", "GIF88a"), false},
        {"not_a_gif", "PNG\x89 something", false},
        {"trailer_first", GifFile(kPalette, 2, {}), false},
        {"no_descriptor", valid.substr(0, 6 + 7 + 24), false},
        {"cut_descriptor", valid.substr(0, 6 + 7 + 24 + 5), false},
        {"zero_width", GifFile(kPalette, 2, {zeroWidth}), false},
        {"over_the_size_cap", GifFile(kPalette, 2, {huge}), false},
        {"empty_file", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.bytes) != nullptr, c.loads) << c.name;

    // GIF codes have at most 12 bits and start one bit wider than the minimum size, so 12 would
    // already need 13. The file is otherwise like the valid one, with a short stream of codes.
    for (int codeSize : {0, 12, 255}) {
        GifFrame frame = good;
        frame.minimumCodeSize = codeSize;
        frame.rawData = Codes({4, 1, 5});
        EXPECT_EQ(Load(GifFile(kPalette, 2, {frame})), nullptr) << "minimum code size " << codeSize;
    }
    EXPECT_EQ(Lumo::LoadGifImage(temp_.file("missing.gif")), nullptr);
}

TEST_F(GifTest, EveryCutOfAValidFileIsSafe) {
    GifFrame frame;
    frame.width = 20;
    frame.height = 10;
    frame.interlaced = true;
    frame.transparentIndex = 3;
    frame.minimumCodeSize = 3;
    frame.indices = Pattern(20, 10, 8);
    const std::string bytes = GifFile(kPalette, 2, {frame});
    // Tries each length from nothing to one byte short of the whole file. A cut inside the pixel
    // data may still give an image and an earlier one may give none; both pass, but an image that
    // is returned must have its full width.
    for (std::size_t keep = 0; keep < bytes.size(); ++keep) {
        Lumo::ImagePtr image = Load(bytes.substr(0, keep));
        if (image) {
            EXPECT_EQ(image->GetWidth(), 20);
        }
    }
}

}  // namespace
