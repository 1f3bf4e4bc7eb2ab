// The multi-line text box: lines made by Return and by wrapping, the caret's keys, the limit
// that counts a line break as CR LF, the clipboard, the mouse, the scroll bar that follows the
// caret and the wheel, and what it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/MultiLineEditWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

using Line = Lumo::MultiLineEditWidget::Line;

constexpr int kBoxBackspace = 8;
constexpr int kBoxReturn = 13;
constexpr int kBoxPageUp = 33;
constexpr int kBoxPageDown = 34;
constexpr int kBoxEnd = 35;
constexpr int kBoxHome = 36;
constexpr int kBoxLeft = 37;
constexpr int kBoxUp = 38;
constexpr int kBoxRight = 39;
constexpr int kBoxDown = 40;
constexpr int kBoxDelete = 46;

// The box is 100 x 54 in a 200 x 200 manager: with the test font (6 pixels a character, 10 a
// line) its text area holds 12 characters a line (77 pixels) and 5 lines.
class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.Resize(0, 0, 100, 54);
        box.SetFont(&font);
        manager->AddChild(&box);
        manager->SetFocus(&box);
    }
    void TearDown() override { manager->RemoveChild(&box); }

    // Keys and characters arrive as the window gives them: a key, then its character.
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text) {
            if (c == L'\n') {
                Key(kBoxReturn);
                manager->OnChar(L'\r');
            } else {
                manager->OnChar(c);
            }
        }
    }
    void Key(int key, bool shift = false, bool ctrl = false) { PressKey(*manager, key, shift, ctrl); }
    void Ctrl(wchar_t letter) { PressCtrl(*manager, letter); }
    void Click(int px, int py)
    {
        manager->OnMouseMove(px, py);
        manager->OnMouseDown(px, py, 1);
        manager->OnMouseUp(px, py, 1);
    }

    FakeHost host;
    std::unique_ptr<Lumo::WidgetManager> manager = MakeManager(&host, 200, 200);
    FixedFont font;
    Lumo::MultiLineEditWidget box{7};
};

TEST_F(TextBoxTest, ReturnStartsALineAndTheTextComesOutWithCrLf)
{
    Type(L"ab\ncd");
    EXPECT_EQ(box.Text(), L"ab\ncd");
    EXPECT_EQ(box.GetText(), L"ab\r\ncd");
    EXPECT_EQ(box.GetTextLength(), 6);
    EXPECT_EQ(box.GetLines(), (std::vector<Line>{{0, 2}, {3, 5}}));
    EXPECT_EQ(box.GetCursor(), 5);
    EXPECT_EQ(box.GetCursorLine(), 1);
    // Control characters typed as characters stay out; their keys do the work.
    Type(std::wstring(L"\x08\x09\x1B\x7F\x0D", 5));
    EXPECT_EQ(box.Text(), L"ab\ncd");
    // Backspace at a line's start joins it to the line before.
    Key(kBoxHome);
    Key(kBoxBackspace);
    EXPECT_EQ(box.GetText(), L"abcd");
    Key(kBoxDelete);
    EXPECT_EQ(box.GetText(), L"abd");
    box.SetText(L"one\r\ntwo\rthree\nfour");
    EXPECT_EQ(box.Text(), L"one\ntwo\nthree\nfour");
    EXPECT_EQ(box.GetCursor(), 0);
}

