// Text of the drawing context: single lines, colour codes, justification, character ranges
// and word wrapping, laid out with a recording font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "tests/support/recording_font.h"

namespace {

using FontDraw = test_support::RecordingFont::Draw;
using Lumo::Color;
using Lumo::Graphics;
using Lumo::Rect;

class GraphicsText : public ::testing::Test {
protected:
    // The font is set in the body, when font_ has been constructed although it is declared after
    // g_. The alpha of 128 lets the tests see that a colour code replaces red, green and blue and
    // leaves the alpha.
    GraphicsText() : dest_(200, 200), g_(&dest_)
    {
        g_.SetFont(&font_);
        g_.SetColor(Color(10, 20, 30, 128));
    }

    // The image only needs a size: the font records instead of drawing.
    class SizedImage : public Lumo::Image {
    public:
        SizedImage(int w, int h) { SetSize(w, h); }
    };

    SizedImage dest_;
    Graphics g_;
    test_support::RecordingFont font_;
};

TEST_F(GraphicsText, DrawStringUsesTheFontColourAndClip)
{
    g_.Translate(5, 5);
    // The font gets the position as passed in, not moved by the translation.
    g_.DrawString(L"Hi", 3, 4);
    EXPECT_EQ(font_.draws, (std::vector<FontDraw>{{L"Hi", 3, 4, Color(10, 20, 30, 128)}}));
    Graphics none(&dest_);
    none.DrawString(L"Hi", 3, 4);  // no font: nothing, no crash
    EXPECT_EQ(none.DrawColoredString(L"Hi", 0, 0, 0, -1, true, 0, -1), 0);
    EXPECT_EQ(none.DrawWordWrapped(Rect(0, 0, 50, 50), L"Hi there", -1, -1), 0);
}

TEST_F(GraphicsText, ColourCodes)
{
    const Color red(255, 0, 0, 128);
    // A letter is 10 wide, so CD starts at 7 + 20 = 27 and the result is 40; the code between them
    // takes no width.
    EXPECT_EQ(g_.DrawColoredString(L"AB^FF0000^CD", 7, 9, 0, -1, true, 0, -1), 40);
    EXPECT_EQ(font_.draws, (std::vector<FontDraw>{{L"AB", 7, 9, Color(10, 20, 30, 128)}, {L"CD", 27, 9, red}}));
    EXPECT_EQ(g_.GetColor(), red) << "the colour stays as the last code set it";

    struct Case {
        std::wstring text;
        bool codes;
        std::vector<std::wstring> drawn;
        int width;
    };
    // A doubled caret draws one caret, a code cut short by the end of the text is not drawn, and
    // with codes off the carets are ordinary letters. The colour check after the loop reads what
    // the last case left, so that case has to stay last.
    const Case cases[] = {
        {L"A^^B", true, {L"A^B"}, 30},
        {L"AB^FF00", true, {L"AB"}, 20},
        {L"^FF0000^", false, {L"^FF0000^"}, 80},
        {L"^zz0000^A", true, {L"A"}, 10},
    };
    for (const Case& c : cases) {
        font_.draws.clear();
        g_.SetColorCodes(c.codes);
        EXPECT_EQ(g_.DrawColoredString(c.text, 0, 0, 0, -1, true, 0, -1), c.width);
        EXPECT_EQ(font_.Texts(), c.drawn);
    }
    EXPECT_EQ(font_.draws.back().color, Color(0, 0, 0, 128)) << "digits that are no hex digits count as 0";
}

TEST_F(GraphicsText, OldColourCodes)
{
    g_.SetColor(Color(1, 2, 3, 200));
    // Four draws for three letters: the empty text before the first code is drawn too, so A is at
    // index 1. The code o12345 starts like oldclr but counts as a colour, and comes out as 0, not
    // as 0x012345.
    g_.DrawColoredString(L"^00FF00^A^oldclr^B^o12345^C", 0, 0, 0, -1, true, 0, -1);
    ASSERT_EQ(font_.draws.size(), 4u);
    EXPECT_EQ(font_.draws[1].color, Color(0, 255, 0, 200));
    EXPECT_EQ(font_.draws[2].color, Color(1, 2, 3, 200));
    EXPECT_EQ(font_.draws[3].color, Color(0, 0, 0, 200));
    font_.draws.clear();
    // The last argument is the colour that oldclr goes back to; its top byte of 0 is not taken as
    // the alpha.
    g_.DrawColoredString(L"^oldclr^A", 0, 0, 0, -1, true, 0, -1, 0x00ABCDEF);
    EXPECT_EQ(font_.draws.back().color, Color(0xAB, 0xCD, 0xEF, 200)) << "the alpha stays";
}

TEST_F(GraphicsText, MeasuringLeavesTheColourAlone)
{
    EXPECT_EQ(g_.DrawColoredString(L"AB^FF0000^CD", 0, 0, 0, -1, false, 0, -1), 40);
    EXPECT_TRUE(font_.draws.empty());
    EXPECT_EQ(g_.GetColor(), Color(10, 20, 30, 128));
}

TEST_F(GraphicsText, JustificationRangesAndOffsets)
{
    struct Case {
        int justification;
        int offset;
        int length;
        int maxChars;
        int result;
        std::vector<FontDraw> drawn;
    };
    const Color c(10, 20, 30, 128);
    // In a width of 90 from 10, a text 40 wide is centred at 10 + (90 - 40) / 2 = 35 and
    // right-aligned at 10 + 50 = 60. The offset is held within the text, so 99 draws an empty
    // string and -5 starts at A. maxChars counts from the start of the text, not from the offset:
    // with a limit of 3, offset 2 leaves C, and offset 3 draws nothing and returns -1.
    const Case cases[] = {
        {0, 0, -1, -1, 40, {{L"ABCD", 35, 0, c}}},
        {1, 0, -1, -1, 40, {{L"ABCD", 60, 0, c}}},
        {-1, 1, 2, -1, 20, {{L"BC", 10, 0, c}}},
        {-1, 0, -1, 3, 30, {{L"ABC", 10, 0, c}}},
        {-1, 3, -1, 3, -1, {}},
        {-1, 2, 5, 3, 10, {{L"C", 10, 0, c}}},
        {-1, 99, -1, -1, 0, {{L"", 10, 0, c}}},
        {-1, -5, 2, -1, 20, {{L"AB", 10, 0, c}}},
    };
    for (const Case& k : cases) {
        font_.draws.clear();
        EXPECT_EQ(g_.DrawColoredStringRange(L"ABCD", 10, 0, 90, k.justification, true, k.offset, k.length,
                                            0xFFFFFFFF, k.maxChars),
                  k.result);
        EXPECT_EQ(font_.draws, k.drawn) << k.justification << " " << k.offset << " " << k.length << " " << k.maxChars;
    }
}

struct WrapCase {
    const char* name;
    std::wstring text;
    int width;
    int maxChars;
    std::vector<std::wstring> lines;
    int lineCount;  // lines in the height
    int widest;
};

// A case prints as its name, not byte by byte (its strings' unused bytes are never set).
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class GraphicsWrap : public GraphicsText, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(GraphicsWrap, LinesAndHeight)
{
    const WrapCase& c = GetParam();
    // Starts at a value that no case expects, so the empty text shows that 0 is written.
    int widest = -1;
    const int height = g_.DrawWordWrapped(Rect(4, 6, c.width, 100), c.text, -1, -1, &widest, c.maxChars);
    EXPECT_EQ(font_.Texts(), c.lines);
    // ascent - margin + descent + (lines - 1) * line spacing
    EXPECT_EQ(height, 8 - 1 + 3 + (c.lineCount - 1) * 13);
    EXPECT_EQ(widest, c.widest);
    EXPECT_EQ(g_.GetColor(), Color(10, 20, 30, 128));
    // Each line one line spacing below the one before, from the first baseline.
    int line = 0;
    int lastY = -1;
    for (const FontDraw& d : font_.draws) {
        // Colour codes can split a line into several draws at one y, so the line count goes up
        // only when y changes.
        if (d.y != lastY) {
            EXPECT_EQ(d.y, 6 + 7 + 13 * line++);
        }
        lastY = d.y;
    }
    // The measuring call takes no character limit, so it is compared only where the whole text is
    // wrapped.
    if (c.maxChars < 0) {
        int measuredWidest = -1;
        EXPECT_EQ(g_.MeasureWrappedHeight(c.width, c.text, -1, &measuredWidest), height);
        EXPECT_EQ(measuredWidest, widest);
    }
}

// Letters are 10 wide and spaces 5: AB CD needs 45 and wraps at 35, while AB with three spaces
// fits 35 exactly.
const WrapCase kWrapCases[] = {
    {"OneLine", L"AB CD", 100, -1, {L"AB CD"}, 1, 45},
    {"WrapsAtSpaces", L"AB CD EF", 35, -1, {L"AB", L"CD", L"EF"}, 3, 20},
    {"LeadingSpacesAfterAWrapDropped", L"AB      CD", 35, -1, {L"AB   ", L"CD"}, 2, 35},
    {"LongWordBrokenInside", L"ABCDEFGH", 35, -1, {L"ABC", L"DEF", L"GH"}, 3, 30},
    {"AtLeastOneCharacterPerLine", L"AB", 5, -1, {L"A", L"B"}, 2, 10},
    {"Newline", L"A\nB", 100, -1, {L"A", L"B"}, 2, 10},
    {"FinalNewlineCounts", L"A\n", 100, -1, {L"A"}, 2, 10},
    {"SpacesAfterNewlineKept", L"A\n  B", 100, -1, {L"A", L"  B"}, 2, 20},
    {"WholeTextWhenMaxCharsNegative", L"AB CD EF GH", 35, -1, {L"AB", L"CD", L"EF", L"GH"}, 4, 20},
    {"MaxCharsCutsTheText", L"AB CD EF", 35, 4, {L"AB", L"C"}, 2, 20},
    {"CodesHaveNoWidth", L"^FF0000^AB^00FF00^ CD", 25, -1, {L"AB", L"CD"}, 2, 20},
    {"EmptyHasNoLine", L"", 35, -1, {}, 0, 0},
};

// The name becomes part of the test's name, so GoogleTest needs it unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Table, GraphicsWrap, ::testing::ValuesIn(kWrapCases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(GraphicsText, WrappedLinesPositionsAndLineOffset)
{
    // Goes in as the start of the first line and comes back as the width of the last. After the
    // 20, AB CD would end at 65, so CD moves down a line. The first line counts as 20 + 20 = 40,
    // and CD EF is the widest with 45.
    int lineOffset = 20;
    int widest = 0;
    g_.DrawWordWrapped(Rect(4, 6, 45, 100), L"AB CD EF GH", 15, 0, &widest, -1, &lineOffset);
    const Color c(10, 20, 30, 128);
    // Centred in 45; the first line starts after the offset; baselines 7, 22, 37 below the top.
    EXPECT_EQ(font_.draws,
              (std::vector<FontDraw>{{L"AB", 4 + 20 + 12, 13, c}, {L"CD EF", 4, 28, c}, {L"GH", 4 + 12, 43, c}}));
    EXPECT_EQ(lineOffset, 20) << "the width of the last line";
    EXPECT_EQ(widest, 45) << "the first line counts from its offset";
}

TEST_F(GraphicsText, LinesAboveTheClipAreSkippedButCounted)
{
    g_.ClipRect(0, 40, 200, 100);
    // At 35 wide each pair gets its own line, as two would need 45. The height counts all five
    // lines, the skipped ones too: 10 + 4 * 15 = 70.
    const int height = g_.DrawWordWrapped(Rect(0, 0, 35, 100), L"AA BB CC DD EE", 15, -1);
    // Baselines 7, 22, 37, 52, 67: those broken at a space and above the clip less a line
    // spacing are not drawn; the last line is always drawn.
    EXPECT_EQ(font_.Texts(), (std::vector<std::wstring>{L"DD", L"EE"}));
    EXPECT_EQ(height, 7 + 3 + 4 * 15);
}

TEST_F(GraphicsText, OpaqueWhiteComesBackOnEveryLine)
{
    g_.SetColor(Color(255, 255, 255, 255));
    // The first line ends in red, so oldclr on the second must reach back to the white from before
    // the call, not to the colour its own line starts with.
    g_.DrawWordWrapped(Rect(0, 0, 25, 100), L"^FF0000^AA ^oldclr^BB", -1, -1);
    ASSERT_EQ(font_.Texts(), (std::vector<std::wstring>{L"AA", L"BB"}));
    EXPECT_EQ(font_.draws.back().color, Color(255, 255, 255, 255));
    EXPECT_EQ(g_.GetColor(), Color(255, 255, 255, 255));
}

}  // namespace
