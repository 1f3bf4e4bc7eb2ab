// System fonts on a fixed face registered by the test: relations between measures,
// metrics and drawing, never exact glyph pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "font_test_support.h"
#include "framework/display/Graphics.h"
#include "framework/display/ImageLimits.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"
#include "platform/font_raster.h"

namespace {

using Lumo::Color;
using Lumo::Rect;
using Lumo::SysFont;

// The tests need this file on the machine. The name below it must be the family name the file
// carries, because Make asks for the font by name and not by path.
const char kFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kFace[] = "DejaVu Sans";

class SysFontTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test goes on to measure
    // without the face. The message names the package that brings it.
    void SetUp() override { ASSERT_TRUE(platform::register_font_file(kFaceFile)) << "fonts-dejavu-core"; }

    std::unique_ptr<SysFont> Make(int points, bool bold = false, bool italic = false, bool underline = false)
    {
        // The font is given a pointer to app_, so it must not outlive the fixture. The tests hold
        // their fonts in locals, which are destroyed first.
        auto font = std::make_unique<SysFont>(&app_, kFace, points, 0, bold, italic, underline);
        EXPECT_FALSE(font->IsEmpty());
        return font;
    }

    // Rows of the image holding any ink (alpha above 0 over transparent black).
    static int InkInRow(Lumo::MemoryImage& image, int y, int fromX, int toX)
    {
        // Counts the pixels from fromX up to but not including toX that differ from opaque black.
        // The image must therefore have been filled with 0xFF000000 before drawing, or its
        // background would count as ink.
        int count = 0;
        for (int x = fromX; x < toX; ++x)
            count += image.GetPixel(x, y) != Color(0, 0, 0, 255) ? 1 : 0;
        return count;
    }

    font_test::FontTestApp app_;
};

TEST_F(SysFontTest, SizeAndMetrics)
{
    auto font = Make(10);
    // At 96 dots per inch 10 points are 10 * 96 / 72 = 13.33 pixels, which gives 13.
    EXPECT_EQ(font->GetPixelSize(), 13);
    EXPECT_GT(font->GetAscent(), 0);
    EXPECT_GT(font->GetDescent(), 0);
    EXPECT_EQ(font->GetHeight(), font->GetAscent() + font->GetDescent());
    EXPECT_GE(font->GetHeight(), 13);
    EXPECT_EQ(font->GetAscentMargin(), 0);
    EXPECT_EQ(font->GetExtraLineSpacing(), 0);
    EXPECT_GT(Make(20)->GetHeight(), font->GetHeight());
}

TEST_F(SysFontTest, MeasuresCharacterByCharacter)
{
    auto font = Make(12);
    const std::wstring text = L"Hello, World";
    int sum = 0;
    for (wchar_t c : text)
        sum += font->MeasureChar(c);
    // The string's width is the plain sum of its characters' advances, so no kerning between pairs
    // may be added on either side.
    EXPECT_EQ(font->MeasureString(text), sum);
    EXPECT_GT(sum, 0);
    EXPECT_EQ(font->MeasureChar(L'\t'), 0) << "characters below 32 measure 0";
    // 0x141 & 0xFF is 0x41, the code of A, so both calls must measure the same glyph.
    EXPECT_EQ(font->MeasureChar(static_cast<wchar_t>(0x141)), font->MeasureChar(L'A')) << "the low byte";
    EXPECT_GT(Make(12, true)->MeasureString(text), sum) << "bold is wider";
}

TEST_F(SysFontTest, CloneMeasuresTheSameAndStartsWithoutRenderFont)
{
    auto font = Make(11, false, true);
    // The render font is built before cloning, so the clone is taken from a font that has already
    // been used for drawing.
    ASSERT_NE(font->GetRenderFont(), nullptr);
    std::unique_ptr<Lumo::Font> clone(font->Clone());
    auto* sysClone = static_cast<SysFont*>(clone.get());
    EXPECT_EQ(clone->MeasureString(L"Clone me"), font->MeasureString(L"Clone me"));
    EXPECT_EQ(clone->GetHeight(), font->GetHeight());
    EXPECT_EQ(clone->GetAscent(), font->GetAscent());
    // With the original gone, the clone must still deliver a render font, which it could not do if
    // it leaned on the original object.
    font.reset();
    EXPECT_NE(sysClone->GetRenderFont(), nullptr);
}

