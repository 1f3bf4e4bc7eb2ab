/*
 * Runs the link table end to end: small .ilnk text files and a generated atlas go into a temporary
 * folder, a picture name is resolved, and the returned image, its rectangle and the texture's use
 * count are checked. The table is one shared instance that outlives a test, so links it has read
 * and textures it still counts carry over. A linked image gives its texture back through the
 * installed image host, which passes the atlas on to the table; a host must therefore be installed
 * before resolving and stay until the images are gone. The parser is also tested alone, on plain
 * strings.
 */
#include "framework/media/ImageLinkTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/display/ImageHost.h"
#include "framework/media/PakInterface.h"
#include "platform/files.h"
#include "tests/framework/media/image_fixtures.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using Lumo::ImageLinkInfo;
using Lumo::ImageLinkTable;
using Lumo::MemoryImage;

// Hands the release of a linked image's texture to the link table, as the application does.
class LinkReleasingHost : public media_test::QuietImageHost {
public:
    void AddMemoryImage(MemoryImage*) override { ++images; }
    void RemoveMemoryImage(MemoryImage*) override { --images; }
    // The quiet base host ignores this call; without the forwarding the use counts checked below
    // would not fall.
    void ReleaseImageLink(MemoryImage* atlas) override { ImageLinkTable::Instance().ReleaseLinkedTexture(atlas); }

    // Linked images and the textures behind them both count here.
    int images = 0;
};

// A 64 x 48 opaque atlas whose pixel (x, y) is 0xFF00yyxx.
std::string Atlas() {
    media_test::TgaSpec spec;
    spec.width = 64;
    spec.height = 48;
    // Pushed row by row. Pixel (10, 20) is 20 << 8 | 10 = 0x140A under full alpha, so a pixel's
    // value tells where it came from.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) spec.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(y << 8 | x));
    return media_test::TgaFile(spec);
}

// Installs a counting host around each test. Images held in a test's locals die when its body
// ends, before TearDown takes away the host they report to.
class ImageLinkTest : public testing::Test {
protected:
    void SetUp() override { Lumo::SetImageHost(&host_); }
    void TearDown() override { Lumo::SetImageHost(nullptr); }

    // Takes the picture's name, such as btn.png. The tests write no such picture, just the .ilnk
    // file with the same stem.
    std::unique_ptr<Lumo::DDImage> Resolve(const std::string& relative) {
        return ImageLinkTable::Instance().ResolveImageLink(temp_.file(relative), true);
    }
    int Uses(const std::string& relativeTexture) {
        return ImageLinkTable::Instance().GetTextureUseCount(temp_.file(relativeTexture));
    }

    LinkReleasingHost host_;
    test_support::TempFolder temp_;
};

