// The list: sorted adds across linked columns, stable sorts both ways, zero padding, the
// hilite and click routing, the wheel through the scroll bar, removals and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "tests/framework/widgets/fixed_font.h"
#include "tests/framework/widgets/widget_test_support.h"

using namespace widgettest;

namespace {

// Turns each report into a short text with its arguments, so a test can compare content and order
// together.
class RecordingListListener : public Lumo::ListListener {
public:
    void OnListItemClicked(int, int line, int count) override
    {
        calls.push_back("click " + std::to_string(line) + "x" + std::to_string(count));
    }
    void OnListClosed(int id) override { calls.push_back("closed " + std::to_string(id)); }
    void OnListHighlightChanged(int, int oldIndex, int newIndex) override
    {
        calls.push_back("hilite " + std::to_string(oldIndex) + ">" + std::to_string(newIndex));
    }
    std::vector<std::string> calls;
};

using Lines = std::vector<std::wstring>;

TEST(ListLines, SortedAddsReturnTheirIndexAndFillTheOtherColumns)
{
    FixedFont font;
    Lumo::ListWidget names(1, &font, nullptr);
    Lumo::ListWidget scores(2, &font, nullptr);
    // The columns are linked in both directions because an add may start from either: names fills
    // scores, and further down scores fills names.
    names.childList = &scores;
    scores.parentList = &names;
    // The index returned is the place where the line landed, and it holds only until the next add:
    // "b" goes in at 0, then "a" takes 0 and pushes it to 1.
    EXPECT_EQ(names.AddLine(L"b", true), 0);
    EXPECT_EQ(names.AddLine(L"a", true), 0);
    EXPECT_EQ(names.AddLine(L"c", true), 2);
    EXPECT_EQ(names.lines, (Lines{L"a", L"b", L"c"}));
    EXPECT_EQ(scores.lines, (Lines{L"-", L"-", L"-"}));

    // Only the names column gets the new colour, while the next line is added through scores. Both
    // columns then show black, the colour of scores.
    names.SetColor(Lumo::ListWidget::kColorText, Lumo::Color(9, 9, 9));
    EXPECT_EQ(scores.AddLine(L"7", false), 3);
    EXPECT_EQ(names.lines[3], L"-");
    EXPECT_EQ(names.lineColors[3], Lumo::Color(0, 0, 0)) << "the colour is the adding list's";
    EXPECT_EQ(scores.lineColors[3], Lumo::Color(0, 0, 0));
}

TEST(ListLines, SortsAreStableBothWaysAndKeysJoinTheChildColumn)
{
    FixedFont font;
    Lumo::ListWidget names(1, &font, nullptr);
    Lumo::ListWidget scores(2, &font, nullptr);
    names.childList = &scores;
    scores.parentList = &names;
    // Keys are compared as text, where "12" would come before "7"; padded to three digits they are
    // "012" and "007" and sort by value.
    scores.zeroPadWidth = 3;
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {{L"x", L"12"}, {L"x", L"7"}, {L"a", L"5"}};
    for (const auto& row : rows) {
        const int at = names.AddLine(row.first, false);
        // The add has already put a filler in the scores column at this index, so the score
        // replaces it instead of being added.
        scores.SetLine(at, row.second);
    }
    EXPECT_EQ(scores.GetSortKey(0), L"012");
    EXPECT_EQ(scores.GetSortKey(1), L"007");
    EXPECT_EQ(names.GetSortKey(1), L"x007");
    names.keyFromChildFirst = true;
    EXPECT_EQ(names.GetSortKey(1), L"007x");
    // Put back so that the sorts below go by name first and use the score only between equal
    // names.
    names.keyFromChildFirst = false;

    names.SetSelection(0);
    // The keys are x012, x007 and a005, so the order becomes a005, x007, x012, and the scores move
    // along with their names.
    names.SortLines(true);
    EXPECT_EQ(names.lines, (Lines{L"a", L"x", L"x"}));
    EXPECT_EQ(scores.lines, (Lines{L"5", L"7", L"12"}));
    EXPECT_EQ(names.selectedIndex, 0) << "the selection keeps its index";
    names.SortLines(false);
    EXPECT_EQ(scores.lines, (Lines{L"12", L"7", L"5"}));

    // Equal keys keep their order.
    Lumo::ListWidget plain(3, &font, nullptr);
    for (const wchar_t* t : {L"b", L"a", L"b", L"a"})
        plain.AddLine(t, false);
    // The two b lines have the same text, so a colour marks the second. Sorting b, a, b, a gives
    // a, a, b, b, and the mark must end at index 3.
    plain.lineColors[2] = Lumo::Color(1, 1, 1);
    plain.SortLines(true);
    EXPECT_EQ(plain.lineColors[3], Lumo::Color(1, 1, 1)) << "the second b stays after the first";
}

TEST(ListLines, RemovalsKeepIndicesValid)
{
    FixedFont font;
    Lumo::ListWidget list(1, &font, nullptr);
    for (const wchar_t* t : {L"a", L"b", L"c"})
        list.AddLine(t, false);
    list.SetSelection(2);
    list.hiliteIndex = 1;
    // Selection and hilite are kept as plain indices and do not follow their lines: hilite 1 meant
    // "b" and now means "c", while selection 2 no longer exists among two lines.
    list.RemoveLine(0);
    EXPECT_EQ(list.lines, (Lines{L"b", L"c"}));
    EXPECT_EQ(list.hiliteIndex, 1);
    EXPECT_EQ(list.selectedIndex, -1) << "a selection past the end is dropped";
    list.RemoveLine(5);
    list.RemoveLine(-3);
    EXPECT_EQ(list.GetLineCount(), 2) << "indices that are not lines are refused";
    // Setting a colour on an index that is not a line must do nothing; there is no result to check
    // beyond getting past it.
    list.SetLineColor(-1, Lumo::Color(5, 5, 5));
    list.SetLineColor(9, Lumo::Color(5, 5, 5));
    list.RemoveAllLines();
    EXPECT_EQ(list.GetLineCount(), 0);
    EXPECT_EQ(list.hiliteIndex, -1);
    EXPECT_EQ(list.selectedIndex, -1);
}

class ListTest : public ManagerTest {
protected:
    void SetUp() override
    {
        list.Resize(0, 0, 60, 48);  // rows of 10: page size (48 - 8) / 10 = 4
        bar.ResizeScrollbar(60, 0, 10, 48);
        list.scrollbar = &bar;
        // The list worked out its page size before the bar was attached, so the bar is told by
        // hand. The lines are added after attaching, so their number reaches the bar.
        bar.SetPageSize(list.pageSize);
        manager->AddChild(&list);
        manager->AddChild(&bar);
        for (int i = 0; i < 20; ++i)
            list.AddLine(L"line" + std::to_wstring(i), false);
    }
    void TearDown() override
    {
        manager->RemoveChild(&bar);
        manager->RemoveChild(&list);
    }