TEST_F(SysFontTest, ClonesMadeBeforeTheFirstDrawShareOneRenderFont)
{
    auto font = Make(11);
    std::unique_ptr<Lumo::Font> clone(font->Clone());
    // The clone asks first and the original second. Getting the same pointer shows that the
    // sharing works whichever of the two triggers the build.
    Lumo::ImageFont* render = static_cast<SysFont*>(clone.get())->GetRenderFont();
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(font->GetRenderFont(), render);
    // The temporary font lives until the end of this statement while render is still held by the
    // others, so the two addresses can't coincide by reuse.
    EXPECT_NE(Make(11)->GetRenderFont(), render) << "a font made anew builds its own";
}

TEST_F(SysFontTest, StripLayout)
{
    auto font = Make(10);
    Lumo::ImageFont* render = font->GetRenderFont();
    ASSERT_NE(render, nullptr);
    // The expected geometry is derived from the advance of W, so the checks follow the face
    // instead of fixing pixel counts.
    const int cell = 2 * font->MeasureChar(L'W');
    const Lumo::FontLayer& layer = render->GetFontData()->layers.front();
    ASSERT_NE(layer.image.GetImage(), nullptr);
    EXPECT_EQ(layer.image.GetImage()->GetWidth(), 257 * cell);
    EXPECT_EQ(layer.image.GetImage()->GetHeight(), 2 * font->GetHeight());
    EXPECT_EQ(layer.ascent, font->GetAscent());
    EXPECT_EQ(layer.explicitHeight, font->GetHeight());
    // Each character's cell is 2 W wide and two lines high, its pen a quarter cell in and
    // half a line down; the glyph's rectangle is the inked part of its cell, placed by its
    // offset where the whole cell would go.
    const Lumo::CharData* a = layer.FindChar(L'A');
    // In the single row the cell's column is the character code, 65 for A. The row starts at y 0,
    // which is why the offset check below subtracts nothing for it.
    const Rect cellA(65 * cell, 0, cell, 2 * font->GetHeight());
    // A rectangle equal to its intersection with the cell lies wholly inside it.
    EXPECT_EQ(a->imageRect.Intersection(cellA), a->imageRect);
    EXPECT_GT(a->imageRect.width, 0);
    EXPECT_LT(a->imageRect.width, cell);
    EXPECT_EQ(a->width, font->MeasureChar(L'A'));
    // With a cell 24 wide the pen stands 6 pixels in, so ink that starts 8 pixels into the cell
    // gives an offset of 8 - 6 = 2.
    EXPECT_EQ(a->offset.x, a->imageRect.x - cellA.x - cell / 4);
    EXPECT_EQ(a->offset.y, a->imageRect.y - font->GetHeight() / 2);
    EXPECT_EQ(layer.FindChar(L' ')->imageRect.width, 0) << "a space has no ink";
    EXPECT_EQ(render->GetHeight(), font->GetHeight());
    // Glyphs are white with their coverage as alpha; A has ink in its cell.
    Lumo::MemoryImage& strip = *layer.image.GetImage();
    int ink = 0;
    for (int y = 0; y < strip.GetHeight(); ++y) {
        for (int x = 65 * cell; x < 66 * cell; ++x) {
            const Color p = strip.GetPixel(x, y);
            // This holds for pixels without coverage too: they are white with alpha 0, never
            // black.
            EXPECT_EQ(p.red + p.green + p.blue, 3 * 255);
            ink += p.alpha > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 10);
}

TEST_F(SysFontTest, LargeFontsLayTheirCellsInRowsUnderTheImageCap)
{
    auto font = Make(120);
    const int cell = 2 * font->MeasureChar(L'W');
    // Guards the premise: if a single row fitted under the cap, the wrapping checked below would
    // not be exercised.
    ASSERT_GT(257 * cell, Lumo::kMaxImageSide) << "one row would be too wide";
    Lumo::ImageFont* render = font->GetRenderFont();
    ASSERT_NE(render, nullptr);
    const Lumo::FontLayer& layer = render->GetFontData()->layers.front();
    Lumo::MemoryImage& strip = *layer.image.GetImage();
    EXPECT_LE(strip.GetWidth(), Lumo::kMaxImageSide);
    // One row is two lines high, so anything taller proves that a second row was begun.
    EXPECT_GT(strip.GetHeight(), 2 * font->GetHeight());
    for (wchar_t c : {L'A', L'~', static_cast<wchar_t>(0xFF)}) {
        const Rect r = layer.FindChar(c)->imageRect;
        EXPECT_GT(r.width, 0);
        EXPECT_EQ(r.Intersection(Rect(0, 0, strip.GetWidth(), strip.GetHeight())), r);
    }
    int drawn = 0;
    // A Graphics without an image has nothing to draw on. The call is made only for the width it
    // reports through drawn.
    Lumo::Graphics scratch(nullptr);
    render->DrawStringExtended(&scratch, 0, 200, L"A~\u00FF", Color(255, 255, 255), scratch.GetClipRect(), nullptr,
                               &drawn);
    EXPECT_EQ(drawn, font->MeasureString(L"A~\u00FF"));
}

TEST_F(SysFontTest, DrawnTextLiesOnTheBaselineAndIsAsWideAsItsMeasure)
{
    auto font = Make(12);
    auto dest = font_test::MakeImage(200, 60, 0xFF000000);
    Lumo::Graphics g(dest.get());
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255));
    const int baseline = 30;
    g.DrawString(L"Hxg", 10, baseline);
    int drawn = 0;
    // Measuring on a second, imageless Graphics leaves dest as DrawString made it. Drawing there
    // twice would blend the edge pixels again.
    Lumo::Graphics scratch(nullptr);
    font->GetRenderFont()->DrawStringExtended(&scratch, 10, baseline, L"Hxg", Color(255, 255, 255),
                                              scratch.GetClipRect(), nullptr, &drawn);
    EXPECT_EQ(drawn, font->MeasureString(L"Hxg"));
    // The H stands on the baseline and reaches up most of the ascent; g goes below it.
    EXPECT_GT(InkInRow(*dest, baseline - 1, 10, 10 + drawn), 0);
    // This is the first row above the ascent. It is checked over the full width, so a stray pixel
    // anywhere in it fails the test.
    EXPECT_EQ(InkInRow(*dest, baseline - font->GetAscent() - 1, 0, 200), 0);
    EXPECT_GT(InkInRow(*dest, baseline + 2, 10, 10 + drawn), 0);
    EXPECT_EQ(InkInRow(*dest, baseline + font->GetDescent() + 1, 0, 200), 0);
    // Nothing left of the pen nor right of the measured end (plus one pixel of overhang).
    for (int y = 0; y < 60; ++y) {
        // Columns 0 to 8 must be empty, and column 9, just before the pen at 10, is left
        // unchecked. On the right a width of 30 makes 42 the first column checked.
        EXPECT_EQ(InkInRow(*dest, y, 0, 9), 0) << y;
        EXPECT_EQ(InkInRow(*dest, y, 10 + drawn + 2, 200), 0) << y;
    }
}

