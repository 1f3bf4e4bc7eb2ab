// Coloured and wrapped text in a bitmap font with a shadow layer, drawn into an image and
// compared with a golden picture, with every kernel set. HARVORA_UPDATE_GOLDEN=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "font_test_support.h"
#include "framework/display/Graphics.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "tests/framework/display/kernel_level_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Six 3 x 4 letters.
const std::vector<std::string> kLetters = {
    std::string(".#.") + "#.#" + "###" + "#.#",  // A
    std::string("##.") + "###" + "#.#" + "##.",  // B
    std::string(".##") + "#.." + "#.." + ".##",  // C
    std::string("##.") + "#.#" + "#.#" + "##.",  // D
    std::string("###") + "##." + "#.." + "###",  // E
    std::string("###") + "#.." + "##." + "#..",  // F
};

// The letters are 3 pixels wide, but their spans and character widths are 4, which leaves a blank
// column between them. The shadow layer starts from the main one, moves by (1, 1), sorts below it
// with order -1 and is drawn black at half alpha.
const char kDescriptor[] =
    "CreateLayer Main; LayerSetImage Main letters.png;\n"
    "CreateHorzSpanRectList Rects (0 0 0 4) (4 4 4 4 4 4);\n"
    "LayerSetImageMap Main ('A' 'B' 'C' 'D' 'E' 'F') Rects;\n"
    "LayerSetCharWidths Main ('A' 'B' 'C' 'D' 'E' 'F' ' ') (4 4 4 4 4 4 3);\n"
    "LayerSetAscent Main 4; LayerSetLineSpacingOffset Main 2;\n"
    "CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1 1); LayerSetBaseOrder Shadow -1;\n"
    "LayerSetColorMult Shadow (0 0 0 0.5);\n";

// Drawn through every kernel set this processor runs: each gives the same picture.
class BitmapTextGolden : public kerneltest::EveryKernelLevel {};

// One picture takes in inline colours, wrapping, the shadow layer and an additive draw, so a
// change in any of them shows up as differing pixels.
TEST_P(BitmapTextGolden, ColouredAndWrappedTextMatchesThePicture)
{
    font_test::FontTestApp app;
    test_support::TempFolder temp;
    // `letters` is declared before the font, so it is destroyed after it and the image stays valid
    // for as long as the font may use it.
    auto letters = font_test::MakeGlyphStrip(kLetters);
    app.AddImage("letters.png", letters.get());
    Lumo::ImageFont font(&app, temp.write("letters.txt", kDescriptor));
    // Stops here on a descriptor error, which would otherwise surface as a puzzling picture
    // difference.
    ASSERT_TRUE(app.errors.empty());

    auto picture = font_test::MakeImage(64, 48, 0xFF203040);
    Lumo::Graphics g(picture.get());
    g.SetFont(&font);
    g.SetColor(Lumo::Color(255, 255, 255));
    g.DrawColoredString(L"FACE ^FFC000^BEAD^oldclr^ CAB", 2, 6, 60, 0, true, 0, -1);
    g.SetColor(Lumo::Color(160, 220, 255));
    // The colour marks take no width. At 4 per letter and 3 per blank, "A BAD DEAF" is 38 wide,
    // "CAFE FED A" 38 and "DECADE ACE" 39, so a width of 40 gives three lines.
    const int height =
        g.DrawWordWrapped(Lumo::Rect(2, 10, 40, 40), L"A BAD ^FF4040^DEAF^oldclr^ CAFE FED A DECADE ACE", -1, -1);
    EXPECT_EQ(height, 4 + 2 * 6) << "three lines";
    g.SetColor(Lumo::Color(255, 255, 255));
    g.SetDrawMode(1);
    g.DrawString(L"ADD", 46, 44);

    const std::string path = std::string(HARVORA_TEST_FIXTURES) + "/media/bitmap_text.png";
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(Lumo::WritePngImage(path, picture->GetWidth(), picture->GetHeight(), picture->GetBits()));
        // An updating run ends without comparing anything; a second run without the variable does
        // the check.
        return;
    }
    Lumo::ImagePtr golden = Lumo::LoadPngImage(path);
    ASSERT_TRUE(golden) << path << " (HARVORA_UPDATE_GOLDEN=1 writes it)";
    // The sizes must agree before the loop below, which uses one index for both pixel buffers.
    ASSERT_EQ(golden->GetWidth(), picture->GetWidth());
    ASSERT_EQ(golden->GetHeight(), picture->GetHeight());
    // Counting gives a single failure that shows the extent of the difference, instead of one
    // message per pixel.
    int differing = 0;
    const std::uint32_t* bits = picture->GetBits();
    for (int i = 0; i < golden->GetWidth() * golden->GetHeight(); ++i)
        differing += bits[i] != golden->GetBits()[i];
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, BitmapTextGolden, kerneltest::KernelLevels(), kerneltest::LevelName);

}  // namespace
