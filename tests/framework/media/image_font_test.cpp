// ImageFont: choice of layers by point range and tags, rescaling, metrics of several
// layers, measuring equal to drawing, colours, draw order and pixel-exact text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_test_support.h"
#include "framework/display/Graphics.h"
#include "framework/display/ImageLimits.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "tests/support/temp_folder.h"

namespace {

using font_test::RecordingImage;
using Lumo::Color;
using Lumo::ImageFont;
using Lumo::Rect;

// Each string is one glyph of 3 by 4 pixels written row by row, with '#' for ink, so 12 characters
// make 4 rows. The descriptors cut the strip at x = 0, 4 and 8, which means the glyphs stand 4
// pixels apart with one empty column between them.
const std::vector<std::string> kGlyphs = {
    std::string(".#.") + "#.#" + "###" + "#.#",  // A
    std::string("##.") + "###" + "#.#" + "##.",  // B
    std::string(".##") + "#.." + "#.." + ".##",  // C
};

// Glyphs are 3 pixels wide but advance the pen by 4. The space advances it by 2 and has no entry
// in the image map, so "AB C" measures 4 + 4 + 2 + 4 = 14 and draws three glyphs. The text ends in
// a complete command, so tests can append further commands to it.
const char kTinyFont[] = "CreateLayer Main; LayerSetImage Main glyphs.png;\n"
                         "LayerSetImageMap Main ('A' 'B' 'C') ((0 0 3 4) (4 0 3 4) (8 0 3 4));\n"
                         "LayerSetCharWidths Main ('A' 'B' 'C' ' ') (4 4 4 2);\n"
                         "LayerSetAscent Main 4; SetDefaultPointSize 10;\n"
                         "Define Greeting ('hi' 2);\n";

class ImageFontTest : public ::testing::Test {
protected:
    // The app is handed a plain pointer while the fixture keeps ownership through strip_, so the
    // strip has to stay alive for as long as a font may draw from it.
    ImageFontTest() : strip_(font_test::MakeGlyphStrip(kGlyphs)) { app_.AddImage("glyphs.png", strip_.get()); }

    // The counter gives every descriptor its own file name, starting with font1.txt, so a test can
    // load several fonts without one overwriting another's descriptor.
    std::unique_ptr<ImageFont> Font(const std::string& descriptor)
    {
        const std::string file = temp_.write("fonts/font" + std::to_string(++files_) + ".txt", descriptor);
        return std::make_unique<ImageFont>(&app_, file);
    }

    // The draw of a text into a recording destination.
    std::vector<RecordingImage::Blit> Blits(ImageFont& font, const std::wstring& text, int* width = nullptr,
                                            Color color = Color(255, 255, 255))
    {
        // With the baseline at y = 100 and x starting at 0, the large destination leaves room
        // above and to the right, so clipping does not remove glyphs of the short texts used here.
        RecordingImage dest(4000, 4000);
        Lumo::Graphics g(&dest);
        font.DrawStringExtended(&g, 0, 100, text, color, g.GetClipRect(), nullptr, width);
        return dest.blits;
    }