TEST_F(SysFontTest, UnderlineIsDrawnAcrossTheAdvance)
{
    auto plain = Make(14);
    auto underlined = Make(14, false, false, true);
    auto drawRow = [](SysFont& font, int y) {
        // Each call draws on a fresh black image, so the count for a row comes from one drawing
        // only.
        auto dest = font_test::MakeImage(100, 40, 0xFF000000);
        Lumo::Graphics g(dest.get());
        g.SetFont(&font);
        g.SetColor(Color(255, 255, 255));
        g.DrawString(L"ooo", 5, 20);
        return InkInRow(*dest, y, 0, 100);
    };
    const int advance = plain->MeasureString(L"ooo");
    int plainInk = 0;
    int underlineInk = 0;
    // Row 20 is left out, since round letters such as o may dip slightly under the baseline.
    for (int y = 21; y < 20 + plain->GetDescent(); ++y) {
        plainInk += drawRow(*plain, y);
        // The underline's row and thickness depend on the face, so the fullest row is kept and
        // compared with the advance.
        underlineInk = std::max(underlineInk, drawRow(*underlined, y));
    }
    EXPECT_EQ(plainInk, 0) << "o has nothing below the baseline";
    EXPECT_GE(underlineInk, advance - 1);
}

TEST_F(SysFontTest, FixedDpiOnTheApplication)
{
    auto font = SysFont::SysFontFixedDpi(kFace, 8, false, false, false);
    // 8 * 96 / 72 is 10.67, which rounds up to 11; cutting off the fraction would give 10.
    EXPECT_EQ(font->GetPixelSize(), 11);
    EXPECT_GT(font->GetHeight(), 0);
}

}  // namespace
