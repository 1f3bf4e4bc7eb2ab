// Every picture format and pixel layout, from small files the tests make themselves.
#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs <cstdio> first.
#include <jpeglib.h>

#include <zlib.h>

#include <csetjmp>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "platform/debug.h"
#include "platform/jpeg2000.h"
#include "tests/framework/media/image_fixtures.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/temp_folder.h"

namespace {

using media_test::PngSpec;
using media_test::Pixels;
using media_test::TgaSpec;

using media_test::PixelsOf;

// Packs one pixel as 0xAARRGGBB: Argb(255, 1, 2, 3) gives 0xFF010203. Nothing is masked, so a
// channel above 255 would spill into the one to its left.
std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Collects what the loaders tell the debugger output while it lives.
class DebugText {
public:
    // The sink keeps a pointer to this object, so the object has to stay in place until the
    // destructor has replaced the sink. The mutex member already rules out copying and moving.
    DebugText() {
        platform::set_debug_output_sink([this](std::string_view text) {
            std::lock_guard<std::mutex> lock(mutex_);
            text_ += text;
        });
    }
    // Leaves an empty sink behind and not whatever was set before. Two of these therefore must not
    // overlap, which is why the tests below give each one its own block.
    ~DebugText() { platform::set_debug_output_sink({}); }
    // Returns a copy made under the lock, so a caller can search the text without holding the
    // mutex.
    std::string Text() {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    // Guards text_, which the sink appends to and Text() reads.
    std::mutex mutex_;
    std::string text_;
};

// ---- PNG -------------------------------------------------------------------------------

struct PngCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparency;  // tRNS chunk
};

// Stretches a sample so that the largest value of its depth becomes 255. At 2 bits, 2 becomes 2 *
// 255 / 3 = 170 and 3 becomes 255; at 8 bits the value stays as it is.
std::uint32_t ScaleTo8(std::uint32_t value, int bitDepth) {
    // 16-bit samples keep their high byte, which is not quite what the formula below gives: 256
    // becomes 1 here, but 256 * 255 / 65535 would round down to 0.
    if (bitDepth == 16) return value >> 8;
    return value * 255 / ((1u << bitDepth) - 1);
}

// A case prints as its name, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

// Holds no state; it ties the TEST_P body to the PngCase values listed further down.
class PngFormatTest : public testing::TestWithParam<PngCase> {};

// Makes random samples for one layout, works out the ARGB pixels from those samples by hand, then
// has the loader read the encoded file and compares the two. The expected pixels never pass
// through a PNG decoder.
TEST_P(PngFormatTest, DecodesEveryLayoutToArgb) {
    const PngCase& c = GetParam();
    PngSpec spec;
    // Interlacing works in 8 x 8 blocks, so 11 x 9 goes past one block both ways and leaves
    // partial ones. With a width of 5, rows at 1, 2 or 4 bits end partway through a byte.
    spec.width = c.interlaced ? 11 : 5;
    spec.height = c.interlaced ? 9 : 4;
    spec.colorType = c.colorType;
    spec.bitDepth = c.bitDepth;
    spec.interlaced = c.interlaced;
    const std::uint32_t maxSample = (1u << c.bitDepth) - 1;
    // The seed depends on the layout alone, and the standard fixes the output of mt19937, so a
    // failing case gets the same samples on each run.
    std::mt19937 random(static_cast<unsigned>(c.colorType * 100 + c.bitDepth));
    const int perPixel = media_test::SamplesPerPixel(c.colorType);
    const std::size_t count = static_cast<std::size_t>(spec.width) * spec.height;

    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        // The palette is filled to the full range of the bit depth, so that each random index
        // drawn below has an entry.
        const unsigned entries = 1u << c.bitDepth;
        // With 256 entries the sums leave the byte range and the casts wrap them: for i = 255 the
        // red is 1786, stored as 250, and for i = 201 the green is -1, stored as 255.
        for (unsigned i = 0; i < entries; ++i)
            spec.palette.push_back(png_color{static_cast<png_byte>(i * 7 + 1), static_cast<png_byte>(200 - i),
                                             static_cast<png_byte>(i * 3)});
        if (c.transparency) spec.paletteAlpha = {0, 128};  // entries beyond this list stay opaque
    }
    // The remainder keeps samples within 0..maxSample, the range the bit depth can store. For
    // palette pictures these samples are the indices.
    for (std::size_t i = 0; i < count * perPixel; ++i) spec.samples.push_back(static_cast<std::uint16_t>(random() % (maxSample + 1)));
    if (c.transparency && c.colorType != PNG_COLOR_TYPE_PALETTE) {
        // The first pixel's colour becomes the transparent one; make a second pixel match it.
        spec.hasTransparentColor = true;
        // Grey has one sample per pixel, so index 3 below is the fourth pixel. At least two pixels
        // then have to come out clear, whatever the random values are.
        if (c.colorType == PNG_COLOR_TYPE_GRAY) {
            spec.transparentColor.gray = spec.samples[0];
            spec.samples[3] = spec.samples[0];
        } else {
            spec.transparentColor.red = spec.samples[0];
            spec.transparentColor.green = spec.samples[1];
            spec.transparentColor.blue = spec.samples[2];
            // RGB has three samples per pixel, so indices 6 to 8 are the third pixel.
            for (int k = 0; k < 3; ++k) spec.samples[6 + k] = spec.samples[k];
        }
    }