    // Members are destroyed in reverse order, so strip_ goes before app_. The fonts are locals of
    // the test bodies and are gone before either of them.
    font_test::FontTestApp app_;
    test_support::TempFolder temp_;
    std::unique_ptr<Lumo::MemoryImage> strip_;
    int files_ = 0;
};

TEST_F(ImageFontTest, DrawsPixelExactText)
{
    auto font = Font(kTinyFont);
    // The pen starts at x = 1 on baseline 5. With an ascent of 4 the top glyph row lands on y = 1,
    // and the pens are A at 1, B at 5, the space at 9 and C at 11, leaving a one pixel border
    // above and below the text.
    auto dest = font_test::MakeImage(16, 6, 0xFF000000);
    Lumo::Graphics g(dest.get());
    // A colour different from the text's white, so that a draw which failed to restore the context
    // would show in the checks at the end.
    g.SetColor(Color(1, 2, 3));
    int width = -1;
    font->DrawStringExtended(&g, 1, 5, L"AB C", Color(255, 255, 255), g.GetClipRect(), nullptr, &width);
    EXPECT_EQ(width, 14);
    // The blend of an opaque glyph pixel keeps the destination's 255 alpha and may lose one
    // unit of each channel; the shape is exact.
    const Color ink = dest->GetPixel(2, 1);
    EXPECT_GE(ink.red, 254);
    EXPECT_EQ(ink.red, ink.green);
    EXPECT_EQ(ink.red, ink.blue);
    EXPECT_EQ(ink.alpha, 255);
    EXPECT_EQ(font_test::Picture(*dest, Rect(0, 0, 16, 6), ink.ToInt(), 0xFF000000),
              (std::vector<std::string>{
                  "................",
                  "..#..##.....##..",
                  ".#.#.###...#....",
                  ".###.#.#...#....",
                  ".#.#.##.....##..",
                  "................",
              }));
    // The context's colour, draw mode and tint setting are as before.
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_EQ(g.GetDrawMode(), 0);

    auto red = font_test::MakeImage(5, 6, 0xFF000000);
    Lumo::Graphics redContext(red.get());
    font->DrawString(&redContext, 1, 5, L"C", Color(255, 0, 0), redContext.GetClipRect());
    // With the pen at 1, the first row of C, ".##", puts ink at x = 2, so this pixel is sure to be
    // part of the glyph.
    const Color redInk = red->GetPixel(2, 1);
    EXPECT_GE(redInk.red, 250);  // the tinted blend rounds down
    EXPECT_EQ(redInk.green, 0);
    EXPECT_EQ(redInk.blue, 0);
    EXPECT_EQ(font_test::Picture(*red, Rect(1, 1, 3, 4), redInk.ToInt(), 0xFF000000),
              (std::vector<std::string>{".##", "#..", "#..", ".##"}));
}

TEST_F(ImageFontTest, NarrowTextDrawsLikeWideText)
{
    // The mapping is needed because the font has no data of its own for E9. The narrow string
    // holds it as one byte and the wide one as U+00E9, and both must end up at B.
    auto font = Font(std::string(kTinyFont) + "SetCharMap ('\xE9') ('B');");
    std::vector<Rect> wide;
    std::vector<Rect> narrow;
    int wideWidth = 0;
    int narrowWidth = 0;
    // Both draws go to the same destination, so its list of blits covers the wide and the narrow
    // text together.
    RecordingImage dest(100, 100);
    Lumo::Graphics g(&dest);
    font->DrawStringExtended(&g, 3, 9, L"AB\u00E9 C", Color(255, 255, 255), g.GetClipRect(), &wide, &wideWidth);
    font->DrawNarrowStringExtended(&g, 3, 9, "AB\xE9 C", Color(255, 255, 255), g.GetClipRect(), &narrow,
                                   &narrowWidth);
    EXPECT_EQ(narrow, wide);
    EXPECT_EQ(narrowWidth, wideWidth);
    EXPECT_EQ(wideWidth, 4 + 4 + 4 + 2 + 4) << "the byte E9 is mapped to B";
    EXPECT_EQ(font->MeasureNarrowString("AB\xE9 C"), wideWidth);
    EXPECT_EQ(dest.blits.size(), 8u) << "four glyphs twice; the space has no pixels";
}

TEST_F(ImageFontTest, MetricsQueriesAndDefinitions)
{
    auto font = Font(kTinyFont);
    EXPECT_EQ(font->GetAscent(), 4);
    EXPECT_EQ(font->GetHeight(), 4);
    EXPECT_EQ(font->GetPointSize(), 10);
    EXPECT_EQ(font->GetDefaultPointSize(), 10);
    // The name is defined as "Greeting" and found as "greeting", so the lookup ignores case. The
    // list comes back as text with its items separated by commas, and an unknown name gives an
    // empty string.
    EXPECT_EQ(font->LookupDefine("greeting"), L"(hi, 2)");
    EXPECT_EQ(font->LookupDefine("none"), L"");
    EXPECT_EQ(font->MeasureString(L"AB C"), 14);
    EXPECT_EQ(font->MeasureNarrowString("AB C"), 14);
    EXPECT_EQ(font->MeasureChar(L'A'), 4);
    // Z has neither a width nor an image in the descriptor, and such a character measures 0
    // instead of failing.
    EXPECT_EQ(font->MeasureNarrowChar('Z'), 0);
}

TEST_F(ImageFontTest, LayersByPointRange)
{
    struct Case {
        const char* ranges;
        int pointSize;
        std::vector<int> ascents;
    };
    // A bound of -1 leaves that side open and the other bounds are inclusive: at 12 the range up
    // to 12 still matches, while the one from 13 starts to match at 13. In the last row, 12 lies
    // outside both 5 to 6 and 7 to 7, so no layer is active.
    const Case cases[] = {
        {"LayerPointRange One -1 12; LayerPointRange Two 13 -1", 12, {1}},
        {"LayerPointRange One -1 12; LayerPointRange Two 13 -1", 13, {2}},
        {"LayerPointRange One -1 -1; LayerPointRange Two -1 -1", 12, {1, 2}},
        {"LayerPointRange One 5 6; LayerPointRange Two 7 7", 12, {}},
    };
    for (const Case& c : cases) {
        // The ascents 1 and 2 serve only to tell which layer was chosen, since the active list is
        // read back through them.
        auto font = Font(std::string("CreateLayer One; LayerSetAscent One 1; CreateLayer Two; LayerSetAscent Two 2;") +
                         c.ranges);
        font->SetPointSize(c.pointSize);
        // The point size decides which layers take part, so Prepare has to run after it and before
        // the active list is read.
        font->Prepare();
        std::vector<int> ascents;
        for (const auto& layer : font->GetActiveLayers())
            ascents.push_back(layer->baseLayer->ascent);
        EXPECT_EQ(ascents, c.ascents) << c.ranges << " at " << c.pointSize;
    }
}

TEST_F(ImageFontTest, LayersByTags)
{
    // Exactly one of the two layers fits at a time: Plain while the tag is absent, Bold once it is
    // set. Plain keeps an ascent of 0, which makes the ascent show which one is active. The
    // differing spellings of the tag check that case is ignored.
    auto font = Font("CreateLayer Plain; LayerExcludeTags Plain ('bold');"
                     "CreateLayer Bold; LayerRequireTags Bold ('BOLD'); LayerSetAscent Bold 7");
    EXPECT_EQ(font->GetActiveLayers().size(), 1u);
    EXPECT_TRUE(font->AddTag("bold"));
    EXPECT_FALSE(font->AddTag("bold"));
    EXPECT_TRUE(font->HasTag("Bold"));
    EXPECT_FALSE(font->AreLayersValid());
    EXPECT_EQ(font->GetAscent(), 0) << "metrics change at the next use";
    // Measuring even an empty string rebuilds the outdated layer list, which is why the ascent
    // read below has changed to 7. GetAscent alone does not trigger that.
    EXPECT_EQ(font->MeasureString(L""), 0);
    ASSERT_EQ(font->GetActiveLayers().size(), 1u);
    EXPECT_EQ(font->GetAscent(), 7);
    EXPECT_TRUE(font->RemoveTag("Bold"));
    EXPECT_FALSE(font->RemoveTag("Bold"));
    // Removing the tag only marks the layers as outdated, so an explicit Prepare is needed before
    // GetAscent can show Plain's 0 again.
    font->Prepare();
    EXPECT_EQ(font->GetAscent(), 0);
}

TEST_F(ImageFontTest, MetricsOfSeveralLayers)
{
    auto font = Font("CreateLayer One; LayerSetAscent One 10; LayerSetLineSpacingOffset One -2;"
                     "LayerSetAscentPadding One 4;"
                     "CreateLayer Two; LayerSetAscent Two 12; LayerSetLineSpacingOffset Two 3;"
                     "LayerSetAscentPadding Two 1");
    // Layer Two supplies all three values: the larger ascent (12 against 10), the larger line
    // spacing offset (3 against -2) and the smaller ascent padding (1 against 4).
    EXPECT_EQ(font->GetAscent(), 12);
    EXPECT_EQ(font->GetExtraLineSpacing(), 3);
    EXPECT_EQ(font->GetAscentMargin(), 1);
}

TEST_F(ImageFontTest, RescaledLayer)
{
    auto font = Font("CreateLayer Main; LayerSetImage Main glyphs.png; LayerSetPointSize Main 10;"
                     "LayerSetImageMap Main ('A' 'B') ((0 0 7 4) (4 0 3 3)); LayerSetCharOffsets Main ('A') ((2 0));"
                     "LayerSetCharWidths Main ('A' 'B') (7 3); LayerSetAscent Main 9; LayerSetOffset Main (1 2)");
    // Drawing a layer made for 10 points at 15 gives a factor of 1.5, and fractions are cut off:
    // A's 7 by 4 becomes 10 by 6, B's width of 3 becomes 4, and the ascent of 9 becomes 13.
    font->SetPointSize(15);
    font->Prepare();
    ASSERT_EQ(font->GetActiveLayers().size(), 1u);
    const Lumo::ActiveFontLayer& layer = *font->GetActiveLayers()[0];
    // Rescaling makes a new image that belongs to the active layer, unlike the unscaled strip,
    // which the fixture owns.
    EXPECT_TRUE(layer.ownsImage);
    EXPECT_EQ(layer.SourceRect(L'A').width, 10);
    EXPECT_EQ(layer.SourceRect(L'A').height, 6);
    EXPECT_EQ(layer.SourceRect(L'B').width, 4);
    EXPECT_EQ(font->GetAscent(), 13);
    EXPECT_EQ(font->GetHeight(), 6);
    // Offsets, ascent and widths scaled by 1.5 in drawing as in measuring.
    int width = 0;
    const auto blits = Blits(*font, L"AB", &width);
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].x, 4);               // trunc(1.5 * (1 + 2))
    EXPECT_EQ(blits[0].y, 100 - 10);        // trunc(1.5 * (9 - 2 - 0))
    EXPECT_EQ(blits[1].x, 10 + 1);          // pen 10, then the layer offset
    // Each advance is cut off by itself before adding: 7 gives 10 and 3 gives 4, so the total is
    // 14, whereas scaling the sum of 10 would give 15.
    EXPECT_EQ(width, 10 + 4);
    EXPECT_EQ(font->MeasureString(L"AB"), width);
    // The rescaled glyph holds the glyph's pixels.
    EXPECT_NE(layer.image->GetPixel(layer.SourceRect(L'B').x + 1, 1).alpha, 0);

    // A copy has its own image and outlives the original.
    std::unique_ptr<Lumo::Font> copy(font->Clone());
    EXPECT_NE(static_cast<ImageFont*>(copy.get())->GetActiveLayers()[0]->image, layer.image);
    // The reference `layer` was obtained from this font, so nothing after this point may use it.
    // The copy must still measure and draw from its own data.
    font.reset();
    EXPECT_EQ(copy->MeasureString(L"AB"), 14);
    EXPECT_EQ(Blits(*static_cast<ImageFont*>(copy.get()), L"AB").size(), 2u);
}

