// The text helpers of widgets: positions, colours and returned rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/widgets/Widget.h"
#include "tests/support/recording_font.h"

namespace {

using Draw = test_support::RecordingFont::Draw;
using Lumo::Color;
using Lumo::Rect;

// Checks the text helpers of Lumo::Widget by what they draw and return. A 100 x 40 widget draws
// through a Graphics made on nullptr, and the recording font keeps each string with its position
// and colour. The fixture sets font and colour for each test, and the recorded draws are cleared
// before a later comparison so that it sees its own calls alone.
class WidgetText : public ::testing::Test {
protected:
    WidgetText() : graphics_(nullptr)
    {
        widget_.Resize(0, 0, 100, 40);
        graphics_.SetFont(&font_);  // ascent 8, height 11, line spacing 13, margin 1
        graphics_.SetColor(Color(1, 2, 3));
    }

    Lumo::Widget widget_;
    test_support::RecordingFont font_;
    Lumo::Graphics graphics_;
};

TEST_F(WidgetText, CenteredLine)
{
    struct Case {
        std::wstring text;
        int y;
        Rect rect;
    };
    // Each letter is 10 wide and y is the baseline, 8 below the top. ABC at 20 gives x = (100 -
    // 30) / 2 = 35 and top 20 - 8 = 12; thirteen letters overflow the widget evenly and start at
    // -15.
    const Case cases[] = {
        {L"ABC", 20, Rect(35, 12, 30, 11)},
        {L"ABCD", 9, Rect(30, 1, 40, 11)},
        {L"", 9, Rect(50, 1, 0, 11)},
        {std::wstring(13, L'W'), 9, Rect(-15, 1, 130, 11)},
    };
    for (const Case& c : cases) {
        font_.draws.clear();
        EXPECT_EQ(widget_.DrawCenteredLine(&graphics_, c.y, c.text), c.rect);
        EXPECT_EQ(font_.draws, (std::vector<Draw>{{c.text, c.rect.x, c.y, Color(1, 2, 3)}}));
    }
}

TEST_F(WidgetText, CenteredLineShadowed)
{
    struct Case {
        Lumo::Point offset;
        Rect rect;
    };
    // The result covers text and shadow together: for (-1, 4) x runs from 34 to 65 and y from 12
    // to 27, so 31 x 15.
    const Case cases[] = {
        {{2, 3}, Rect(35, 12, 32, 14)},
        {{-2, -3}, Rect(33, 9, 32, 14)},
        {{0, 0}, Rect(35, 12, 30, 11)},
        {{-1, 4}, Rect(34, 12, 31, 15)},
    };
    const Color text(255, 255, 0), shadow(0, 0, 0, 128);
    for (const Case& c : cases) {
        font_.draws.clear();
        EXPECT_EQ(widget_.DrawCenteredLineShadowed(&graphics_, 20, L"ABC", text, shadow, c.offset), c.rect);
        EXPECT_EQ(font_.draws, (std::vector<Draw>{{L"ABC", 35 + c.offset.x, 20 + c.offset.y, shadow},
                                                  {L"ABC", 35, 20, text}}));
    }
}

TEST_F(WidgetText, ColourCodedHelpersSwitchCodesOnForTheCall)
{
    graphics_.SetColorCodes(false);
    // The code takes no width, so ABC is 30 wide and ends at 5 + 60 = 65.
    EXPECT_EQ(widget_.DrawTextAt(&graphics_, L"A^FF0000^BC", 5, 9, 60, 1, true, 0, -1), 30);
    EXPECT_EQ(font_.draws, (std::vector<Draw>{{L"A", 35, 9, Color(1, 2, 3)}, {L"BC", 45, 9, Color(255, 0, 0)}}));
    EXPECT_FALSE(graphics_.GetColorCodes());
    EXPECT_EQ(widget_.DrawTextAt(&graphics_, L"ABCD", 0, 0, 0, -1, false, 1, 2), 20);

    font_.draws.clear();
    graphics_.SetColor(Color(1, 2, 3));
    const int height = widget_.DrawWrappedText(&graphics_, Rect(0, 0, 35, 100), L"^00FF00^AB CD", -1, -1);
    // The first line counts 10 and each further one adds the line spacing, here the font's 13 for
    // -1.
    EXPECT_EQ(height, 7 + 3 + 13);
    EXPECT_EQ(font_.Texts(), (std::vector<std::wstring>{L"AB", L"CD"}));
    EXPECT_FALSE(graphics_.GetColorCodes());
    EXPECT_EQ(graphics_.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(widget_.MeasureWrappedHeight(&graphics_, 35, L"AB CD EF", 20), 7 + 3 + 2 * 20);
}

}  // namespace