    // Routes the scroll bar back to the list, as an owner that attaches one does.
    struct Relay : Lumo::ScrollListener {
        // Null until a test sets it, so position changes are dropped in the tests that don't need
        // scrolling.
        Lumo::ListWidget* list = nullptr;
        void OnScrollPositionChanged(int id, double position) override
        {
            if (list != nullptr)
                list->OnScrollPositionChanged(id, position);
        }
    };

    FixedFont font;
    RecordingListListener listener;
    Lumo::ListWidget list{5, &font, &listener};
    Relay relay;
    Lumo::ScrollbarWidget bar{9, &relay};
};

TEST_F(ListTest, ScrollBarFollowsTheLinesAndTheWheelMovesFiveLines)
{
    // Closes the loop: the wheel on the list moves the bar, the bar reports to the relay, and the
    // relay hands the position back to the list.
    relay.list = &list;
    EXPECT_EQ(list.pageSize, 4);
    EXPECT_EQ(bar.maxValue, 20);
    EXPECT_EQ(bar.pageSize, 4);
    manager->SetFocus(&list);
    manager->OnMouseWheel(-120);
    EXPECT_EQ(list.position, 5);
    manager->OnMouseWheel(-120);
    manager->OnMouseWheel(-120);
    manager->OnMouseWheel(-120);
    // Four notches of five lines would give 20, but the last page starts at 20 - 4 = 16. The notch
    // back counts from there, to 11.
    EXPECT_EQ(list.position, 16) << "clamped by the scroll bar";
    manager->OnMouseWheel(120);
    EXPECT_EQ(list.position, 11);
}

TEST_F(ListTest, HiliteFollowsTheMouseAndClicksReportTheHilitedLine)
{
    manager->OnMouseMove(10, 5);  // (5 - 4) / 10 -> line 0
    manager->OnMouseMove(10, 6);
    manager->OnMouseMove(10, 25);  // line 2
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"hilite -1>0", "hilite 0>2"}));
    EXPECT_EQ(host.cursors.back(), Lumo::WidgetHost::kCursorHand);
    manager->OnMouseDown(10, 25, 2);
    EXPECT_EQ(listener.calls.back(), "click 2x2");
    EXPECT_EQ(list.selectedIndex, -1) << "a press leaves the selection to the owner";
    manager->OnMouseUp(10, 25, 1);
    // Outside both widgets, so the hilite is cleared and the arrow cursor returns.
    manager->OnMouseMove(200, 200);
    EXPECT_EQ(listener.calls.back(), "hilite 2>-1");
    EXPECT_EQ(host.cursors.back(), Lumo::WidgetHost::kCursorArrow);
}