    Pixels expected;
    // Builds the expected pixels in the order the samples were stored, one ARGB value for each
    // group of perPixel samples.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t* s = &spec.samples[i * perPixel];
        switch (c.colorType) {
            case PNG_COLOR_TYPE_GRAY: {
                const std::uint32_t g = ScaleTo8(s[0], c.bitDepth);
                // Transparency is decided on the raw sample, before scaling. For 16-bit colours
                // this matters: 0x1200 and 0x1234 both scale to 0x12, yet they are different
                // colours in the file.
                const bool clear = spec.hasTransparentColor && s[0] == spec.transparentColor.gray;
                expected.push_back(Argb(clear ? 0 : 255, g, g, g));
                break;
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA: {
                const std::uint32_t g = ScaleTo8(s[0], c.bitDepth);
                expected.push_back(Argb(ScaleTo8(s[1], c.bitDepth), g, g, g));
                break;
            }
            case PNG_COLOR_TYPE_RGB: {
                // A pixel is clear only when all three channels match; sharing one or two of them
                // with the transparent colour leaves it opaque.
                const bool clear = spec.hasTransparentColor && s[0] == spec.transparentColor.red &&
                                   s[1] == spec.transparentColor.green && s[2] == spec.transparentColor.blue;
                expected.push_back(Argb(clear ? 0 : 255, ScaleTo8(s[0], c.bitDepth), ScaleTo8(s[1], c.bitDepth),
                                        ScaleTo8(s[2], c.bitDepth)));
                break;
            }
            case PNG_COLOR_TYPE_RGB_ALPHA:
                // Alpha is the last sample in the file but the first argument here.
                expected.push_back(Argb(ScaleTo8(s[3], c.bitDepth), ScaleTo8(s[0], c.bitDepth),
                                        ScaleTo8(s[1], c.bitDepth), ScaleTo8(s[2], c.bitDepth)));
                break;
            default: {
                const png_color& entry = spec.palette[s[0]];
                // The alpha list may be shorter than the palette. With {0, 128}, index 0 is clear,
                // index 1 is half transparent and indices from 2 up get 255; with an empty list
                // all entries are opaque.
                const unsigned alpha = s[0] < spec.paletteAlpha.size() ? spec.paletteAlpha[s[0]] : 255;
                expected.push_back(Argb(alpha, entry.red, entry.green, entry.blue));
            }
        }
    }

    test_support::TempFolder temp;
    Lumo::ImagePtr image = Lumo::LoadPngImage(temp.write("p.png", media_test::PngFile(spec)));
    // Has to be an ASSERT: the lines below dereference the image, and a refused file gives null.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), spec.width);
    EXPECT_EQ(image->GetHeight(), spec.height);
    EXPECT_EQ(PixelsOf(*image), expected);
}

