// The text scene: bitmap-font text on the left when its descriptor loads, system-font text
// on the right always.
#include <gtest/gtest.h>

#include <string>

#include "framework/display/Graphics.h"
#include "game/demo/TextDemoScene.h"
#include "platform/font_raster.h"
#include "tests/framework/media/font_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Light pixels in the columns [fromX, toX).
int Ink(Lumo::MemoryImage& image, int fromX, int toX)
{
    int count = 0;
    // Only the rows are bounded by the image; the caller keeps toX within its width.
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = fromX; x < toX; ++x)
            count += image.GetPixel(x, y).red > 160 ? 1 : 0;
    }
    return count;
}

// Draws on a fresh black image each time, so earlier drawings add nothing to the count, and splits
// it at column 200.
int DrawnInk(tovek::harvora::TextDemoScene& scene, bool left)
{
    auto image = font_test::MakeImage(400, 150, 0xFF000000);
    Lumo::Graphics g(image.get());
    scene.Draw(&g);
    return left ? Ink(*image, 0, 200) : Ink(*image, 200, 400);
}

TEST(TextScene, ShowsBitmapAndSystemFontText)
{
    ASSERT_TRUE(platform::register_font_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    font_test::FontTestApp host;
    test_support::TempFolder temp;
    auto glyphs = font_test::MakeGlyphStrip({std::string(12, '#')});
    host.AddImage("block.png", glyphs.get());
    // Every letter a solid block.
    std::string letters = "(";
    std::string blocks = "(";
    std::string widths = "(";
    for (char c = 'a'; c <= 'z'; ++c) {
        // In ASCII 'a' is 97 and 'A' is 65, hence the 32. Each turn adds two entries to all three
        // lists, which must stay in step: 52 letters, 52 rectangles, 52 widths.
        letters += std::string("'") + c + "' '" + static_cast<char>(c - 32) + "' ";
        blocks += "(0 0 3 4) (0 0 3 4) ";
        widths += "4 4 ";
    }
    // The blank is added to the widths alone, 2 wide and without a rectangle. Letters are 3 wide
    // but advance 4, leaving a column between blocks.
    const std::string descriptor = "CreateLayer Main; LayerSetImage Main block.png; LayerSetAscent Main 4;"
                                   "LayerSetImageMap Main " + letters + ") " + blocks + ");"
                                   "LayerSetCharWidths Main " + letters + "' ') " + widths + "2);";

    tovek::harvora::TextDemoScene scene(&host, temp.write("blocks.txt", descriptor));
    EXPECT_TRUE(host.errors.empty()) << (host.errors.empty() ? "" : host.errors[0]);
    EXPECT_TRUE(scene.HasBitmapFont());
    // The same size as the image DrawnInk makes, so its halves are the scene's halves.
    scene.Resize(0, 0, 400, 150);
    const int bitmapLeft = DrawnInk(scene, true);
    EXPECT_GT(DrawnInk(scene, false), 200);

    // Nothing was written at this path, so the descriptor cannot load and only the system font is
    // left.
    tovek::harvora::TextDemoScene plain(&host, temp.file("missing.txt"));
    EXPECT_FALSE(plain.HasBitmapFont());
    plain.Resize(0, 0, 400, 150);
    EXPECT_GT(DrawnInk(plain, false), 200);
    // Measured against the plain scene's left half, not against zero, so ink drawn there without
    // the bitmap font does not count.
    EXPECT_GT(bitmapLeft, DrawnInk(plain, true) + 200) << "the left half holds the bitmap font's text";
}

}  // namespace