TEST_F(ImageFontTest, SeveralPagesRescaleIntoRowsUnderTheImageCap)
{
    auto wide = font_test::MakeImage(2000, 10, 0xFFFFFFFF);
    app_.AddImage("wide.png", wide.get());
    std::string chars = "(";
    std::string rects = "(";
    for (int page = 0; page < 16; ++page) {
        for (int i = 0; i < 16; ++i) {
            chars += '\'';
            chars += static_cast<char>('A' + i);
            chars += "' ";
            rects += "(0 0 1000 10) ";
        }
    }
    auto font = Font("CreateLayer Main; LayerSetImage Main wide.png; LayerSetPointSize Main 10;"
                     "LayerSetImageMap Main ('A' 'B' 'C' 'D') ((0 0 1000 10) (1000 0 1000 10) (0 0 1000 10) "
                     "(1000 0 1000 10));"
                     "LayerSetCharWidths Main ('\x01' '\x02') (1 1)");
    // Pages 1 to 19 as well, each with glyphs of 1000 pixels.
    Lumo::FontLayer& base = font->GetFontData()->layers.front();
    // Together with page 0 this makes 20 pages of 4 glyphs. At twice the size each is 2000 by 20,
    // so a single row would be 160000 pixels wide. The rectangles must be set before Prepare,
    // because the scaled image is built from them.
    for (int page = 1; page < 20; ++page) {
        for (int i = 0; i < 4; ++i)
            base.CharAt(static_cast<wchar_t>(page * 256 + 'A' + i)).imageRect = Rect(0, 0, 1000, 10);
    }
    font->SetPointSize(20);
    font->Prepare();
    const Lumo::ActiveFontLayer& layer = *font->GetActiveLayers()[0];
    ASSERT_NE(layer.image, nullptr);
    EXPECT_LE(layer.image->GetWidth(), Lumo::kMaxImageSide);
    // One row of scaled glyphs is 20 pixels high, so a greater height shows that the glyphs were
    // spread over more than one row.
    EXPECT_GT(layer.image->GetHeight(), 20);
    const Rect last = layer.SourceRect(static_cast<wchar_t>(19 * 256 + 'D'));
    EXPECT_EQ(last.width, 2000);
    EXPECT_LE(last.x + last.width, layer.image->GetWidth());
    EXPECT_LE(last.y + last.height, layer.image->GetHeight());
    // The source picture is opaque white throughout, so an opaque pixel inside the last glyph
    // shows that its pixels were really copied to the place its rectangle names.
    EXPECT_EQ(layer.image->GetPixel(last.x + 5, last.y + 5).alpha, 255);
}