TEST_F(ImageLinkTest, LinkedImageShowsItsRectangleOfTheTexture) {
    temp_.write("images/atlas.tga", Atlas());
    temp_.write("images/btn.ilnk", "texture=atlas.tga\r\nrect=10,20,32,16\r\n");
    std::unique_ptr<Lumo::DDImage> button = Resolve("images/btn.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetWidth(), 32);
    EXPECT_EQ(button->GetHeight(), 16);
    ASSERT_NE(button->GetAtlasImage(), nullptr);
    // The rectangle is x, y, width, height, not two corners.
    EXPECT_EQ(button->GetAtlasRect(), Lumo::Rect(10, 20, 32, 16));
    EXPECT_EQ(button->GetAtlasImage()->GetFilePath(), temp_.file("images/atlas.tga"));

    // The texture holds the file's pixels; drawing the linked image draws its rectangle.
    MemoryImage* atlas = button->GetAtlasImage();
    EXPECT_EQ(atlas->GetPixel(10, 20).ToInt(), 0xFF00140Au);
    // 63 is 0x3F and 47 is 0x2F. This last pixel lies outside the link's rectangle, so the texture
    // must hold the whole file.
    EXPECT_EQ(atlas->GetPixel(63, 47).ToInt(), 0xFF002F3Fu);
    MemoryImage viaLink, direct;
    viaLink.CreateEmpty(32, 16);
    direct.CreateEmpty(32, 16);
    const Lumo::Color white(255, 255, 255, 255);
    // The source rectangle is relative to the linked image here, but to the atlas in the direct
    // draw below, where it is moved by (10, 20).
    viaLink.BlitImage(button.get(), 0, 0, Lumo::Rect(0, 0, 32, 16), white, Lumo::kDrawModeNormal);
    direct.BlitImage(atlas, 0, 0, Lumo::Rect(10, 20, 32, 16), white, Lumo::kDrawModeNormal);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(viaLink.GetPixel(x, y).ToInt(), direct.GetPixel(x, y).ToInt()) << x << "," << y;
    // Two blank canvases would pass the comparison above as well. These corners come from atlas
    // pixels (10, 20) and (41, 35), which differ.
    EXPECT_NE(viaLink.GetPixel(0, 0).ToInt(), viaLink.GetPixel(31, 15).ToInt());
}

TEST_F(ImageLinkTest, TextureIsSharedCountedAndFreedWithTheLastImage) {
    temp_.write("ui/atlas.tga", Atlas());
    temp_.write("ui/a.ilnk", "texture=atlas.tga\r\nrect=0,0,8,8");
    temp_.write("ui/b.ilnk", "rect=8,0,8,8\r\ntexture=atlas.tga");
    std::unique_ptr<Lumo::DDImage> a = Resolve("ui/a.png");
    std::unique_ptr<Lumo::DDImage> b = Resolve("ui/b.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetAtlasImage(), b->GetAtlasImage()) << "one texture for both";
    EXPECT_EQ(Uses("ui/atlas.tga"), 2);
    // Two linked images and their one texture are alive now, so the resets below take away 1 and
    // then 2.
    const int imagesWithTexture = host_.images;
    a.reset();
    EXPECT_EQ(Uses("ui/atlas.tga"), 1);
    EXPECT_EQ(host_.images, imagesWithTexture - 1);
    b.reset();
    EXPECT_EQ(Uses("ui/atlas.tga"), 0);
    EXPECT_EQ(host_.images, imagesWithTexture - 3) << "the texture went with the last linked image";
    std::unique_ptr<Lumo::DDImage> again = Resolve("ui/a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Uses("ui/atlas.tga"), 1) << "loaded again";
}

// The same counting as the application's host, safe to use from several threads.
class ThreadSafeLinkHost : public media_test::QuietImageHost {
public:
    void AddMemoryImage(MemoryImage*) override { ++images; }
    void RemoveMemoryImage(MemoryImage*) override { --images; }
    void ReleaseImageLink(MemoryImage* atlas) override { ImageLinkTable::Instance().ReleaseLinkedTexture(atlas); }

    // Atomic because six threads create and destroy images at the same time.
    std::atomic<int> images{0};
};

// Two links share one atlas while six threads resolve and release them 40 times each, so the
// texture may be loaded and freed while another thread asks for it.
TEST(ImageLinkThreadsTest, ThreadsResolvingAndReleasingShareOneTextureAndLeaveNoneBehind) {
    ThreadSafeLinkHost host;
    Lumo::SetImageHost(&host);
    test_support::TempFolder temp;
    temp.write("mt/atlas.tga", Atlas());
    temp.write("mt/a.ilnk", "texture=atlas.tga\r\nrect=0,0,8,8");
    temp.write("mt/b.ilnk", "texture=atlas.tga\r\nrect=8,8,4,4");
    const std::string texture = temp.file("mt/atlas.tga");

    // Workers count mismatches and the main thread checks the total after the joins, so no
    // assertion runs on a worker.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is copied because the loop changes it while the thread runs. The other locals are
        // taken by reference, which holds because the threads are joined before those locals end.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                std::unique_ptr<Lumo::DDImage> a = ImageLinkTable::Instance().ResolveImageLink(temp.file("mt/a.png"), true);
                std::unique_ptr<Lumo::DDImage> b = ImageLinkTable::Instance().ResolveImageLink(temp.file("mt/b.png"), true);
                // The null checks come first, since the later operands dereference both images.
                // Pixel (9, 10) is 10 << 8 | 9 = 0x0A09.
                if (!a || !b || a->GetAtlasImage() != b->GetAtlasImage() || a->GetAtlasRect() != Lumo::Rect(0, 0, 8, 8) ||
                    b->GetAtlasRect() != Lumo::Rect(8, 8, 4, 4) || a->GetAtlasImage()->GetPixel(9, 10).ToInt() != 0xFF000A09u)
                    ++failures;
                // Locals die in reverse order, so b would go first; when i + t is even, a goes
                // first instead.
                if ((i + t) % 2 == 0) a.reset();  // release in both orders
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ImageLinkTable::Instance().GetTextureUseCount(texture), 0) << "every use was given back";
    EXPECT_EQ(host.images.load(), 0) << "every linked image and every texture is gone";
    // The checks above are EXPECT, which do not return, so this line is reached even after a
    // failure and the local host does not stay installed.
    Lumo::SetImageHost(nullptr);
}

TEST_F(ImageLinkTest, LinkFilesAreReadOnce) {
    temp_.write("once/atlas.tga", Atlas());
    temp_.write("once/pic.ilnk", "texture=atlas.tga\r\nrect=1,2,3,4\r\n");
    // This image is a temporary and dies at once, so the second resolve cannot be answered from an
    // image still alive.
    ASSERT_NE(Resolve("once/pic.png"), nullptr);
    temp_.write("once/pic.ilnk", "texture=atlas.tga\r\nrect=5,6,7,8\r\n");
    platform::forget_resolved_paths();
    std::unique_ptr<Lumo::DDImage> second = Resolve("once/pic.png");
    ASSERT_NE(second, nullptr);
    // The first rectangle stands, not 5,6,7,8: editing a link file has no effect on a name that
    // was already resolved.
    EXPECT_EQ(second->GetAtlasRect(), Lumo::Rect(1, 2, 3, 4));
}

TEST_F(ImageLinkTest, UnusableLinksGiveNothing) {
    temp_.write("bad/atlas.tga", Atlas());
    // On the 64 x 48 atlas, outside_right ends at 60 + 8 = 68 and outside_bottom at 47 + 2 = 49.
    // Both start inside, so testing the position alone would let them through.
    struct Case {
        const char* name;
        const char* link;
    } cases[] = {
        {"outside_right", "texture=atlas.tga\r\nrect=60,0,8,8"},
        {"outside_bottom", "texture=atlas.tga\r\nrect=0,47,1,2"},
        {"negative_position", "texture=atlas.tga\r\nrect=-1,0,4,4"},
        {"negative_size", "texture=atlas.tga\r\nrect=0,0,-4,4"},
        {"missing_texture", "texture=nothing.tga\r\nrect=0,0,4,4"},
        {"no_texture_line", "rect=0,0,4,4"},
    };
    for (const Case& c : cases) {
        // Each case needs a link name of its own, because a link file is read once and then
        // remembered.
        temp_.write(std::string("bad/") + c.name + ".ilnk", c.link);
        EXPECT_EQ(Resolve(std::string("bad/") + c.name + ".png"), nullptr) << c.name;
    }
    EXPECT_EQ(Uses("bad/atlas.tga"), 0) << "a refused rectangle keeps no texture";
    EXPECT_EQ(Resolve("bad/no_link.png"), nullptr);

    // The whole texture is the largest rectangle that fits.
    temp_.write("bad/whole.ilnk", "texture=atlas.tga\r\nrect=0,0,64,48");
    // 0 + 64 and 0 + 48 just reach the edges, so the bound is inclusive.
    EXPECT_NE(Resolve("bad/whole.png"), nullptr);
}

TEST_F(ImageLinkTest, NameWithoutFolderNamesATextureBesideIt) {
    temp_.write("atlas.tga", Atlas());
    temp_.write("solo.ilnk", "texture=atlas.tga\nrect=2,2,2,2");
    // The working folder belongs to the whole process. Results are gathered in locals and the
    // folder is put back before the assertions that may return early.
    const std::string previous = platform::current_directory();
    ASSERT_TRUE(platform::set_current_directory(temp_.path()));
    platform::forget_resolved_paths();
    std::unique_ptr<Lumo::DDImage> solo = ImageLinkTable::Instance().ResolveImageLink("solo.png", false);
    const bool resolved = solo != nullptr;
    const std::string texture = resolved ? solo->GetAtlasImage()->GetFilePath() : "";
    const int uses = ImageLinkTable::Instance().GetTextureUseCount("atlas.tga");
    solo.reset();
    platform::set_current_directory(previous);
    platform::forget_resolved_paths();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(texture, "atlas.tga") << "not a path from the root";
    EXPECT_EQ(uses, 1);
}

TEST_F(ImageLinkTest, LinkNameCutsAtTheLastDotOfThePath) {
    temp_.write("set.v2/atlas.tga", Atlas());
    temp_.write("set.ilnk", "texture=atlas.tga\r\nrect=0,0,1,1");
    // The last dot of the whole path is the one in set.v2, so cutting there leaves "set" and the
    // link is set.ilnk, one folder above the picture.
    std::unique_ptr<Lumo::DDImage> image = Resolve("set.v2/pic");
    ASSERT_NE(image, nullptr) << "set.v2/pic looks for set.ilnk";
    EXPECT_EQ(image->GetAtlasImage()->GetFilePath(), temp_.file("set.v2") + "/atlas.tga")
        << "the texture is still looked for in the image's folder";
}

TEST_F(ImageLinkTest, LinkAndTextureInsideAnArchive) {
    temp_.write("main.pak",
                media_test::BuiltArchive({{"gfx\\icon.ilnk", "texture=sheet.tga\r\nrect=4,4,4,4\r\n"}, {"gfx\\sheet.tga", Atlas()}}));
    // The reader is not handed to the link table; as the first one alive it registers itself for
    // the process.
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive(temp_.file("main.pak")));
    // The made-up folder is cancelled by "/../", leaving gfx/icon.png. It makes the name's text
    // vary with the fixture's address, since the table remembers links between tests.
    const std::string name = "packed" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "/../gfx/icon.png";
    std::unique_ptr<Lumo::DDImage> icon = ImageLinkTable::Instance().ResolveImageLink(name, true);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetAtlasRect(), Lumo::Rect(4, 4, 4, 4));
    EXPECT_EQ(icon->GetAtlasImage()->GetPixel(5, 6).ToInt(), 0xFF000605u);
}

