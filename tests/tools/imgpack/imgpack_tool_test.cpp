// Runs imgpack as the content build does and reads every file it writes back with the
// game's own loaders and link parser.
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkTable.h"
#include "tandry/skin/animation_data.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_run.h"

namespace {

using Lumo::ImageLib::Image;
using test_support::TempFolder;
using tool_test::ToolRun;

// Every test here runs the tool through this call. The first argument is the mode, and the order
// of the rest depends on it: input then output for single pictures, output then inputs for an
// atlas. Tests check exitCode before they read any output, and print err when it is wrong.
ToolRun RunImgpack(const TempFolder& temp, const std::vector<std::string>& arguments) {
    return tool_test::RunTool(HARVORA_IMGPACK_TOOL, temp, arguments);
}

// Flat areas, a soft gradient and a hard edge, like the rendered art; alpha falls across
// the picture unless it is opaque.
Image TestPicture(int width, int height, bool opaque) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha never reaches 0: at width 8 it runs from 255 in column 0 to 255 - 223 = 32 in
            // column 7. Column 0 is opaque even in the picture with alpha.
            const std::uint32_t alpha = opaque ? 255u : static_cast<std::uint32_t>(255 - (x * 255) / width);
            // The red step at width / 2 and the blue step at height / 3 are the hard edges that
            // CompareColour leaves out of its largest error; move them in both places together.
            const std::uint32_t red = x < width / 2 ? 0xB9u : 0x4Eu;
            // Stays within a byte, since the added part is below 0x80: with 45 rows the last one
            // has 96 + 125 = 221.
            const std::uint32_t green = static_cast<std::uint32_t>(0x60 + (y * 0x80) / height);
            const std::uint32_t blue = y < height / 3 ? 0x28u : 0xD9u;
            image.GetBits()[y * width + x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return image;
}

std::string WritePicture(const TempFolder& temp, const std::string& name, const Image& image) {
    const std::string path = temp.file(name);
    // Makes the subfolder before writing: "other/solid.png" needs "other" first.
    if (name.find('/') != std::string::npos) temp.make_folder(name.substr(0, name.rfind('/')));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(Lumo::WritePngImage(path, image));
    return path;
}

// Copies the pixels into a vector so that one EXPECT_EQ compares all of them, alpha included.
std::vector<std::uint32_t> Pixels(const Image& image) {
    return {image.GetBits(), image.GetBits() + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight()};
}

struct ChannelError {
    int largestAwayFromEdges = 0;  // over pixels 4 or more from the test picture's colour edges
    double mean = 0;               // over every pixel
};

// JPEG keeps colour at half resolution, so the error is largest right at hard colour edges.
ChannelError CompareColour(const Image& a, const Image& b) {
    ChannelError error;
    long long total = 0;
    const int width = a.GetWidth(), height = a.GetHeight();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Leaves out three pixels on each side of an edge and the edge itself: for 70 x 45
            // these are columns 32 to 38 and rows 12 to 18.
            const bool nearEdge = std::abs(x - width / 2) < 4 || std::abs(y - height / 3) < 4;
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(static_cast<int>((a.GetBits()[y * width + x] >> shift) & 0xFF) -
                                       static_cast<int>((b.GetBits()[y * width + x] >> shift) & 0xFF));
                if (!nearEdge) error.largestAwayFromEdges = std::max(error.largestAwayFromEdges, d);
                // The total takes in the pixels near the edges too, so blur there still counts
                // towards the mean.
                total += d;
            }
        }
    }
    error.mean = static_cast<double>(total) / (static_cast<double>(width) * height * 3);
    return error;
}

// IHDR: bit depth and colour type at bytes 24 and 25, interlace method at byte 28.
void ExpectEightBitRgbaNotInterlaced(const std::string& png) {
    // Makes byte 28 readable before it is indexed. A failure here returns from this helper only;
    // the calling test goes on.
    ASSERT_GT(png.size(), 29u);
    // The chunk type follows the 8-byte signature and the 4-byte chunk length, hence offset 12.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(png[28], PNG_INTERLACE_NONE);
}

struct FormatCase {
    const char* mode;
    const char* output;
    bool opaque;  // the picture given to the tool
};