TEST_F(TextBoxTest, LinesWrapAtTheBoxsWidth)
{
    const struct {
        const wchar_t* text;
        std::vector<Line> lines;
    } cases[] = {
        {L"", {{0, 0}}},
        {L"hello world", {{0, 11}}},
        // After the last blank that fits.
        {L"hello world foo", {{0, 12}, {12, 15}}},
        {L"one two three four five", {{0, 8}, {8, 19}, {19, 23}}},
        // A word longer than a line breaks inside it.
        {L"abcdefghijklmnopqrstuvwxyz", {{0, 12}, {12, 24}, {24, 26}}},
        // A blank that does not fit stays at the end of its line.
        {L"abcdefghijkl m", {{0, 13}, {13, 14}}},
        {L"a\n\nb", {{0, 1}, {2, 2}, {3, 4}}},
        {L"ab\n", {{0, 2}, {3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        box.SetText(c.text);
        EXPECT_EQ(box.GetLines(), c.lines);
    }
    // A narrower box wraps anew.
    box.SetText(L"hello world");
    box.Resize(0, 0, 70, 54);
    EXPECT_EQ(box.GetLines(), (std::vector<Line>{{0, 6}, {6, 11}}));
}

TEST_F(TextBoxTest, TheCaretsKeys)
{
    // Lines: "hello world " (0-12, wrapped), "foo" (12-15), "bar" (16-19).
    const std::wstring text = L"hello world foo\nbar";
    const struct {
        const char* name;
        int cursor;
        std::vector<int> keys;
        bool shift;
        bool ctrl;
        int expectCursor;
        int expectAnchor;
        int expectLine;
    } cases[] = {
        {"Up keeps the column", 14, {kBoxUp}, false, false, 2, -1, 0},
        {"Down keeps the column", 2, {kBoxDown}, false, false, 14, -1, 1},
        {"Down onto a shorter line ends at its end", 8, {kBoxDown}, false, false, 15, -1, 1},
        {"the column comes back on a longer line", 8, {kBoxDown, kBoxUp}, false, false, 8, -1, 0},
        {"Down on the last line stays", 17, {kBoxDown}, false, false, 17, -1, 2},
        {"Up on the first line stays", 3, {kBoxUp}, false, false, 3, -1, 0},
        {"Home goes to the shown line's start", 14, {kBoxHome}, false, false, 12, -1, 1},
        {"End of a line that a break ends", 12, {kBoxEnd}, false, false, 15, -1, 1},
        // The index ends the wrapped line and starts the next one: the caret stays on the first.
        {"End of a wrapped line", 2, {kBoxEnd}, false, false, 12, -1, 0},
        {"Home after End stays on the wrapped line", 2, {kBoxEnd, kBoxHome}, false, false, 0, -1, 0},
        {"Ctrl+End", 2, {kBoxEnd}, false, true, 19, -1, 2},
        {"Ctrl+Home", 17, {kBoxHome}, false, true, 0, -1, 0},
        {"Left at the start", 0, {kBoxLeft}, false, false, 0, -1, 0},
        {"Right at the end", 19, {kBoxRight}, false, false, 19, -1, 2},
        {"Right over a line break", 15, {kBoxRight}, false, false, 16, -1, 2},
        {"Shift+Right selects", 0, {kBoxRight, kBoxRight}, true, false, 2, 0, 0},
        {"Shift+Down selects to the next line", 2, {kBoxDown}, true, false, 14, 2, 1},
        {"Shift+End selects to the line's end", 13, {kBoxEnd}, true, false, 15, 13, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.SetText(text);
        box.Select(-1, c.cursor);
        for (int key : c.keys)
            Key(key, c.shift, c.ctrl);
        EXPECT_EQ(box.GetCursor(), c.expectCursor);
        EXPECT_EQ(box.GetAnchor(), c.expectAnchor);
        EXPECT_EQ(box.GetCursorLine(), c.expectLine);
    }
    // Left and Right without Shift end a selection at its start or its end.
    box.Select(3, 9);
    Key(kBoxLeft);
    EXPECT_EQ(box.GetCursor(), 3);
    EXPECT_EQ(box.GetAnchor(), -1);
    box.Select(9, 3);
    Key(kBoxRight);
    EXPECT_EQ(box.GetCursor(), 9);
    EXPECT_EQ(box.GetAnchor(), -1);
}

TEST_F(TextBoxTest, TheLimitCountsALineBreakAsTwoCharacters)
{
    box.maxChars = 10;
    Type(L"abcd\nefghij");
    EXPECT_EQ(box.GetText(), L"abcd\r\nefgh");
    EXPECT_EQ(box.GetTextLength(), 10);
    // Full: nothing more goes in, a line break neither.
    Type(L"\nx");
    EXPECT_EQ(box.GetText(), L"abcd\r\nefgh");
    // One character of room does not take a line break, but a character.
    Key(kBoxBackspace);
    Type(L"\n");
    EXPECT_EQ(box.GetText(), L"abcd\r\nefg");
    Type(L"z");
    EXPECT_EQ(box.GetText(), L"abcd\r\nefgz");
    // A selection makes room for what replaces it; a paste takes what fits.
    box.Select(0, 4);
    host.clipboard = L"1\r\n2345";
    Ctrl(L'v');
    EXPECT_EQ(box.GetText(), L"1\r\n2\r\nefgz");
    EXPECT_EQ(box.GetTextLength(), 10);
}

TEST_F(TextBoxTest, SelectionAndTheClipboard)
{
    Type(L"first line\nsecond");
    Ctrl(L'a');
    EXPECT_EQ(box.GetAnchor(), 0);
    EXPECT_EQ(box.GetCursor(), 17);
    Ctrl(L'c');
    EXPECT_EQ(host.clipboard, L"first line\nsecond");
    // Typing replaces the selection.
    Type(L"x");
    EXPECT_EQ(box.GetText(), L"x");
    // A paste keeps its line breaks, whichever form they have, and leaves out control
    // characters.
    host.clipboard = L"one\r\ntwo\rthree\n\x01" L"four\t";
    Ctrl(L'v');
    EXPECT_EQ(box.GetText(), L"xone\r\ntwo\r\nthree\r\nfour");
    // Shift and the arrows select across a line break; Ctrl+X cuts it out.
    box.Select(-1, 3);
    Key(kBoxRight, true);
    Key(kBoxRight, true);
    Key(kBoxRight, true);
    Ctrl(L'x');
    EXPECT_EQ(host.clipboard, L"e\nt");
    EXPECT_EQ(box.GetText(), L"xonwo\r\nthree\r\nfour");
    // Backspace takes a selection whole.
    box.Select(0, 6);
    Key(kBoxBackspace);
    EXPECT_EQ(box.GetText(), L"three\r\nfour");
    // An empty clipboard pastes nothing and keeps the selection.
    host.clipboard.clear();
    box.Select(0, 2);
    Ctrl(L'v');
    EXPECT_EQ(box.GetText(), L"three\r\nfour");
    EXPECT_EQ(box.GetAnchor(), 0);
}

TEST_F(TextBoxTest, TheMousePlacesTheCaretAndDragsASelection)
{
    manager->SetFocus(nullptr);
    box.SetText(L"hello world foo\nbar");
    // Lines start at y 2, 10 pixels each; characters at x 4, 6 pixels each.
    Click(4 + 6 * 2 + 1, 2 + 10 + 5);
    EXPECT_TRUE(box.focused) << "a press gives the box the focus";
    EXPECT_EQ(box.GetCursor(), 14);
    EXPECT_EQ(box.GetCursorLine(), 1);
    // Right of a wrapped line: its end, shown on it.
    Click(80, 5);
    EXPECT_EQ(box.GetCursor(), 12);
    EXPECT_EQ(box.GetCursorLine(), 0);
    // Below the last line: the last line.
    Click(4 + 6, 45);
    EXPECT_EQ(box.GetCursor(), 17);
    // A drag from "ello" to "ba" selects across the lines.
    manager->OnMouseMove(4 + 6 + 1, 5);
    manager->OnMouseDown(4 + 6 + 1, 5, 1);
    manager->OnMouseMove(4 + 12 + 1, 25);
    manager->OnMouseUp(4 + 12 + 1, 25, 1);
    EXPECT_EQ(box.GetAnchor(), 1);
    EXPECT_EQ(box.GetCursor(), 18);
    EXPECT_EQ(host.cursors.front(), Lumo::WidgetHost::kCursorText);
}

TEST_F(TextBoxTest, TheScrollBarFollowsTheCaretTheWheelAndItsOwnArrows)
{
    std::wstring text;
    for (int i = 0; i < 20; ++i)
        text += std::wstring(1, static_cast<wchar_t>(L'a' + i)) + (i < 19 ? L"\n" : L"");
    box.SetText(text);
    Lumo::ScrollbarWidget* bar = box.GetScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Lumo::Rect(bar->x, bar->y, bar->width, bar->height), Lumo::Rect(83, 1, 16, 52));
    EXPECT_EQ(bar->maxValue, 20);
    EXPECT_EQ(bar->pageSize, 5);
    EXPECT_EQ(box.GetVisibleLineCount(), 5);

    const struct {
        const char* name;
        int key;
        bool ctrl;
        int cursorLine;
        int firstLine;
    } steps[] = {
        {"Down within the view", kBoxDown, false, 1, 0},
        {"Ctrl+End scrolls to the last line", kBoxEnd, true, 19, 15},
        {"Page Up moves view and caret a box of lines", kBoxPageUp, false, 14, 10},
        {"Page Up again", kBoxPageUp, false, 9, 5},
        {"Up inside the view", kBoxUp, false, 8, 5},
        {"Page Down", kBoxPageDown, false, 13, 10},
        {"Ctrl+Home", kBoxHome, true, 0, 0},
        {"Page Up at the top stays", kBoxPageUp, false, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Key(step.key, false, step.ctrl);
        EXPECT_EQ(box.GetCursorLine(), step.cursorLine);
        EXPECT_EQ(box.GetFirstVisibleLine(), step.firstLine);
        EXPECT_EQ(bar->value, step.firstLine);
    }
    // The wheel scrolls the view (three lines a notch), not the caret, and stops at the ends.
    manager->OnMouseWheel(-120);
    EXPECT_EQ(box.GetFirstVisibleLine(), 3);
    EXPECT_EQ(box.GetCursorLine(), 0);
    for (int i = 0; i < 10; ++i)
        manager->OnMouseWheel(-120);
    EXPECT_EQ(box.GetFirstVisibleLine(), 15);
    manager->OnMouseWheel(120);
    EXPECT_EQ(box.GetFirstVisibleLine(), 12);
    // The bar's up arrow, pressed in the box, scrolls a line; the thumb where it is dragged.
    Click(bar->x + 8, bar->y + 8);
    EXPECT_EQ(box.GetFirstVisibleLine(), 11);
    EXPECT_TRUE(box.focused) << "the bar leaves the focus with the box";
    bar->SetValue(6.4);
    EXPECT_EQ(box.GetFirstVisibleLine(), 6);
    // Typing brings the caret back into view.
    Type(L"x");
    EXPECT_EQ(box.GetFirstVisibleLine(), 0);
    // Text that fits needs no scrolling.
    box.SetText(L"short");
    EXPECT_TRUE(bar->disabled);
    EXPECT_EQ(box.GetFirstVisibleLine(), 0);
}

TEST_F(TextBoxTest, DrawsItsLinesTheSelectionAndTheCaret)
{
    box.SetText(L"ab\ncd");
    box.Select(1, 4);  // "b", the line break and "c"
    Lumo::MemoryImage target;
    target.CreateEmpty(100, 54);
    Lumo::Graphics g(&target);
    box.Draw(&g);
    // Characters 6 wide from x 4, cells 5 wide; line 1 rows 2..9 (text) of 2..11, line 2 rows
    // 12..19 of 12..21.
    const Lumo::Color black(0, 0, 0);
    const Lumo::Color white(255, 255, 255);
    EXPECT_EQ(target.GetPixel(0, 0), black) << "outline";
    EXPECT_EQ(target.GetPixel(6, 5), black) << "'a' unselected";
    EXPECT_EQ(target.GetPixel(9, 5), white) << "background after 'a'";
    EXPECT_EQ(target.GetPixel(12, 5), white) << "'b' selected";
    EXPECT_EQ(target.GetPixel(15, 5), black) << "selection fill beside 'b'";
    EXPECT_EQ(target.GetPixel(17, 5), white) << "the selection ends with the line's text";
    EXPECT_EQ(target.GetPixel(6, 15), white) << "'c' selected";
    EXPECT_EQ(target.GetPixel(9, 15), black) << "selection fill beside 'c'";
    EXPECT_EQ(target.GetPixel(12, 15), black) << "'d' unselected";
    EXPECT_EQ(target.GetPixel(15, 15), white) << "background after 'd'";

    // Without a selection: the caret, a column of one pixel on its line, while it shows.
    box.Select(-1, 5);
    box.Draw(&g);
    EXPECT_EQ(target.GetPixel(16, 13), black) << "caret after 'd'";
    EXPECT_EQ(target.GetPixel(15, 13), white);
    EXPECT_EQ(target.GetPixel(17, 13), white);
    EXPECT_EQ(target.GetPixel(15, 5), white) << "no selection left";
    // Scrolled, the first line shown is drawn at the top.
    box.SetText(L"a\nb\nc\nd\ne\nf\ngh");
    box.Select(-1, 14);
    box.Draw(&g);
    EXPECT_EQ(box.GetFirstVisibleLine(), 2);
    EXPECT_EQ(target.GetPixel(12, 5 + 10 * 4), black) << "'h' on the fifth row";
    EXPECT_EQ(target.GetPixel(12, 5), white) << "only 'c' on the first row";
}

TEST(TextBoxFont, WithoutAFontOfItsOwnItTakesTheWindowSystemsDefault)
{
    FakeHost host;
    host.makeFont = [] { return new FixedFont(); };
    auto manager = MakeManager(&host, 200, 200);
    Lumo::MultiLineEditWidget box(1);
    box.Resize(0, 0, 100, 54);
    manager->AddChild(&box);
    // Characters measure with the font the box will draw in.
    manager->SetFocus(&box);
    manager->OnChar(L'q');
    EXPECT_EQ(box.GetText(), L"q");
    EXPECT_EQ(host.systemFonts, std::vector<std::string>{"Arial Unicode MS 10"});
    manager->RemoveChild(&box);
}

}  // namespace