TEST(ImageLinkParseTest, Lines) {
    // The blanks_only values show how separators work: blanks are skipped and then one character
    // is taken as the separator. Without commas that eats the first digit of each later number, so
    // 20 gives 0, 32 gives 2 and 16 gives 6.
    struct Case {
        const char* name;
        std::string text;
        // Fields the text does not set stay 0 or empty; a rect line with three or five numbers
        // sets none of the four.
        ImageLinkInfo expected;
    } cases[] = {
        {"crlf", "texture=atlas.png\r\nrect=10,20,32,16\r\n", {10, 20, 32, 16, "atlas.png"}},
        {"commas_and_blanks", "rect=10, 20, 32, 16", {10, 20, 32, 16, ""}},
        {"blanks_only", "rect=10 20 32 16", {10, 0, 2, 6, ""}},
        {"three_numbers", "rect=1,2,3", {0, 0, 0, 0, ""}},
        {"five_numbers", "rect=1,2,3,4,5", {0, 0, 0, 0, ""}},
        {"bare_line_feeds", "texture=a.png\nrect=1,2,3,4\n", {1, 2, 3, 4, "a.png"}},
        {"later_line_wins", "texture=a.png\r\ntexture=b.png\r\nrect=1,1,1,1\r\nrect=2,2,2,2", {2, 2, 2, 2, "b.png"}},
        {"keywords_must_start_the_line", " rect=1,2,3,4\r\nxtexture=a.png", {0, 0, 0, 0, ""}},
        {"last_line_kept_whole", "texture=sub/atlas.png", {0, 0, 0, 0, "sub/atlas.png"}},
        {"lone_carriage_return_kept", "texture=a\rb\n", {0, 0, 0, 0, "a\rb"}},
        {"negative_numbers", "rect=-1;+2;3;4;", {-1, 2, 3, 4, ""}},
    };
    for (const Case& c : cases) {
        const ImageLinkInfo info = ImageLinkTable::ParseImageLink(c.text);
        EXPECT_EQ(info.texture, c.expected.texture) << c.name;
        EXPECT_EQ(Lumo::Rect(info.x, info.y, info.width, info.height),
                  Lumo::Rect(c.expected.x, c.expected.y, c.expected.width, c.expected.height))
            << c.name;
    }
}

}  // namespace