TEST_F(ImageFontTest, WidestLayerGivesTheAdvanceFromOnePen)
{
    // Both layers draw A from the same pen, and the pen then moves by the larger width, 12. Two's
    // offset of 1 shifts its glyph only: the second A starts at 12 and 13, and the total is 24,
    // not 26. Neither layer has an image, yet their rectangles are still reported.
    auto font = Font("CreateLayer One; LayerSetCharWidths One ('A') (10);"
                     "CreateLayer Two; LayerSetCharWidths Two ('A') (12); LayerSetOffset Two (1 0)");
    EXPECT_EQ(font->MeasureChar(L'A'), 12);
    int width = 0;
    std::vector<Rect> rects;
    RecordingImage dest(100, 100);
    Lumo::Graphics g(&dest);
    font->DrawStringExtended(&g, 0, 0, L"AA", Color(255, 255, 255), g.GetClipRect(), &rects, &width);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].x, 0);
    EXPECT_EQ(rects[1].x, 1);
    EXPECT_EQ(rects[2].x, 12);
    EXPECT_EQ(rects[3].x, 13);
    EXPECT_EQ(width, 24);
}

TEST_F(ImageFontTest, MeasuringEqualsDrawingWithKerningAndSpacing)
{
    const std::string kerned = "CreateLayer Main; LayerSetCharWidths Main ('A' 'V' 'T' 'o') (9 8 7 5);"
                               "LayerSetSpacing Main 1; LayerSetKerningPairs Main ('AV' 'To') (-2 -1);";
    struct Case {
        std::string extra;
        int pointSize;
        double scale;
    };
    // The three rows cover an unscaled font, a layer rescaled by 15 / 10 = 1.5, and a font scale
    // of 1.7. A point size of 0 means that the font keeps its default.
    const Case cases[] = {{"", 0, 1.0}, {"LayerSetPointSize Main 10;", 15, 1.0}, {"", 0, 1.7}};
    for (const Case& c : cases) {
        auto font = Font(kerned + c.extra);
        if (c.pointSize != 0)
            font->SetPointSize(c.pointSize);
        font->SetScale(c.scale);
        for (const std::wstring text : {L"AV", L"VA", L"ToAVTo", L"A", L""}) {
            int width = -1;
            Blits(*font, text, &width);
            EXPECT_EQ(font->MeasureString(text), width) << c.pointSize << " " << c.scale;
        }
    }
    auto font = Font(kerned);
    // The character to measure comes first and its predecessor second. V after A adds its width 8,
    // the spacing 1 and the kerning -2, which gives 7. Spacing and kerning count between two
    // characters, so "AV" is 9 + 7 = 16.
    EXPECT_EQ(font->MeasureCharAfter(L'V', L'A'), 8 - 1);
    EXPECT_EQ(font->MeasureString(L"AV"), 9 + 8 - 1);
    EXPECT_EQ(font->MeasureNarrowCharAfter('V', 'A'), 7);
}