// Lossless formats must give back every pixel exactly, the two JPEG 2000 ones included; only plain
// JPEG gets a tolerance. The JPEG and JPEG 2000 cases start from an opaque picture, because the
// tool refuses transparent pixels for them.
TEST(ImgpackToolTest, EachFormatReadsBackThroughTheGameLoaders) {
    const FormatCase cases[] = {
        {"png", "out/a.png", false}, {"tga", "out/a.tga", false}, {"jp2", "out/a.jp2", true},
        {"j2k", "out/a.j2k", true},  {"jpeg", "out/a.jpg", true},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.mode);
        TempFolder temp;
        const Image source = TestPicture(70, 45, c.opaque);
        const std::string input = WritePicture(temp, "in.png", source);
        const ToolRun run = RunImgpack(temp, {c.mode, input, temp.file(c.output)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // No backup copy may be left beside the output.
        EXPECT_FALSE(temp.exists(std::string(c.output) + ".bak"));
        const Lumo::ImagePtr loaded = Lumo::LoadImageByName(temp.file(c.output), false);
        ASSERT_TRUE(loaded);
        // Sizes are asserted before the pixels, since CompareColour reads both pictures with one
        // set of dimensions.
        ASSERT_EQ(loaded->GetWidth(), 70);
        ASSERT_EQ(loaded->GetHeight(), 45);
        if (std::string(c.mode) == "jpeg") {
            // Quality 85: within 10 per channel away from the colour edges, 4 on average.
            const ChannelError error = CompareColour(source, *loaded);
            EXPECT_LE(error.largestAwayFromEdges, 10) << "mean " << error.mean;
            EXPECT_LE(error.mean, 4.0);
            const std::string bytes = temp.read(c.output);
            // FF C0 opens a baseline frame and FF C2 a progressive one, so the two searches
            // together tell the kinds apart.
            EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos) << "no baseline frame marker";
            EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos) << "progressive";
        } else {
            EXPECT_EQ(Pixels(*loaded), Pixels(source));
        }
        if (std::string(c.mode) == "png") ExpectEightBitRgbaNotInterlaced(temp.read(c.output));
    }
}

