// Loading pictures by name: which reader a name reaches, and the separate alpha files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/ImageLimits.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakInterface.h"
#include "tests/framework/media/image_fixtures.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using media_test::Pixels;
using media_test::TgaSpec;

using media_test::PixelsOf;

// Pixel i has the value color + i, so pixels can be told apart. The pictures here are small enough
// for the sum to stay within the blue byte.
std::string Tga(int width, int height, std::uint32_t color) {
    TgaSpec spec;
    spec.width = width;
    spec.height = height;
    for (int i = 0; i < width * height; ++i) spec.pixels.push_back(color + static_cast<std::uint32_t>(i));
    return media_test::TgaFile(spec);
}

// Red is fixed, green is 0 and blue is the pixel's index. There is no alpha sample, so the picture
// itself loads opaque.
std::string Png(int width, int height, std::uint8_t red) {
    media_test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (int i = 0; i < width * height; ++i) spec.samples.insert(spec.samples.end(), {red, 0, static_cast<std::uint16_t>(i)});
    return media_test::PngFile(spec);
}

std::string Gif(int width, int height) {
    media_test::GifFrame frame;
    frame.width = width;
    frame.height = height;
    frame.minimumCodeSize = 2;
    // Index 1 picks the second palette entry, 0x00FF00, for the whole picture.
    frame.indices.assign(static_cast<std::size_t>(width * height), 1);
    return media_test::GifFile({0, 0x00FF00}, 0, {frame});
}

class ImageByNameTest : public testing::Test {
protected:
    // The colour is a global that one test changes. Resetting it here also covers a test that
    // stops at a failed assertion.
    void TearDown() override { Lumo::AlphaImageColor = Lumo::kDefaultAlphaImageColor; }
    std::string Path(const std::string& relative) { return temp_.file(relative); }
    test_support::TempFolder temp_;
};

// The three files in "both" have widths 2, 3 and 4, so the width that comes back names the file
// that was read.
TEST_F(ImageByNameTest, ExtensionPicksTheReaderAndNoExtensionTriesThemInOrder) {
    temp_.write("only/foo.png", Png(2, 1, 10));
    temp_.write("both/foo.png", Png(2, 1, 10));
    temp_.write("both/foo.gif", Gif(3, 1));
    temp_.write("both/foo.tga", Tga(4, 1, 0xFF000000));
    temp_.write("dir.old/foo.tga", Tga(5, 1, 0xFF000000));
    temp_.write("plain/foo.bmp", "BM");

    // With no extension, both/foo gives the TGA. A named extension is final: foo.jpg does not fall
    // back to the other formats. A dot in a folder name is no extension, so dir.old/foo still
    // tries the readers, while "foo." with nothing after its dot loads nothing.
    struct Case {
        const char* path;
        int width;  // 0: nothing loads
    } cases[] = {
        {"only/foo", 2},       {"only/foo.PNG", 2},    {"both/foo", 4},      {"both/foo.png", 2},
        {"both/foo.GIF", 3},   {"both/foo.jpg", 0},    {"dir.old/foo", 5},   {"plain/foo.bmp", 0},
        {"plain/foo", 0},      {"only/FOO.png", 2},    {"only/foo.", 0},
    };
    for (const Case& c : cases) {
        Lumo::ImagePtr image = Lumo::LoadImageByName(Path(c.path), false);
        EXPECT_EQ(image ? image->GetWidth() : 0, c.width) << c.path;
    }
}

TEST_F(ImageByNameTest, AlphaFileBesideThePictureGivesItsAlpha) {
    temp_.write("images/foo.png", Png(3, 2, 200));
    // The alpha file's blue channel (pixel i has blue i) becomes the alpha.
    temp_.write("images/_foo.png", Png(3, 2, 0));
    Lumo::ImagePtr image = Lumo::LoadImageByName(Path("images/foo.png"), true);
    ASSERT_NE(image, nullptr);
    Pixels expected;
    // Alpha i comes from the alpha file, red 200 and blue i from the picture; pixel 1 is
    // 0x01C80001.
    for (std::uint32_t i = 0; i < 6; ++i) expected.push_back((i << 24) | (200u << 16) | i);
    EXPECT_EQ(PixelsOf(*image), expected);

    Lumo::ImagePtr without = Lumo::LoadImageByName(Path("images/foo.png"), false);
    ASSERT_NE(without, nullptr);
    // Pixel 1 would have alpha 1 if _foo.png had been used.
    EXPECT_EQ(PixelsOf(*without)[1] >> 24, 0xFFu) << "no alpha file is looked for";
}