TEST_F(ImageFontTest, StringsMeasureAsWideAsTheyDrawWhereCharacterAdvancesDisagree)
{
    // A kerning pair larger than the width would move the pen back, which drawing never
    // does; two layers kern differently.
    auto font = Font("CreateLayer One; LayerSetCharWidths One ('A' 'V' 'W') (1 8 6);"
                     "LayerSetKerningPairs One ('AV' 'VW') (-5 3);"
                     "CreateLayer Two; LayerSetCharWidths Two ('A' 'V' 'W') (2 7 6); LayerSetSpacing Two 2;"
                     "LayerSetKerningPairs Two ('WA') (-4)");
    // The widest layer changes with the character: A is wider on Two (2 against 1), V on One (8
    // against 7). "WAV" meets a kerning pair of each layer, and "VWAVA" meets all three pairs.
    // Only the agreement of measuring and drawing is checked, not a fixed width.
    for (const std::wstring text : {L"AV", L"AVW", L"WAV", L"VWAVA"}) {
        int width = -1;
        Blits(*font, text, &width);
        EXPECT_EQ(font->MeasureString(text), width) << std::string(text.begin(), text.end());
    }
}

TEST_F(ImageFontTest, LayerColourMultiplyAndAdd)
{
    auto font = Font("CreateLayer Main; LayerSetImage Main glyphs.png;"
                     "LayerSetImageMap Main ('A') ((0 0 3 4)); LayerSetCharWidths Main ('A') (4)");
    Lumo::FontLayer& layer = font->GetFontData()->layers.front();
    layer.colorMult = Color(255, 128, 255, 255);
    layer.colorAdd = Color(100, 0, 0, 0);
    layer.drawMode = 1;
    const auto blits = Blits(*font, L"A", nullptr, Color(200, 100, 50, 255));
    ASSERT_EQ(blits.size(), 1u);
    // Each channel is multiplied, divided by 255, and then the added colour is applied: red is 200
    // + 100, limited to 255; green is 100 * 128 / 255, cut to 50; blue stays 50.
    EXPECT_EQ(blits[0].color, Color(255, 50, 50, 255));
    EXPECT_EQ(blits[0].drawMode, 1);
}