TEST(ImgpackToolTest, AJpegWithAlphaGetsItsCompanionAndLoadsWithIt) {
    TempFolder temp;
    const Image source = TestPicture(40, 30, false);
    const std::string input = WritePicture(temp, "in.png", source);
    const ToolRun run = RunImgpack(temp, {"jpeg-alpha", input, temp.file("out/mayor.jpg")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The companion is named after the JPEG with an underscore in front and lies in the same
    // folder: mayor.jpg gets _mayor.png.
    ASSERT_TRUE(temp.exists("out/_mayor.png"));
    ExpectEightBitRgbaNotInterlaced(temp.read("out/_mayor.png"));
    // Asked for without its extension, as the resources name pictures, the JPEG takes the
    // companion's alpha exactly.
    const Lumo::ImagePtr loaded = Lumo::LoadImageByName(temp.file("out/mayor"), true);
    ASSERT_TRUE(loaded);
    for (std::size_t i = 0; i < Pixels(source).size(); ++i)
        ASSERT_EQ(loaded->GetBits()[i] >> 24, source.GetBits()[i] >> 24) << "pixel " << i;
    // The colour still went through JPEG, so it is held to the same limit of 10 as the opaque
    // JPEG, while the alpha above must match exactly.
    EXPECT_LE(CompareColour(source, *loaded).largestAwayFromEdges, 10);
}

TEST(ImgpackToolTest, ASixteenBitGreyPngIsNormalisedToEightBitRgba) {
    TempFolder temp;
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // Samples alternate grey and alpha. The largest grey is 11 * 5000 = 55000 and the
            // smallest alpha 65535 - 7 * 8000 = 9535, so neither leaves the 16-bit range and no
            // pixel is fully transparent.
            samples.push_back(static_cast<std::uint16_t>(x * 5000));      // grey
            samples.push_back(static_cast<std::uint16_t>(65535 - y * 8000));  // alpha
        }
    png_image description{};
    description.version = PNG_IMAGE_VERSION;
    description.width = 12;
    description.height = 8;
    description.format = PNG_FORMAT_LINEAR_Y_ALPHA;
    const std::string input = temp.file("grey16.png");
    // The first 0 keeps the samples at 16 bits instead of converting them to 8; the second, the
    // row stride, means rows without padding.
    ASSERT_TRUE(png_image_write_to_file(&description, input.c_str(), 0, samples.data(), 0, nullptr));
    // Makes sure that the input really has 16 bits a sample; with an 8-bit file the test would
    // show nothing about the conversion.
    ASSERT_EQ(temp.read("grey16.png")[24], 16);

    const ToolRun run = RunImgpack(temp, {"png", input, temp.file("out.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectEightBitRgbaNotInterlaced(temp.read("out.png"));
    // The game's loader reads both files, so the tool's reduction to 8 bits must match what the
    // game would have made of the original.
    const Lumo::ImagePtr before = Lumo::LoadPngImage(input);
    const Lumo::ImagePtr after = Lumo::LoadPngImage(temp.file("out.png"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(Pixels(*after), Pixels(*before));
}

TEST(ImgpackToolTest, ATgaStoresItsBottomRowFirst) {
    TempFolder temp;
    Image source(3, 2);
    // Six different pixels, so that a swapped row, column or channel shows. One has alpha 0 with a
    // colour beneath it, which must also survive.
    const std::uint32_t top[] = {0xFF102030, 0x80405060, 0x00708090};
    const std::uint32_t bottom[] = {0xFFA0B0C0, 0x40D0E0F0, 0x11223344};
    std::copy(top, top + 3, source.GetBits());
    std::copy(bottom, bottom + 3, source.GetBits() + 3);
    const ToolRun run = RunImgpack(temp, {"tga", WritePicture(temp, "in.png", source), temp.file("talk.tga")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string tga = temp.read("talk.tga");
    // An 18-byte header and 6 pixels of 4 bytes give 42 bytes, leaving no room for an
    // identification field or a footer.
    ASSERT_EQ(tga.size(), 18u + 6 * 4);
    EXPECT_EQ(tga[2], 2);        // uncompressed true colour
    EXPECT_EQ(tga[16], 32);      // bits per pixel
    EXPECT_EQ(tga[17], 8);       // 8 alpha bits, origin bottom left
    EXPECT_EQ(tga.substr(18, 4), std::string("\xC0\xB0\xA0\xFF", 4));  // the bottom row's first pixel, B G R A
    // Offset 30 is the header plus one row: 18 + 3 * 4.
    EXPECT_EQ(tga.substr(30, 4), std::string("\x30\x20\x10\xFF", 4));  // then the top row
    const Lumo::ImagePtr loaded = Lumo::LoadTgaImage(temp.file("talk.tga"));
    ASSERT_TRUE(loaded);
    // The loader turns the rows back, so the picture again begins with its top row.
    EXPECT_EQ(Pixels(*loaded), Pixels(source));
}

TEST(ImgpackToolTest, AtlasLinksShowEachPictureInsideTheTexture) {
    TempFolder temp;
    const Image pictures[] = {TestPicture(48, 48, false), TestPicture(20, 30, true), TestPicture(64, 16, false),
                              TestPicture(48, 48, true)};
    const char* names[] = {"sun.png", "drop.png", "heart_bar.png", "waterpot.png"};
    std::vector<std::string> arguments = {"atlas", temp.file("hud/atlas.png")};
    // The inputs follow the output path. Each picture's file name without its extension becomes
    // the name of its link file in the atlas folder.
    for (int i = 0; i < 4; ++i) arguments.push_back(WritePicture(temp, std::string("in/") + names[i], pictures[i]));
    const ToolRun run = RunImgpack(temp, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Lumo::ImagePtr atlas = Lumo::LoadPngImage(temp.file("hud/atlas.png"));
    ASSERT_TRUE(atlas);
    ExpectEightBitRgbaNotInterlaced(temp.read("hud/atlas.png"));
    std::vector<Lumo::ImageLinkInfo> links;
    for (int i = 0; i < 4; ++i) {
        // Drops the four characters of ".png", so "heart_bar.png" gives "heart_bar".
        const std::string stem = std::string(names[i]).substr(0, std::string(names[i]).size() - 4);
        const std::string text = temp.read("hud/" + stem + ".ilnk");
        // The first line feed must sit right after a carriage return. With no line end at all the
        // test also fails, as npos + 1 wraps to 0.
        EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end in CR LF";
        const Lumo::ImageLinkInfo link = Lumo::ImageLinkTable::ParseImageLink(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(link.texture, "atlas.png");
        ASSERT_EQ(link.width, pictures[i].GetWidth());
        ASSERT_EQ(link.height, pictures[i].GetHeight());
        // These bounds are fatal because the pixel loop below indexes the atlas with them.
        ASSERT_GE(link.x, 0);
        ASSERT_GE(link.y, 0);
        ASSERT_LE(link.x + link.width, atlas->GetWidth());
        ASSERT_LE(link.y + link.height, atlas->GetHeight());
        for (int y = 0; y < link.height; ++y)
            for (int x = 0; x < link.width; ++x)
                ASSERT_EQ(atlas->GetBits()[(link.y + y) * atlas->GetWidth() + link.x + x],
                          pictures[i].GetBits()[y * link.width + x])
                    << x << "," << y;
        // Two rectangles are apart if one ends at or before the start of the other along x or y.
        // Touching is allowed: a link 48 wide at x = 0 and another at x = 48 pass.
        for (const Lumo::ImageLinkInfo& other : links)
            EXPECT_TRUE(link.x >= other.x + other.width || other.x >= link.x + link.width ||
                        link.y >= other.y + other.height || other.y >= link.y + link.height)
                << "overlaps another link";
        // Added only after the check, so a link is not compared with itself and each pair is
        // tested once.
        links.push_back(link);
    }
}

// One command line the tool must turn down, with a part of the message it must print.
struct Refusal {
    std::vector<std::string> arguments;  // "@" stands for the temporary folder
    const char* message;
};

// The limits follow from the small inputs: 8 rows do not split into 3 frames, and grow=5 makes
// frame 1 2 * 5 = 10 pixels wide in a picture of 8. Every case directs its output under "@/out",
// so a single check for that folder covers them all.
TEST(ImgpackToolTest, WhatTheGameCouldNotShowAsMadeIsRefusedAndNothingWritten) {
    const Refusal cases[] = {
        {{"jpeg", "@/clear.png", "@/out/a.jpg"}, "clear.png: has transparent pixels, which a JPEG file loses"},
        {{"jp2", "@/clear.png", "@/out/a.jp2"}, "clear.png: has transparent pixels, which a JPEG 2000 file loses"},
        {{"png", "@/solid.png", "@/out/a.jpg"}, "a.jpg: the file name must end in \".png\""},
        {{"j2k", "@/solid.png", "@/out/a.jp2"}, "a.jp2: the file name must end in \".j2k\""},
        {{"tga", "@/missing.png", "@/out/a.tga"}, "missing.png: not a picture the game's loaders read"},
        {{"bmp", "@/solid.png", "@/out/a.bmp"}, "unknown format \"bmp\""},
        {{"gif", "@/solid.png", "@/out/a.png"}, "a.png: the file name must end in \".gif\""},
        {{"frames", "@/solid.png", "3", "full", "@/out/solid_anim.dat"}, "3 frames do not divide the picture's 8 rows"},
        {{"frames", "@/solid.png", "2", "grow=5", "@/out/solid_anim.dat"}, "frame 1 (0,4 to 10,8) leaves the 8 x 8 picture"},
        {{"frames", "@/solid.png", "2", "half", "@/out/solid_anim.dat"}, "unknown crop \"half\" (full, grow=<pixels>, trim)"},
        {{"frames", "@/empty.png", "2", "trim", "@/out/empty_anim.dat"}, "frame 0 is empty: nothing to trim to"},
        {{"frames", "@/solid.png", "2", "full", "@/out/other_anim.dat"},
         "the frame table of solid.png is named solid_anim.dat, beside it"},
        {{"atlas", "@/out/atlas.png", "@/solid.png", "@/other/solid.png"}, "the name \"solid\" is taken by"},
        {{"atlas", "@/out/atlas.png", "@/huge.png", "@/huge2.png"},
         "atlas.png: the pictures do not fit on a 1024 x 1024 texture"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message);
        // A new folder for each case, so that output from one refusal cannot hide in or spoil the
        // next.
        TempFolder temp;
        WritePicture(temp, "clear.png", TestPicture(8, 8, false));
        WritePicture(temp, "solid.png", TestPicture(8, 8, true));
        WritePicture(temp, "other/solid.png", TestPicture(8, 8, true));
        WritePicture(temp, "empty.png", Image(8, 8));
        // The big pictures are written only for the case that uses them. Two of 1000 x 600 need a
        // width of 2000 side by side or a height of 1200 stacked, both beyond 1024.
        if (c.arguments.size() > 3 && c.arguments[2] == "@/huge.png") {
            WritePicture(temp, "huge.png", TestPicture(1000, 600, true));
            WritePicture(temp, "huge2.png", TestPicture(1000, 600, true));
        }
        std::vector<std::string> arguments;
        // "@/out/a.jpg" becomes the temporary path followed by "/out/a.jpg"; arguments such as "3"
        // or "trim" pass unchanged.
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument[0] == '@' ? temp.path() + argument.substr(1) : argument);
        const ToolRun run = RunImgpack(temp, arguments);
        EXPECT_EQ(run.exitCode, 1);
        // A search within the output, because the expected text leaves out what the tool prints
        // around it, such as the folder of a path.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Not even the output folder may appear, so a refusal has to come before the folder is
        // made.
        EXPECT_FALSE(temp.exists("out"));
    }
}

TEST(ImgpackToolTest, TheSamePictureGivesTheSameBytes) {
    TempFolder temp;
    const std::string input = WritePicture(temp, "in.png", TestPicture(33, 17, true));
    for (const char* mode : {"png", "jpeg", "tga", "jp2", "j2k", "gif", "gif-interlaced"}) {
        const std::string name = mode;
        // The tool insists on the extension that belongs to the mode. The first three letters give
        // it, "gif-interlaced" becoming "gif", except for "jpeg", whose files end in ".jpg".
        const std::string extension = "." + (name == "jpeg" ? std::string("jpg") : name.substr(0, 3));
        for (const char* out : {"first", "second"})
            ASSERT_EQ(RunImgpack(temp, {mode, input, temp.file(std::string(out) + "/a" + extension)}).exitCode, 0);
        // Two runs into different folders: a time or an output path stored in the file would show
        // as a difference here.
        EXPECT_EQ(temp.read("first/a" + extension), temp.read("second/a" + extension)) << mode;
    }
}

// A picture of few colours with a transparent corner, like the particle sprites.
Image SpritePicture(int width, int height) {
    Image image(width, height);
    // The last colour has alpha 128, the lowest value that must come back opaque.
    const std::uint32_t colours[] = {0xFFFFFDF5, 0xFFF6C945, 0xFF4A3728, 0x80D9534F};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.GetBits()[y * width + x] = x + y < 4 ? 0x00000000u : colours[(x / 3 + y) % 4];
    return image;
}

// The flags of a GIF file: whether its graphic control extension names a transparent colour,
// and whether its image descriptor says interlaced.
struct GifFlags {
    bool transparent = false;
    bool interlaced = false;
};

// Walks the blocks by their fixed sizes and expects the image descriptor straight after the
// optional graphic control extension. Reading with at() makes a file that is too short throw
// instead of reading past its end.
GifFlags ReadGifFlags(const std::string& gif) {
    GifFlags flags;
    // The header and screen descriptor, then the global colour table of 2^(n + 1) entries.
    const auto packed = static_cast<unsigned char>(gif.at(10));
    // The 13 bytes are the 6-byte header and the 7-byte screen descriptor. Each table entry takes
    // 3 bytes: n = 7 means 256 entries, 768 bytes, so the next block starts at 781. A clear top
    // bit means there is no global table.
    std::size_t at = 13 + ((packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u);
    if (gif.at(at) == '\x21' && gif.at(at + 1) == '\xF9') {
        // The flags follow the introducer, the label and the block size, and their lowest bit
        // marks a transparent colour. The whole extension is 8 bytes with its terminator.
        flags.transparent = (gif.at(at + 3) & 1) != 0;
        at += 8;
    }
    EXPECT_EQ(gif.at(at), ',') << "an image descriptor";
    // The separator and four 2-byte values for position and size come before the flags, hence
    // offset 9.
    flags.interlaced = (gif.at(at + 9) & 0x40) != 0;
    return flags;
}

TEST(ImgpackToolTest, GifSpritesReadBackThroughTheGamesDecoder) {
    const struct {
        const char* mode;
        bool interlaced;
    } cases[] = {{"gif", false}, {"gif-interlaced", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempFolder temp;
        // 19 rows: the interlaced passes end unevenly.
        const Image source = SpritePicture(13, 19);
        const ToolRun run = RunImgpack(temp, {c.mode, WritePicture(temp, "in.png", source), temp.file("out/star.gif")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = temp.read("out/star.gif");
        EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
        const GifFlags flags = ReadGifFlags(bytes);
        // The sprite's empty corner makes a transparent colour necessary in both modes.
        EXPECT_TRUE(flags.transparent);
        EXPECT_EQ(flags.interlaced, c.interlaced);
        const Lumo::ImagePtr loaded = Lumo::LoadImageByName(temp.file("out/star.gif"), false);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->GetWidth(), 13);
        ASSERT_EQ(loaded->GetHeight(), 19);
        for (int i = 0; i < 13 * 19; ++i) {
            // For example 0x80D9534F must come back as 0xFFD9534F, while for a corner pixel only
            // the alpha of 0 is checked.
            const std::uint32_t want = source.GetBits()[i];
            const std::uint32_t got = loaded->GetBits()[i];
            // Transparent stays transparent; alpha 128 and above becomes opaque, colour kept.
            if ((want >> 24) < 128)
                ASSERT_EQ(got >> 24, 0u) << "pixel " << i;
            else
                ASSERT_EQ(got, want | 0xFF000000u) << "pixel " << i;
        }
    }
}

TEST(ImgpackToolTest, AnOpaqueGifHasNoTransparentColour) {
    TempFolder temp;
    // 960 colours: more than a table holds.
    Image source(40, 24);
    // Red rises by 6 a column to 234 and green by 4 a row to 92, so no channel spills into the
    // next and all pixels differ.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) source.GetBits()[y * 40 + x] = 0xFF000040u | (x * 6u << 16) | (y * 4u << 8);
    ASSERT_EQ(RunImgpack(temp, {"gif", WritePicture(temp, "in.png", source), temp.file("a.gif")}).exitCode, 0);
    // Without transparent pixels the file must not set a colour aside for transparency, or some
    // opaque pixel could vanish.
    EXPECT_FALSE(ReadGifFlags(temp.read("a.gif")).transparent);
    const Lumo::ImagePtr loaded = Lumo::LoadGifImage(temp.file("a.gif"));
    ASSERT_TRUE(loaded);
    // Reduced to the table's colours: near the picture's, and opaque.
    for (int i = 0; i < 40 * 24; ++i) {
        ASSERT_EQ(loaded->GetBits()[i] >> 24, 0xFFu);
        for (int shift : {0, 8, 16})
            ASSERT_LE(std::abs(static_cast<int>((loaded->GetBits()[i] >> shift) & 0xFF) -
                               static_cast<int>((source.GetBits()[i] >> shift) & 0xFF)),
                      12)
                << "pixel " << i;
    }
}

TEST(ImgpackToolTest, TheLzwCoderRestartsItsTableWhenFull) {
    // Noise fills the 4096-entry table several times; the decoder must follow every restart.
    TempFolder temp;
    Image source(128, 128);
    // A fixed start value gives the same noise on every run; the unsigned multiplication simply
    // wraps around.
    std::uint32_t state = 12345;
    for (int i = 0; i < 128 * 128; ++i) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t level = (state >> 16) & 0x3;
        // Four red levels, at most 3 * 0x50 = 0xF0, times two greens make no more than 8 colours.
        // They all fit a GIF table, so the picture comes back exactly and any pixel that differs
        // points at the coding.
        source.GetBits()[i] = 0xFF000000u | (level * 0x50u << 16) | (((state >> 20) & 1) * 0xC0u << 8) | 0x20u;
    }
    ASSERT_EQ(RunImgpack(temp, {"gif", WritePicture(temp, "in.png", source), temp.file("noise.gif")}).exitCode, 0);
    const Lumo::ImagePtr loaded = Lumo::LoadGifImage(temp.file("noise.gif"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Pixels(*loaded), Pixels(source));
}

// One crop mode with the table it must produce. Right and bottom edges lie just outside the frame,
// and an offset is the place of the frame's corner within its cell.
struct FrameCase {
    const char* crop;
    int frames;
    // Expected frame rectangles (left, top, right, bottom) and offsets.
    std::vector<std::vector<int>> rects;
    std::vector<std::vector<int>> offsets;
};

TEST(ImgpackToolTest, FrameTablesReadBackThroughTheGamesReader) {
    // A column of three 10 x 6 cells; cell i has a drawn block at (i, 1) of 3 x 2.
    Image picture(10, 18);
    // Cell i starts at row i * 6, so the block of cell 2 covers columns 2 to 4 and rows 13 and 14.
    for (int i = 0; i < 3; ++i)
        for (int y = 1; y < 3; ++y)
            for (int x = i; x < i + 3; ++x) picture.GetBits()[(i * 6 + y) * 10 + x] = 0xFF4A3728u;
    // "full" keeps whole cells. "grow=3" widens by 3 a frame, giving 3, 6 and 9 columns. "trim"
    // shrinks to the drawn block and records where it sat: the last frame starts at row 13, one
    // below its cell's top at 12, hence the offset (2, 1).
    const FrameCase cases[] = {
        {"full", 3, {{0, 0, 10, 6}, {0, 6, 10, 12}, {0, 12, 10, 18}}, {{0, 0}, {0, 0}, {0, 0}}},
        {"grow=3", 3, {{0, 0, 3, 6}, {0, 6, 6, 12}, {0, 12, 9, 18}}, {{0, 0}, {0, 0}, {0, 0}}},
        {"trim", 3, {{0, 1, 3, 3}, {1, 7, 4, 9}, {2, 13, 5, 15}}, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.crop);
        TempFolder temp;
        const std::string input = WritePicture(temp, "bar.png", picture);
        const ToolRun run = RunImgpack(temp, {"frames", input, std::to_string(c.frames), c.crop, temp.file("bar_anim.dat")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        tovek::tandry::AnimationOptimizedData table;
        ASSERT_TRUE(table.load(temp.file("bar_anim.dat")));
        // Fatal, so that the loop below asks only for frames the table has.
        ASSERT_EQ(table.frame_count(), c.frames);
        // The frame size stays that of the whole cell, 10 x 6, even when the crop makes the stored
        // rectangles smaller.
        EXPECT_EQ(table.frame_size().width, 10);
        EXPECT_EQ(table.frame_size().height, 6);
        for (int i = 0; i < c.frames; ++i) {
            const tovek::tandry::AnimationFrame& frame = table.frame(static_cast<unsigned>(i));
            EXPECT_EQ((std::vector<int>{frame.source.left(), frame.source.top(), frame.source.right(), frame.source.bottom()}),
                      c.rects[static_cast<std::size_t>(i)])
                << "frame " << i;
            EXPECT_EQ((std::vector<int>{frame.offset.x, frame.offset.y}), c.offsets[static_cast<std::size_t>(i)]) << "frame " << i;
        }
        // The same picture gives the same bytes.
        ASSERT_EQ(RunImgpack(temp, {"frames", input, std::to_string(c.frames), c.crop, temp.file("again/bar_anim.dat")}).exitCode, 0);
        // The second table keeps the name bar_anim.dat in another folder, because the tool refuses
        // a name that does not match the picture's.
        EXPECT_EQ(temp.read("again/bar_anim.dat"), temp.read("bar_anim.dat"));
    }
}

}  // namespace