TEST_F(ImageByNameTest, SecondAlphaNameIsTheBaseWithAnUnderscore) {
    temp_.write("images/bar.tga", Tga(2, 2, 0xFF102030));
    temp_.write("images/bar_.gif", Gif(2, 2));  // every pixel 0xFF00FF00: blue 0
    // The name has no extension, and the picture and its alpha file are of different formats, so
    // each is searched for by itself.
    Lumo::ImagePtr image = Lumo::LoadImageByName(Path("images/bar"), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0x00102030, 0x00102031, 0x00102032, 0x00102033}));
}

TEST_F(ImageByNameTest, AlphaFileOfAnotherSizeIsIgnored) {
    temp_.write("a/pic.tga", Tga(2, 2, 0xFF000000));
    // 3 x 2 against 2 x 2: one differing side is enough. Had the file been used, the alphas would
    // start at 0 instead of 0xFF.
    temp_.write("a/_pic.tga", Tga(3, 2, 0x00000000));
    Lumo::ImagePtr image = Lumo::LoadImageByName(Path("a/pic.tga"), true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003}));
}

TEST_F(ImageByNameTest, AlphaFileAloneMakesAPictureOfTheAlphaColour) {
    temp_.write("a/mask_.tga", Tga(2, 1, 0x00000040));
    // There is no mask.bmp. The blues 0x40 and 0x41 of mask_.tga become the alphas, over white as
    // the default colour.
    Lumo::ImagePtr white = Lumo::LoadImageByName(Path("a/mask.bmp"), true);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(PixelsOf(*white), (Pixels{0x40FFFFFF, 0x41FFFFFF}));

    Lumo::AlphaImageColor = 0xFF123456;  // only the colour part counts
    Lumo::ImagePtr tinted = Lumo::LoadImageByName(Path("a/mask"), true);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(PixelsOf(*tinted), (Pixels{0x40123456, 0x41123456}));
    // Without the alpha search nothing of this name exists, so nothing loads.
    EXPECT_EQ(Lumo::LoadImageByName(Path("a/mask"), false), nullptr);
}

TEST_F(ImageByNameTest, PicturesAndAlphaFilesInsideAnArchive) {
    temp_.write("main.pak", media_test::BuiltArchive({{"art\\tile.png", Png(2, 1, 77)}, {"art\\_tile.png", Png(2, 1, 0)}}));
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(Path("main.pak")));
    // Case and separator differ from the stored name, and the alpha file must be found in the
    // archive in the same way.
    Lumo::ImagePtr image = Lumo::LoadImageByName("ART/Tile.png", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{(0u << 24) | (77u << 16), (1u << 24) | (77u << 16) | 1}));
}

// The readers' picture-size limit: every reader refuses a picture over it and reads one
// within it; values above the image cap are taken as the cap.
TEST(LoadedSizeLimitTest, EveryReaderKeepsToALoweredLimit) {
    // The limit is shared by the whole process, so a destructor puts it back however the test
    // ends.
    struct Restore {
        ~Restore() { Lumo::SetMaxLoadedPixels(Lumo::kMaxImagePixels); }
    } restore;
    test_support::TempFolder temp;
    struct Case {
        const char* name;
        std::string within, over;  // 4x4 and 5x4 pictures
    } cases[] = {{"p.tga", Tga(4, 4, 0xFF000000), Tga(5, 4, 0xFF000000)},
                 {"p.png", Png(4, 4, 1), Png(5, 4, 1)},
                 {"p.gif", Gif(4, 4), Gif(5, 4)}};
    // 16 is exactly 4 x 4, so a picture at the limit still loads, while 5 x 4 = 20 is refused.
    Lumo::SetMaxLoadedPixels(16);
    EXPECT_EQ(Lumo::MaxLoadedPixels(), 16u);
    for (const Case& c : cases) {
        EXPECT_NE(Lumo::LoadImageByName(temp.write(c.name, c.within), false), nullptr) << c.name;
        // The larger picture overwrites the smaller one under the same name, so the refusal also
        // shows that the file is read again.
        EXPECT_EQ(Lumo::LoadImageByName(temp.write(c.name, c.over), false), nullptr) << c.name;
    }
    Lumo::SetMaxLoadedPixels(Lumo::kMaxImagePixels * 4);
    EXPECT_EQ(Lumo::MaxLoadedPixels(), Lumo::kMaxImagePixels);
    // The same 20-pixel pictures load now, so it was the lowered limit that refused them.
    for (const Case& c : cases) EXPECT_NE(Lumo::LoadImageByName(temp.write(c.name, c.over), false), nullptr) << c.name;
}

}  // namespace