// The lambda at the end turns each case's name into the test's name, so names must be unique and
// made of letters, digits and underscores. A new layout needs just a new row here.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PngFormatTest,
    testing::Values(PngCase{"gray1", PNG_COLOR_TYPE_GRAY, 1, false, false},
                    PngCase{"gray2", PNG_COLOR_TYPE_GRAY, 2, false, false},
                    PngCase{"gray4", PNG_COLOR_TYPE_GRAY, 4, false, false},
                    PngCase{"gray8", PNG_COLOR_TYPE_GRAY, 8, false, false},
                    PngCase{"gray8_transparent", PNG_COLOR_TYPE_GRAY, 8, false, true},
                    PngCase{"gray16", PNG_COLOR_TYPE_GRAY, 16, false, false},
                    PngCase{"gray_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                    PngCase{"gray_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
                    PngCase{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
                    PngCase{"rgb8_transparent", PNG_COLOR_TYPE_RGB, 8, false, true},
                    PngCase{"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
                    PngCase{"rgb16_transparent", PNG_COLOR_TYPE_RGB, 16, false, true},
                    PngCase{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                    PngCase{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                    PngCase{"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
                    PngCase{"palette2_transparent", PNG_COLOR_TYPE_PALETTE, 2, false, true},
                    PngCase{"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
                    PngCase{"palette8_transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true},
                    PngCase{"interlaced_gray1", PNG_COLOR_TYPE_GRAY, 1, true, false},
                    PngCase{"interlaced_rgb8", PNG_COLOR_TYPE_RGB, 8, true, false},
                    PngCase{"interlaced_rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
                    PngCase{"interlaced_palette4", PNG_COLOR_TYPE_PALETTE, 4, true, true}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// Starts from a file that loads, then cuts or alters it. The first ASSERT shows that the base file
// is good, so the refusals come from the changes.
TEST(PngLoaderTest, RefusesDamagedAndOversizedFiles) {
    PngSpec spec;
    spec.width = 6;
    spec.height = 6;
    // Three samples for each of the 6 x 6 pixels, to suit the colour type that PngSpec starts
    // with.
    spec.samples.assign(6 * 6 * 3, 90);
    const std::string valid = media_test::PngFile(spec);
    test_support::TempFolder temp;
    ASSERT_NE(Lumo::LoadPngImage(temp.write("ok.png", valid)), nullptr);

    // A header claiming 20000 x 10 pixels: the width field sits at bytes 16..19.
    std::string wide = valid;
    wide[16] = 0;
    wide[17] = 0;
    // PNG numbers are stored high byte first: 20000 is 0x4E20, so byte 18 gets 0x4E and byte 19
    // gets 0x20.
    wide[18] = static_cast<char>(20000 >> 8);
    wide[19] = static_cast<char>(20000 & 0xFF);
    // The cuts end at different stages: 8 bytes are the signature alone, and 20 bytes stop inside
    // the header chunk, right after the width. Dropping the last 20 bytes removes the 12-byte end
    // chunk and the last 8 bytes of the chunk before it.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""},
                 {"signature_only", valid.substr(0, 8)},
                 {"cut_in_header", valid.substr(0, 20)},
                 {"cut_in_data", valid.substr(0, valid.size() - 20)},
                 {"not_png", "GIF89a......"},
                 {"over_the_size_cap", wide}};
    for (const Case& c : cases) EXPECT_EQ(Lumo::LoadPngImage(temp.write("bad.png", c.bytes)), nullptr) << c.name;
    EXPECT_EQ(Lumo::LoadPngImage(temp.file("missing.png")), nullptr);
}

// ---- TGA -------------------------------------------------------------------------------

TEST(TgaLoaderTest, ReadsBottomRowFirstAndSkipsIdAndColorMap) {
    TgaSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.pixels = {0x11223344, 0x55667788, 0x99AABBCC, 0x00000000, 0xFFFFFFFF, 0x80FF0000};
    struct Case {
        const char* name;
        std::string id;
        // The pixel data moves with these fields. "picture id" puts it at byte 18 + 10 = 28; the
        // colour map case has 1 id byte and 4 entries of 3 bytes, so it starts at 18 + 1 + 12 =
        // 31. A loader that skipped just the header would read shifted pixels.
        int colorMapType, colorMapLength, colorMapBits;
    } cases[] = {{"plain", "", 0, 0, 0}, {"with_id", "picture id", 0, 0, 0}, {"with_color_map", "x", 1, 4, 24}};
    test_support::TempFolder temp;
    for (const Case& c : cases) {
        TgaSpec s = spec;
        s.id = c.id;
        s.colorMapType = c.colorMapType;
        s.colorMapLength = c.colorMapLength;
        s.colorMapEntryBits = c.colorMapBits;
        Lumo::ImagePtr image = Lumo::LoadTgaImage(temp.write("p.tga", media_test::TgaFile(s)));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->GetWidth(), 3);
        EXPECT_EQ(image->GetHeight(), 2);
        EXPECT_EQ(PixelsOf(*image), spec.pixels) << c.name;
    }
}

// Covers two different outcomes: a header the loader does not support gives null, while a
// supported header with missing pixel data gives a picture with zeros in the gaps.
TEST(TgaLoaderTest, RefusesOtherTypesAndDepthsAndFillsShortFiles) {
    TgaSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.pixels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    test_support::TempFolder temp;
    struct Case {
        const char* name;
        // The accepted form is type 2 at 32 bits, as in the first test. The rows depart from it in
        // type, depth or size, so each refusal has one cause.
        int imageType, depth, width, height;
    } refused[] = {{"24_bit", 2, 24, 2, 2},          {"run_length", 10, 32, 2, 2}, {"color_mapped", 1, 32, 2, 2},
                   {"grey", 3, 32, 2, 2},            {"zero_width", 2, 32, 0, 2},  {"over_the_size_cap", 2, 32, 65535, 65535}};
    for (const Case& c : refused) {
        TgaSpec s = spec;
        s.imageType = c.imageType;
        s.depth = c.depth;
        s.width = c.width;
        s.height = c.height;
        // The pixel list has to fit the declared size. 65535 * 65535 is 4294836225, too large for
        // an int, so that case is kept out of the multiplication.
        s.pixels.resize(static_cast<std::size_t>(c.width == 65535 ? 0 : c.width * c.height));
        if (c.width == 65535) s.width = 0;  // write no pixels, then patch the size fields
        std::string bytes = media_test::TgaFile(s);
        // Bytes 12 and 13 hold the width, 14 and 15 the height. With all four at 0xFF both read as
        // 65535.
        if (c.width == 65535) bytes[12] = bytes[13] = bytes[14] = bytes[15] = '\xFF';
        EXPECT_EQ(Lumo::LoadTgaImage(temp.write("p.tga", bytes)), nullptr) << c.name;
    }

    const std::string full = media_test::TgaFile(spec);
    // A TGA header is 18 bytes, so 17 is the longest file that still lacks part of it.
    EXPECT_EQ(Lumo::LoadTgaImage(temp.write("p.tga", full.substr(0, 17))), nullptr) << "header cut short";
    // The file stores the bottom row first: cutting off 4 bytes loses the top row's last pixel.
    Lumo::ImagePtr image = Lumo::LoadTgaImage(temp.write("p.tga", full.substr(0, full.size() - 4)));
    ASSERT_NE(image, nullptr);
    // Rows are listed top first here, so the lost pixel is at index 1. It reads as 0, transparent
    // black, and its neighbours are untouched.
    EXPECT_EQ(PixelsOf(*image), (Pixels{0xFF000001, 0x00000000, 0xFF000003, 0xFF000004}));
    // The header with no pixels at all still loads at this small size. A 1024 x 1024 header with
    // no pixels is refused in the size check test further down.
    image = Lumo::LoadTgaImage(temp.write("p.tga", full.substr(0, 18)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0, 0, 0, 0}));
}

// ---- JPEG ------------------------------------------------------------------------------

struct JpegJump {
    // Must stay the first member: libjpeg hands back a pointer to this part, and JumpOnError casts
    // it to the whole JpegJump.
    jpeg_error_mgr library;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. Jumping back to the setjmp point lets the
// caller clean up and throw from its own frame, where the default handler would end the process.
void JumpOnError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegJump*>(info->err)->jump, 1); }

// A JPEG of `components` samples per pixel (1 grey, 3 RGB, 4 CMYK), made by libjpeg.
std::string JpegFile(int width, int height, int components, const std::function<int(int, int, int)>& sample) {
    jpeg_compress_struct info{};
    JpegJump errors{};
    // jpeg_std_error fills in the whole handler table, so the replacement of error_exit has to
    // come after it.
    info.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = JumpOnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&info);
    // setjmp returns 0 the first time, and the code goes on below. After an error JumpOnError
    // brings control back here with 1, and the failure becomes a C++ exception.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        throw std::runtime_error("libjpeg refused the test picture");
    }
    // With a null buffer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed. The memory then belongs to this function, which frees it at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Needs in_color_space to be set already, since it picks the file's colour space from it. The
    // quality comes afterwards because this call resets it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width * components));
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and serves as the y
    // given to sample. Samples should lie in 0..255, as the cast keeps just the low byte.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<std::size_t>(x * components + c)] =
                    static_cast<JSAMPLE>(sample(x, static_cast<int>(info.next_scanline), c));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last bytes; buffer and size are final only after this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copies by length, as JPEG data contains zero bytes, and before the buffer is freed.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// The same file decoded by libjpeg directly: the pixels the loader must give.
Pixels ReferenceDecode(const std::string& bytes, int& width, int& height) {
    jpeg_decompress_struct info{};
    JpegJump errors{};
    info.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = JumpOnError;
    jpeg_create_decompress(&info);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("libjpeg refused the reference decode");
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The output colour space can be chosen only between reading the header, which gives
    // num_components, and starting the decoder. The output sizes read below are set by
    // jpeg_start_decompress.
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    Pixels pixels;
    std::vector<JSAMPLE> row(info.output_width * static_cast<JDIMENSION>(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            // A grey sample is repeated in all three colour channels, and alpha is 255 in both
            // branches because JPEG stores none.
            if (info.output_components == 1) pixels.push_back(Argb(255, row[x], row[x], row[x]));
            else pixels.push_back(Argb(255, row[x * 3], row[x * 3 + 1], row[x * 3 + 2]));
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// JPEG is lossy, so the loader cannot be compared with the input samples; it is compared with
// libjpeg's own decode of the same bytes. Widths 17 and 33 are one past a multiple of 16, which
// leaves partial blocks at the edge.
TEST(JpegLoaderTest, GreyAndColourPicturesMatchTheLibrarysDecode) {
    test_support::TempFolder temp;
    struct Case {
        const char* name;
        int width, height, components;
    } cases[] = {{"grey", 17, 9, 1}, {"colour", 33, 20, 3}, {"one_pixel", 1, 1, 3}};
    for (const Case& c : cases) {
        const std::string bytes =
            JpegFile(c.width, c.height, c.components, [](int x, int y, int k) { return (x * 13 + y * 7 + k * 50) % 256; });
        int width = 0, height = 0;
        const Pixels expected = ReferenceDecode(bytes, width, height);
        Lumo::ImagePtr image = Lumo::LoadJpegImage(temp.write("p.jpg", bytes));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        const Pixels pixels = PixelsOf(*image);
        EXPECT_EQ(pixels, expected) << c.name;
        // Checks the grey pixels on their own as well, without relying on ReferenceDecode.
        if (c.components == 1) {
            for (std::uint32_t p : pixels) {
                ASSERT_EQ(p >> 24, 0xFFu);
                ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "grey pixels have three equal channels";
                ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
            }
        }
    }
}

TEST(JpegLoaderTest, RefusedAndDamagedFiles) {
    test_support::TempFolder temp;
    const std::string cmyk = JpegFile(8, 8, 4, [](int, int, int k) { return k * 60; });
    EXPECT_EQ(Lumo::LoadJpegImage(temp.write("cmyk.jpg", cmyk)), nullptr) << "CMYK is refused";

    {
        DebugText debug;
        EXPECT_EQ(Lumo::LoadJpegImage(temp.write("empty.jpg", "")), nullptr);
        // Finding libjpeg's own message shows that the loader passes the library's text on to the
        // debugger output and does not just return null.
        EXPECT_NE(debug.Text().find("Empty input file"), std::string::npos) << debug.Text();
    }

    const std::string good = JpegFile(64, 64, 3, [](int x, int y, int k) { return (x * 4 + y * 2 + k * 30) % 256; });
    {
        DebugText debug;
        // Unlike a cut PNG, a JPEG with half its data still gives a picture of the full declared
        // size, with a warning in the debug text.
        Lumo::ImagePtr image = Lumo::LoadJpegImage(temp.write("cut.jpg", good.substr(0, good.size() / 2)));
        ASSERT_NE(image, nullptr) << "a cut file decodes what it holds";
        EXPECT_EQ(image->GetWidth(), 64);
        EXPECT_NE(debug.Text().find("Premature end of JPEG file"), std::string::npos) << debug.Text();
    }
    // The first 40 bytes end inside the tables that libjpeg writes ahead of the frame header, so
    // no picture size is known yet.
    EXPECT_EQ(Lumo::LoadJpegImage(temp.write("header.jpg", good.substr(0, 40))), nullptr);
    EXPECT_EQ(Lumo::LoadJpegImage(temp.write("not.jpg", "not a jpeg at all")), nullptr);

    // A frame header claiming 60000 x 60000 pixels is refused before anything is allocated.
    std::string huge = good;
    // 0xFF 0xC0 marks a baseline frame header. Two length bytes and one precision byte follow it,
    // so the height is at +5 and +6 and the width at +7 and +8, high byte first. 60000 is 0xEA60.
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge[frame + 5] = huge[frame + 7] = static_cast<char>(60000 >> 8);
    huge[frame + 6] = huge[frame + 8] = static_cast<char>(60000 & 0xFF);
    EXPECT_EQ(Lumo::LoadJpegImage(temp.write("huge.jpg", huge)), nullptr);
    EXPECT_EQ(Lumo::LoadJpegImage(temp.file("missing.jpg")), nullptr);
}

// ---- JPEG 2000 -------------------------------------------------------------------------

using J2kContainer = platform::jpeg2000::Container;

// A lossless JPEG 2000 file (code stream or JP2) made by the platform's encoder.
std::string WriteJ2k(const std::string& path, J2kContainer format, int width, int height, int components,
                     int precision, const std::function<int(int, int, int)>& sample) {
    // Samples are stored plane by plane: all of component 0 row by row, then component 1, and so
    // on. Values must fit in precision bits.
    platform::jpeg2000::Planes planes;
    planes.width = width;
    planes.height = height;
    planes.precision = precision;
    planes.components.resize(static_cast<std::size_t>(components));
    for (int c = 0; c < components; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) planes.components[static_cast<std::size_t>(c)].push_back(sample(x, y, c));
    std::string error;
    const auto bytes = platform::jpeg2000::encode_lossless(planes, format, error);
    if (!bytes) throw std::runtime_error("the encoder refused the test picture: " + error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The result of fclose counts too, because buffered bytes may reach the disk only then and a
    // full disk would show up there.
    if (file == nullptr || std::fwrite(bytes->data(), 1, bytes->size(), file) != bytes->size() || std::fclose(file) != 0)
        throw std::runtime_error("could not write " + path);
    // Handing the path back lets a test nest this call inside LoadJ2kImage.
    return path;
}

// Compares with the input samples directly, which works because the encoding is lossless. The
// four-component case has a varying fourth plane, yet the expected alpha is 255: the loader
// ignores it.
TEST(J2kLoaderTest, CodeStreamsAndJp2FilesDecodeOpaque) {
    test_support::TempFolder temp;
    auto sample = [](int x, int y, int c) { return (x * 16 + y * 9 + c * 70) % 256; };
    struct Case {
        const char* name;
        J2kContainer format;
        const char* file;
        int components, precision;
    } cases[] = {{"rgb_code_stream", J2kContainer::CodeStream, "a.j2k", 3, 8},
                 {"grey_jp2", J2kContainer::Jp2, "b.jp2", 1, 8},
                 {"rgba_jp2", J2kContainer::Jp2, "c.jp2", 4, 8},
                 {"grey_12_bit", J2kContainer::CodeStream, "d.j2k", 1, 12}};
    for (const Case& c : cases) {
        // For 12 bits the 8-bit sample is moved up by 4 bits and 5 is added as noise: 100 becomes
        // 1605, and 1605 >> 4 is 100 again. The largest value, 255 * 16 + 5 = 4085, still fits in
        // 12 bits.
        auto value = [&](int x, int y, int k) { return c.precision == 12 ? sample(x, y, k) * 16 + 5 : sample(x, y, k); };
        const std::string path = WriteJ2k(temp.file(c.file), c.format, 13, 7, c.components, c.precision, value);
        Lumo::ImagePtr image = Lumo::LoadJ2kImage(path);
        ASSERT_NE(image, nullptr) << c.name;
        ASSERT_EQ(image->GetWidth(), 13);
        ASSERT_EQ(image->GetHeight(), 7);
        Pixels expected;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const std::uint32_t r = static_cast<std::uint32_t>(sample(x, y, 0));
                // With fewer than three components the single grey plane feeds all three channels.
                const std::uint32_t g = static_cast<std::uint32_t>(c.components >= 3 ? sample(x, y, 1) : sample(x, y, 0));
                const std::uint32_t b = static_cast<std::uint32_t>(c.components >= 3 ? sample(x, y, 2) : sample(x, y, 0));
                expected.push_back(Argb(255, r, g, b));
            }
        EXPECT_EQ(PixelsOf(*image), expected) << c.name;
    }
}

TEST(J2kLoaderTest, RefusesOtherAndDamagedFiles) {
    test_support::TempFolder temp;
    const std::string path =
        WriteJ2k(temp.file("ok.j2k"), J2kContainer::CodeStream, 16, 16, 3, 8, [](int x, int y, int c) { return x + y + c; });
    const std::string bytes = temp.read("ok.j2k");
    ASSERT_NE(Lumo::LoadJ2kImage(path), nullptr);
    EXPECT_EQ(Lumo::LoadJ2kImage(temp.write("png.j2k", "\x89PNG\r\n\x1a\n")), nullptr);
    EXPECT_EQ(Lumo::LoadJ2kImage(temp.write("empty.j2k", "")), nullptr);
    // The picture and tile sizes take up bytes 8 to 31 of a code stream, so 30 bytes stop inside
    // the tile height.
    EXPECT_EQ(Lumo::LoadJ2kImage(temp.write("cut.j2k", bytes.substr(0, 30))), nullptr);
    EXPECT_EQ(Lumo::LoadJ2kImage(temp.file("missing.jp2")), nullptr);
    // More components than grey or colour with alpha: refused before decoding allocates them.
    const auto flat = [](int, int, int c) { return 40 * c % 256; };
    // Four components is the largest count accepted; five and nine are refused, one in each
    // container.
    EXPECT_NE(Lumo::LoadJ2kImage(WriteJ2k(temp.file("four.j2k"), J2kContainer::CodeStream, 8, 8, 4, 8, flat)), nullptr);
    EXPECT_EQ(Lumo::LoadJ2kImage(WriteJ2k(temp.file("five.j2k"), J2kContainer::CodeStream, 8, 8, 5, 8, flat)), nullptr);
    EXPECT_EQ(Lumo::LoadJ2kImage(WriteJ2k(temp.file("many.jp2"), J2kContainer::Jp2, 8, 8, 9, 8, flat)), nullptr);
}

// The size marker is checked before the library reads the header: a declared tile grid of
// more tiles than a code stream can number, or a picture over the size cap, is refused (a
// few such bytes used to cost the library seconds and most of a gigabyte).
TEST(J2kLoaderTest, DeclaredGridsBeyondWhatAStreamHoldsAreRefused) {
    test_support::TempFolder temp;
    const auto flat = [](int, int, int c) { return 40 * c % 256; };
    struct Case {
        const char* name;
        J2kContainer format;
        // A width of 0 means the file is left as written; otherwise all four values are patched
        // in. 300 x 300 with one-pixel tiles makes 90000 tiles, more than the 65535 a code stream
        // can number.
        std::uint32_t width, height, tileWidth, tileHeight;
        bool loads;
    } cases[] = {{"as_written", J2kContainer::CodeStream, 0, 0, 0, 0, true},
                 {"jp2_as_written", J2kContainer::Jp2, 0, 0, 0, 0, true},
                 {"one_pixel_tiles", J2kContainer::CodeStream, 300, 300, 1, 1, false},
                 {"jp2_one_pixel_tiles", J2kContainer::Jp2, 300, 300, 1, 1, false},
                 {"wider_than_the_cap", J2kContainer::CodeStream, 590079, 7, 13, 7, false},
                 {"zero_tile_width", J2kContainer::CodeStream, 8, 8, 0, 8, false}};
    for (const Case& c : cases) {
        const std::string file = std::string(c.name) + (c.format == J2kContainer::Jp2 ? ".jp2" : ".j2k");
        WriteJ2k(temp.file(file), c.format, 8, 8, 3, 8, flat);
        std::string bytes = temp.read(file);
        if (c.width != 0) {
            // Finds the start-of-stream marker followed by the size marker. In a bare code stream
            // that is offset 0, but a JP2 file has boxes in front, so the position has to be
            // searched for.
            const std::size_t siz = bytes.find("\xFF\x4F\xFF\x51");
            ASSERT_NE(siz, std::string::npos) << c.name;
            // Writes 32 bits high byte first: 300 is 0x12C and becomes 00 00 01 2C. Offsets count
            // from the start-of-stream marker: picture size at 8 and 12, tile size at 24 and 28.
            const auto put = [&](std::size_t at, std::uint32_t value) {
                for (int i = 0; i < 4; ++i) bytes[siz + at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
            };
            put(8, c.width);
            put(12, c.height);
            put(24, c.tileWidth);
            put(28, c.tileHeight);
        }
        Lumo::ImagePtr image = Lumo::LoadJ2kImage(temp.write(file, bytes));
        EXPECT_EQ(image != nullptr, c.loads) << c.name;
    }
}

// ---- Declared sizes beside the file's bytes -------------------------------------------

// The file with the big-endian 32-bit fields at `at` set, and its PNG chunk checksum (over
// the chunk starting at `chunk`) made to match.
std::string WithPngSize(std::string png, std::uint32_t width, std::uint32_t height) {
    // Works on the by-value copy, so the caller's string stays as it was and can serve for further
    // sizes.
    const auto put = [&png](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) png[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // A PNG checksum covers the chunk's type and data but not its length field: 4 + 13 = 17 bytes
    // from offset 12, with the result stored at 29. Left stale, it would give a reader another
    // reason to refuse the file than the size under test.
    const auto* header = reinterpret_cast<const Bytef*>(png.data() + 12);
    put(29, static_cast<std::uint32_t>(crc32(0, header, 17)));
    return png;
}

// Each reader checks what its header declares against what the file's bytes can hold at the
// format's largest compression ratio, before it allocates the picture.
TEST(ImageSizeCheckTest, DeclaredPicturesBeyondWhatTheFileCanHoldAreRefusedBeforeAllocating) {
    test_support::TempFolder temp;
    PngSpec spec;
    spec.width = 6;
    spec.height = 6;
    spec.samples.assign(6 * 6 * 3, 90);
    const std::string png = media_test::PngFile(spec);
    const std::string jpeg = JpegFile(8, 8, 1, [](int, int, int) { return 128; });
    std::string bigJpeg = jpeg;
    const std::size_t frame = bigJpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // 8192 is 0x2000, so the high bytes become 0x20 and the low bytes 0.
    bigJpeg[frame + 5] = bigJpeg[frame + 7] = static_cast<char>(8192 >> 8);
    bigJpeg[frame + 6] = bigJpeg[frame + 8] = 0;
    media_test::GifFrame gifFrame;
    // Declares 8192 * 8192 = 67108864 pixels, while the data below holds one.
    gifFrame.width = gifFrame.height = 8192;
    gifFrame.minimumCodeSize = 2;
    gifFrame.rawData = std::string("\x02\x44\x01", 3) + '\0';  // a clear code and one pixel
    // A header of 1024 x 1024 true-colour pixels, and no pixels.
    const std::string tgaHeader = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\0\x04\0\x04\x20\0", 18);
    const auto flat = [](int, int, int) { return 77; };
    // The comma runs WriteJ2k first and drops the path it returns; the string then takes the bytes
    // read back from that file.
    std::string j2k = (WriteJ2k(temp.file("flat.j2k"), J2kContainer::CodeStream, 8, 8, 1, 8, flat), temp.read("flat.j2k"));
    const std::size_t siz = j2k.find("\xFF\x4F\xFF\x51");
    ASSERT_NE(siz, std::string::npos);
    // The tile grows with the picture to keep it a single tile. With 8 x 8 tiles the grid would
    // have 1048576 of them and could be refused for that count, which is another test's subject.
    for (std::size_t field : {8u, 12u, 24u, 28u}) {  // picture and tile: 8192 x 8192
        for (int i = 0; i < 4; ++i) j2k[siz + field + static_cast<std::size_t>(i)] = static_cast<char>(8192u >> (24 - 8 * i));
    }

    struct Case {
        const char* name;
        std::string bytes;
        // The loaders share this signature, which lets one table drive all the formats.
        Lumo::ImagePtr (*load)(std::string_view);
        bool loads;
    } cases[] = {
        {"png_as_written", png, Lumo::LoadPngImage, true},
        {"png_8192_square", WithPngSize(png, 8192, 8192), Lumo::LoadPngImage, false},
        {"png_128_square_is_cheap", WithPngSize(png, 128, 128), Lumo::LoadPngImage, false},  // its data is short
        {"jpeg_as_written", jpeg, Lumo::LoadJpegImage, true},
        {"jpeg_8192_square", bigJpeg, Lumo::LoadJpegImage, false},
        {"gif_8192_square", media_test::GifFile({0x000000, 0xFFFFFF}, 0, {gifFrame}), Lumo::LoadGifImage, false},
        {"tga_header_of_1024_square", tgaHeader, Lumo::LoadTgaImage, false},
        {"j2k_as_written", temp.read("flat.j2k"), Lumo::LoadJ2kImage, true},
        {"j2k_8192_square", j2k, Lumo::LoadJ2kImage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.write(c.name, c.bytes);
        // Made after the file is written and just before the load, so that the test's own large
        // strings are not measured.
        test_support::AllocationWatch watch;
        Lumo::ImagePtr image = c.load(path);
        EXPECT_EQ(image != nullptr, c.loads);
        if (test_support::AllocationWatch::available()) {
            // The limit is 1 MiB. At 4 bytes a pixel, 8192 x 8192 would need 256 MiB and 1024 x
            // 1024 would need 4 MiB, so allocating either would show. The 128 x 128 case needs
            // just 64 KiB, so there it is the refusal that counts.
            EXPECT_LT(watch.largest_allocation(), std::size_t{1} << 20) << "nothing the size of the declared picture";
        }
    }
}

// A picture the file can hold whose data then ends early is refused; its pixels go with it.
TEST(ImageSizeCheckTest, APictureThatPassesTheCheckButEndsEarlyIsRefused) {
    test_support::TempFolder temp;
    PngSpec spec;
    spec.width = spec.height = 1024;  // flat: a few kilobytes hold it
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.samples.assign(1024 * 1024, 200);
    const std::string png = media_test::PngFile(spec);
    // Shows how far flat data shrinks: 1048576 samples in under 8192 bytes is more than 128 to 1.
    // A size check that assumed a lower ratio would refuse this valid picture.
    ASSERT_LT(png.size(), 8192u);
    ASSERT_NE(Lumo::LoadPngImage(temp.write("flat.png", png)), nullptr);
    // Removes the 12-byte end chunk and 18 bytes of the chunk before it, so the picture data is
    // incomplete although the header is intact.
    EXPECT_EQ(Lumo::LoadPngImage(temp.write("cut.png", png.substr(0, png.size() - 30))), nullptr);
    const std::string sixteen = WithPngSize(png, 1024, 1024 * 16);  // 16 times the rows the data gives
    EXPECT_EQ(Lumo::LoadPngImage(temp.write("taller.png", sixteen)), nullptr);
}

// ---- Writers ---------------------------------------------------------------------------

TEST(ImageWriterTest, PngRoundTripsEveryPixelAndJpegKeepsTheColours) {
    test_support::TempFolder temp;
    Lumo::ImageLib::Image image(7, 5);
    // Alpha runs from 0 to 34 * 7 = 238. The first pixel is 0x00C80003, fully clear but with a
    // colour, and the PNG round trip must keep that colour too.
    for (int i = 0; i < 35; ++i) image.GetBits()[i] = Argb(static_cast<unsigned>(i * 7), 200, static_cast<unsigned>(i), 3);

    ASSERT_TRUE(Lumo::WritePngImage(temp.file("shot.png"), image));
    Lumo::ImagePtr png = Lumo::LoadPngImage(temp.file("shot.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(PixelsOf(*png), PixelsOf(image));

    // Writing again keeps the previous file as ".bak".
    const std::string first = temp.read("shot.png");
    // Uses the overload that takes a size and a pointer. Writing 1 x 1 makes the new file differ
    // from the first, so the comparison below proves that the backup holds the older one.
    ASSERT_TRUE(Lumo::WritePngImage(temp.file("shot.png"), 1, 1, image.GetBits()));
    EXPECT_EQ(temp.read("shot.png.bak"), first);

    Lumo::ImageLib::Image flat(16, 16);
    // Alpha is 0 on purpose: JPEG cannot store it, and the picture must still load as opaque.
    for (int i = 0; i < 256; ++i) flat.GetBits()[i] = Argb(0, 40, 160, 220);
    ASSERT_TRUE(Lumo::WriteJpegImage(temp.file("thumb.jpg"), flat, 80));
    Lumo::ImagePtr jpeg = Lumo::LoadJpegImage(temp.file("thumb.jpg"));
    ASSERT_NE(jpeg, nullptr);
    ASSERT_EQ(jpeg->GetWidth(), 16);
    // Lossy: a flat colour comes back within a few steps, and opaque.
    for (std::uint32_t p : PixelsOf(*jpeg)) {
        ASSERT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 40, 3);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 160, 3);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 220, 3);
    }

    // An image made without a size has nothing to write. Both writers report failure, and the PNG
    // writer leaves no file behind, as the last line checks.
    Lumo::ImageLib::Image empty;
    EXPECT_FALSE(Lumo::WritePngImage(temp.file("empty.png"), empty));
    EXPECT_FALSE(Lumo::WriteJpegImage(temp.file("empty.jpg"), empty, 80));
    // The image itself is valid here; the write fails because the folder does not exist, and the
    // writer does not create it.
    EXPECT_FALSE(Lumo::WritePngImage(temp.file("no/such/folder/x.png"), image));
    EXPECT_FALSE(temp.exists("empty.png"));
}

}  // namespace