TEST_F(ImageFontTest, GlyphsDrawInOrderBuckets)
{
    // Three layers at one pen; the draw order follows base order plus character order,
    // limited to the 256 buckets, and the queue order within a bucket.
    auto font = Font("CreateLayer High; LayerSetImage High glyphs.png; LayerSetBaseOrder High 300;"
                     "LayerSetImageMap High ('A' 'B') ((0 0 3 4) (4 0 3 4)); LayerSetCharWidths High ('A' 'B') (4 4);"
                     "CreateLayerFrom Low High; LayerSetBaseOrder Low -200; LayerSetColorAdd Low (0 0 0 0);"
                     "CreateLayerFrom Mid High; LayerSetBaseOrder Mid 127; LayerSetCharOrders Mid ('B') (-1)");
    auto& layers = font->GetFontData()->layers;
    // The layers are stored in the order of creation: High, Low, Mid. Multiplying the white text
    // by red, green and blue makes the colour of each blit name its layer.
    auto it = layers.begin();
    (it++)->colorMult = Color(255, 0, 0, 255);
    (it++)->colorMult = Color(0, 255, 0, 255);
    it->colorMult = Color(0, 0, 255, 255);
    const auto blits = Blits(*font, L"AB");
    ASSERT_EQ(blits.size(), 6u);
    std::vector<std::pair<Color, int>> order;
    for (const auto& b : blits)
        order.emplace_back(b.color, b.x);
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // The buckets match order + 128 limited to 0 to 255: High's 300 gives 255, Low's -200 gives 0,
    // Mid's 127 gives 255, and Mid's B with 127 - 1 gives 254. Glyphs are queued character by
    // character and, within one, layer by layer, so bucket 255 holds High's A, Mid's A, then
    // High's B.
    EXPECT_EQ(order, (std::vector<std::pair<Color, int>>{
                         {green, 0}, {green, 4}, {blue, 4}, {red, 0}, {blue, 0}, {red, 4}}))
        << "Low (bucket 0), then Mid's B (254), then High and Mid's A (both bucket 255) in queue order";
}