TEST_F(ListTest, LeavingTheTreeTellsTheListener)
{
    manager->RemoveChild(&list);
    EXPECT_EQ(listener.calls.back(), "closed 5");
    // Put back because TearDown removes the list again.
    manager->AddChild(&list);
}

TEST(ListGeometry, RowsWithoutHeightHoldNoLine)
{
    // A line height of 0 would mean dividing by zero for the page size and the row under a point;
    // instead the page size is 1 and no line is found.
    FixedFont font(6, 0, 0);
    Lumo::ListWidget list(1, &font, nullptr);
    list.AddLine(L"a", false);
    list.Resize(0, 0, 50, 50);
    EXPECT_EQ(list.pageSize, 1);
    EXPECT_EQ(list.LineAt(10, 10), -1);
}

TEST(ListDrawing, SelectedRowIsFilledAndHilitedTextColoured)
{
    FixedFont font;
    Lumo::ListWidget list(1, &font, nullptr);
    list.Resize(0, 0, 60, 48);
    for (const wchar_t* t : {L"aa", L"bb", L"cc"})
        list.AddLine(t, false);
    list.SetSelection(1);
    list.hiliteIndex = 2;
    Lumo::MemoryImage target;
    target.CreateEmpty(60, 48);
    Lumo::Graphics g(&target);
    list.Draw(&g);
    // Row 1 covers y 14..23. The text "bb" ends before x 16, so x 50 shows only the row fill,
    // while x 5 lies inside the first character.
    EXPECT_EQ(target.GetPixel(50, 15), Lumo::Color(0, 0, 128)) << "selected row fill";
    EXPECT_EQ(target.GetPixel(5, 15), Lumo::Color(255, 255, 255)) << "selected text";
    EXPECT_EQ(target.GetPixel(5, 25), Lumo::Color(0, 192, 0)) << "hilited text";
    EXPECT_EQ(target.GetPixel(5, 5), Lumo::Color(0, 0, 0)) << "plain text";
    ASSERT_EQ(font.drawn.size(), 3u);
    EXPECT_EQ(font.drawn[0].y, 4 + 8);

    list.justification = 1;
    // The font's record grows with every draw, so it is emptied to make entry 0 the first line of
    // the new drawing.
    font.drawn.clear();
    list.Draw(&g);
    // Two characters are 12 wide, so centred text starts at 24; right-justified text below starts
    // at 44, keeping the 4 pixel margin.
    EXPECT_EQ(font.drawn[0].x, (60 - 12) / 2);
    list.justification = 2;
    font.drawn.clear();
    list.Draw(&g);
    EXPECT_EQ(font.drawn[0].x, 60 - 12 - 4);
}

}  // namespace