TEST_F(ImageFontTest, LongStringOnThreeLayersDrawsWhole)
{
    auto font = Font(std::string(kTinyFont) + "CreateLayerFrom Two Main; CreateLayerFrom Three Main;");
    const std::wstring text(6000, L'A');
    std::vector<Rect> rects;
    // The text is 6000 * 4 = 24000 pixels wide, so this destination holds all of it and no glyph
    // is lost to clipping.
    RecordingImage dest(100000, 100);
    Lumo::Graphics g(&dest);
    int width = 0;
    font->DrawStringExtended(&g, 0, 10, text, Color(255, 255, 255), g.GetClipRect(), &rects, &width);
    EXPECT_EQ(rects.size(), 18000u);
    EXPECT_EQ(width, 24000);
    EXPECT_EQ(font->MeasureString(text), 24000);
    // The last pen is 5999 * 4 = 23996, and the top is the baseline 10 minus the ascent 4.
    EXPECT_EQ(rects.back(), Rect(23996, 6, 3, 4));
    // The glyphs inside the destination were all drawn.
    EXPECT_EQ(dest.blits.size(), 18000u);
}

TEST_F(ImageFontTest, PageFallbackAndCharactersWithoutData)
{
    auto font = Font(std::string(kTinyFont) + "CreateLayer Far; LayerSetCharWidths Far ('\x01') (0);");
    // The Far layer has only page 0 too; one more layer with page 4 and no page 0.
    Lumo::FontData& data = *font->GetFontData();
    Lumo::FontLayer& paged = data.AppendLayer(L"PAGED", nullptr);
    // The page is the high byte of the character, so U+0441 creates data in page 4. Its low byte
    // is 0x41, the code of A, as it is in U+0141.
    paged.CharAt(static_cast<wchar_t>(0x0441)).width = 6;
    font->SetPointSize(10);
    // U+0141 falls back to page 0's A on the layers that lack page 1.
    EXPECT_EQ(font->MeasureChar(static_cast<wchar_t>(0x0141)), 4);
    // The main layer has no page 4 and falls back to A with a width of 4, but the added layer's
    // own width of 6 is larger and decides the advance.
    EXPECT_EQ(font->MeasureChar(static_cast<wchar_t>(0x0441)), 6);
    const auto blits = Blits(*font, std::wstring(1, static_cast<wchar_t>(0x0141)));
    ASSERT_EQ(blits.size(), 1u) << "the main layer's A; the layers without glyph images draw nothing";
    EXPECT_EQ(blits[0].src, Rect(0, 0, 3, 4));
    // A character with no data in a page that exists measures 0 and draws nothing.
    EXPECT_EQ(font->MeasureChar(L'Z'), 0);
    EXPECT_TRUE(Blits(*font, L"Z").empty());
}

TEST_F(ImageFontTest, FailedDescriptorMeasuresZeroAndDrawsNothing)
{
    // The unknown command comes after a complete, valid font, so the checks below show that one
    // bad command leaves the font without usable layers instead of keeping those already read.
    auto font = Font(std::string(kTinyFont) + "Bogus;");
    EXPECT_EQ(app_.errors.size(), 1u);
    EXPECT_EQ(font->MeasureString(L"AB"), 0);
    EXPECT_EQ(font->GetHeight(), 0);
    // Starting from -1 shows that the width is really written as 0 even when nothing is drawn. The
    // same holds below for an empty text on a working font.
    int width = -1;
    EXPECT_TRUE(Blits(*font, L"AB", &width).empty());
    EXPECT_EQ(width, 0);
    int emptyWidth = -1;
    auto good = Font(kTinyFont);
    EXPECT_TRUE(Blits(*good, L"", &emptyWidth).empty());
    EXPECT_EQ(emptyWidth, 0);
}

TEST_F(ImageFontTest, FontFromAnOwnedGlyphImage)
{
    auto glyphs = font_test::MakeGlyphStrip(kGlyphs);
    // Passing true along with the released pointer hands the image over to the font, so the test
    // must not delete it. The ascent of 4 checked below equals the height of the strip.
    auto font = ImageFont::ImageFontFromImage(glyphs.release(), true);
    EXPECT_FALSE(font->AreLayersValid());
    Lumo::FontLayer& layer = font->GetFontData()->layers.front();
    EXPECT_EQ(layer.ascent, 4);
    layer.CharAt(L'x').imageRect = Rect(8, 0, 3, 4);
    layer.CharAt(L'x').width = 5;
    // The glyph data is filled in by hand, so the active layers are built only afterwards and then
    // marked as valid. The two x then measure 2 * 5 = 10.
    font->BuildActiveLayers();
    font->SetLayersValid(true);
    EXPECT_EQ(font->MeasureString(L"xx"), 10);
    EXPECT_EQ(Blits(*font, L"x").size(), 1u);
}

}  // namespace
