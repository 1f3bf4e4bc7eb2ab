/*
 * Keeps lines of text with a colour each and draws them as rows, alone or as one column of a
 * table. Calls that add, remove, sort, colour, select or hilite climb to the top column and then
 * walk down the child links, so one index means the same row in each column; SetLine changes only
 * its own column. Scrolling runs the other way round: the wheel sets the scroll bar's value, and
 * the new position arrives in OnScrollPositionChanged, which hands it down the child columns.
 * LineAt and Draw both turn that position into rows and must use the same arithmetic.
 */
#include "framework/widgets/ListWidget.h"

#include <algorithm>
#include <memory>

#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

namespace {

// The rows stand in ColorIndex order, because GetColor is asked with those values. The constructor
// passes the row count by hand, so a new row needs that 6 changed as well.
const int kListColors[][3] = {
    {255, 255, 255},  // background
    {255, 255, 255},  // outline
    {0, 0, 0},        // text of new lines
    {0, 192, 0},      // text of the hilited line
    {0, 0, 128},      // fill of the selected row
    {255, 255, 255},  // text of the selected line
};

// Resize and GetOptimalHeight write the top and bottom margins together as a plain 8, so a change
// here has to be made there too.
constexpr int kListMargin = 4;
constexpr int kWheelLines = 5;

}  // namespace

// The row height is taken from the font once, here. A font assigned later does not change it
// unless itemHeight is set to -1, which makes GetRowHeight ask the current font.
ListWidget::ListWidget(int listId, Font* listFont, ListListener* listListener)
    : id(listId), font(listFont), listener(listListener), itemHeight(listFont != nullptr ? listFont->GetHeight() : -1)
{
    SetColorTableRGB(kListColors, 6);
}

ListWidget* ListWidget::TopOfChain()
{
    ListWidget* top = this;
    // A chain is a plain line of columns; the walk stops should the links ever loop.
    for (int guard = 0; top->parentList != nullptr && top->parentList != this && guard < 4096; ++guard)
        top = top->parentList;
    return top;
}

// Visits every column of this list's table, from the top one down through the child links.
template <typename Visit>
static void ForEachColumn(ListWidget* top, Visit visit)
{
    // The guard ends the walk after 4096 columns, and the test against the top ends it as soon as
    // the links lead back there.
    int guard = 0;
    for (ListWidget* column = top; column != nullptr && guard < 4096; column = column->childList, ++guard) {
        visit(column);
        if (column->childList == top)
            break;
    }
}

void ListWidget::SetAppCursor(int cursorNumber)
{
    if (manager != nullptr && manager->app != nullptr)
        manager->app->SetCursor(cursorNumber);
}

void ListWidget::UpdateScrollbarRange()
{
    if (scrollbar != nullptr)
        scrollbar->SetMaxValue(static_cast<double>(lines.size()));
}

// The key covers this column and those below it, since the recursion follows childList only;
// columns above the one being sorted have no say.
std::wstring ListWidget::GetSortKey(int index)
{
    std::wstring key = GetLine(index);
    // Keys are compared as text, so numbers need equal length: with a zeroPadWidth of 3, "9" and
    // "10" become "009" and "010" and sort by value. Longer lines are left as they are.
    if (static_cast<int>(key.size()) < zeroPadWidth)
        key.insert(0, static_cast<std::size_t>(zeroPadWidth) - key.size(), L'0');
    if (childList != nullptr) {
        const std::wstring childKey = childList->GetSortKey(index);
        key = keyFromChildFirst ? childKey + key : key + childKey;
    }
    return key;
}

void ListWidget::SortLines(bool ascending)
{
    const int count = GetLineCount();
    std::vector<std::wstring> keys;
    std::vector<int> order;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        keys.push_back(GetSortKey(i));
        order.push_back(i);
    }
    for (int pass = 1; pass < count; ++pass) {
        // Each pass carries its largest remaining key (smallest when descending) to the end, so
        // the next can stop one earlier. Only a strict difference swaps, which keeps equal keys in
        // their old order.
        for (int j = 0; j < count - pass; ++j) {
            const int cmp = keys[j].compare(keys[j + 1]);
            if (ascending ? cmp > 0 : cmp < 0) {
                std::swap(keys[j], keys[j + 1]);
                std::swap(order[j], order[j + 1]);
            }
        }
    }
    // Each column ends up with as many lines as the one being sorted; where it had no line or
    // colour at an index, it gets an empty string or a default colour.
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        std::vector<std::wstring> newLines;
        std::vector<Color> newColors;
        for (int from : order) {
            const auto at = static_cast<std::size_t>(from);
            newLines.push_back(at < column->lines.size() ? column->lines[at] : std::wstring());
            newColors.push_back(at < column->lineColors.size() ? column->lineColors[at] : Color());
        }
        column->lines.swap(newLines);
        column->lineColors.swap(newColors);
        column->MarkDirty();
    });
}

// An index outside the list gives an empty string, which a caller cannot tell from an empty line.
std::wstring ListWidget::GetLine(int index)
{
    if (index < 0 || index >= GetLineCount())
        return {};
    return lines[static_cast<std::size_t>(index)];
}

int ListWidget::AddLine(const std::wstring& text, bool sorted)
{
    int at = GetLineCount();
    // Finds the first line greater than the new text, so the column must already be in ascending
    // order. Equal lines stay ahead: adding "b" to a, b, b, c returns 3. The plain text is
    // compared here, without the padding or child keys SortLines uses.
    if (sorted) {
        for (int i = 0; i < GetLineCount(); ++i) {
            if (lines[static_cast<std::size_t>(i)].compare(text) > 0) {
                at = i;
                break;
            }
        }
    }
    const Color newColor = GetColor(kColorText);
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        // A column shorter than this one gets its line at its end, because inserting past the end
        // of a vector is undefined.
        const auto where = std::min(static_cast<std::size_t>(at), column->lines.size());
        column->lines.insert(column->lines.begin() + static_cast<std::ptrdiff_t>(where),
                             column == this ? text : std::wstring(L"-"));
        const auto colorWhere = std::min(static_cast<std::size_t>(at), column->lineColors.size());
        column->lineColors.insert(column->lineColors.begin() + static_cast<std::ptrdiff_t>(colorWhere), newColor);
        column->MarkDirty();
    });
    UpdateScrollbarRange();
    return at;
}

void ListWidget::SetLine(int index, const std::wstring& text)
{
    if (index < 0 || index >= GetLineCount())
        return;
    lines[static_cast<std::size_t>(index)] = text;
    MarkDirty();
}

int ListWidget::GetLineCount()
{
    return static_cast<int>(lines.size());
}

int ListWidget::FindLine(const std::wstring& text)
{
    // Exact, case-sensitive match; of duplicate lines the first is found, so SetLineColorByText
    // colours only that one.
    for (int i = 0; i < GetLineCount(); ++i) {
        if (lines[static_cast<std::size_t>(i)] == text)
            return i;
    }
    return -1;
}

void ListWidget::SetLineColorByText(const std::wstring& text, const Color& color)
{
    // When the text is not found, FindLine's -1 is refused by SetLineColor and nothing changes.
    SetLineColor(FindLine(text), color);
}

void ListWidget::SetLineColor(int index, const Color& color)
{
    if (index < 0 || index >= GetLineCount())
        return;
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        if (static_cast<std::size_t>(index) < column->lineColors.size())
            column->lineColors[static_cast<std::size_t>(index)] = color;
        column->MarkDirty();
    });
}

void ListWidget::RemoveLine(int index)
{
    // An index of -1, such as a failed FindLine, removes nothing and only refreshes the scroll
    // bar's range.
    if (index != -1) {
        if (index < 0 || index >= GetLineCount())
            return;
        ForEachColumn(TopOfChain(), [&](ListWidget* column) {
            const auto at = static_cast<std::size_t>(index);
            if (at < column->lines.size())
                column->lines.erase(column->lines.begin() + static_cast<std::ptrdiff_t>(at));
            if (at < column->lineColors.size())
                column->lineColors.erase(column->lineColors.begin() + static_cast<std::ptrdiff_t>(at));
            // Indices past the end would report a line that is gone.
            const int count = column->GetLineCount();
            if (column->hiliteIndex >= count)
                column->hiliteIndex = -1;
            if (column->selectedIndex >= count)
                column->selectedIndex = -1;
            column->MarkDirty();
        });
    }
    UpdateScrollbarRange();
}

void ListWidget::RemoveAllLines()
{
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        column->lines.clear();
        column->lineColors.clear();
        column->selectedIndex = -1;
        column->hiliteIndex = -1;
        column->MarkDirty();
    });
    if (scrollbar != nullptr)
        scrollbar->SetMaxValue(0);
}

int ListWidget::GetOptimalWidth()
{
    int widest = 0;
    if (font != nullptr) {
        for (const auto& line : lines)
            widest = std::max(widest, font->MeasureString(line));
    }
    return widest + 16;
}

int ListWidget::GetOptimalHeight()
{
    // Three lines of 15 pixels need 53: 45 for the rows and 8 for the two margins.
    return GetRowHeight() * GetLineCount() + 8;
}

void ListWidget::SetSelection(int index)
{
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        column->selectedIndex = index;
        column->MarkDirty();
    });
}

// The new index is stored before the listener is called, so a listener that reads hiliteIndex sees
// the new value.
void ListWidget::SetHighlight(int index, bool notify)
{
    const int old = hiliteIndex;
    hiliteIndex = index;
    if (old != index && notify && listener != nullptr)
        listener->OnListHighlightChanged(id, old, index);
}

int ListWidget::GetRowHeight() const
{
    if (itemHeight != -1)
        return itemHeight;
    return font != nullptr ? font->GetHeight() : 0;
}

int ListWidget::LineAt(int, int py) const
{
    const int rowHeight = GetRowHeight();
    // Rows without height hold no line.
    if (rowHeight < 1)
        return -1;
    const double line = static_cast<double>(py - kListMargin) / rowHeight + position;
    const int index = static_cast<int>(line);
    if (line < 0 || index < 0 || index >= static_cast<int>(lines.size()))
        return -1;
    return index;
}

// The page may hold a fraction of a line: a height of 98 with rows of 20 gives 90 / 20 = 4.5. It
// falls back to 1 when not even one row fits between the margins or rows have no height.
void ListWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    const int rowHeight = GetRowHeight();
    if (rowHeight >= 1 && rowHeight + 8 < height)
        pageSize = static_cast<double>(height - 8) / rowHeight;
    else
        pageSize = 1;
    if (scrollbar != nullptr)
        scrollbar->SetPageSize(pageSize);
}

void ListWidget::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
}

void ListWidget::Draw(Graphics* g)
{
    g->SetColor(GetColor(kColorBackground));
    g->FillRect(0, 0, width, height);
    if (font != nullptr) {
        // Two copies with their own clips: text stays inside the margin on all sides, while row
        // fills may run the full width and are cut only at top and bottom.
        std::unique_ptr<Graphics> text(g->CreateCopy());
        text->ClipRect(kListMargin, kListMargin, width - 2 * kListMargin, height - 2 * kListMargin);
        text->SetFont(font);
        std::unique_ptr<Graphics> rows(g->CreateCopy());
        rows->ClipRect(0, kListMargin, width, height - 2 * kListMargin);

        const int rowHeight = GetRowHeight();
        // Centres the text in a row of fixed height: a 14 pixel font in a 20 pixel row moves down
        // by 3.
        const int textOffset = itemHeight != -1 ? (itemHeight - font->GetHeight()) / 2 : 0;
        const int first = static_cast<int>(position);
        // The fractions cut from position and pageSize add up to less than two rows, so one index
        // more reaches the last row partly in view. The clip cuts off what is too much.
        const int last = std::min(GetLineCount() - 1, first + static_cast<int>(pageSize) + 1);
        for (int i = std::max(first, 0); i <= last; ++i) {
            const int rowTop = static_cast<int>((i - position) * rowHeight) + kListMargin;
            if (i == selectedIndex || (i == hiliteIndex && fillHilitedRow)) {
                rows->SetColor(GetColor(kColorSelectedFill));
                rows->FillRect(0, rowTop, width, rowHeight);
            }
            const auto at = static_cast<std::size_t>(i);
            // The hilite colour wins over the selection, so a line that is both has hilite text on
            // the selected fill. With a colour table of fewer than six entries a selected line
            // keeps its own colour.
            if (i == hiliteIndex)
                text->SetColor(GetColor(kColorHiliteText));
            else if (i == selectedIndex && colors.size() >= 6)
                text->SetColor(GetColor(kColorSelectedText));
            else
                text->SetColor(at < lineColors.size() ? lineColors[at] : GetColor(kColorText));
            const std::wstring& line = lines[at];
            int textX = kListMargin;
            if (justification == 1)
                textX = (width - font->MeasureString(line)) / 2;
            else if (justification != 0)
                textX = width - font->MeasureString(line) - kListMargin;
            text->DrawString(line, textX, rowTop + font->GetAscent() + textOffset);
        }
    }
    // Drawn last, since the row fills reach the left and right edges and would cover it.
    if (drawOutline) {
        g->SetColor(GetColor(kColorOutline));
        g->DrawRect(0, 0, width - 1, height - 1);
    }
}

// Hands over the state that Draw reads, apart from the widget's size; a field that Draw starts to
// use belongs here as well. The counts go in ahead of the contents, so lines and colours cannot be
// mistaken for one another.
bool ListWidget::DescribeLook(DrawnLook& look) const
{
    look.Add(font).Add(justification).Add(position).Add(pageSize).Add(hiliteIndex).Add(selectedIndex);
    look.Add(drawOutline).Add(itemHeight).Add(fillHilitedRow).Add(lines.size()).Add(lineColors.size()).Add(colors.size());
    for (const std::wstring& line : lines)
        look.Add(line);
    for (const Color& color : lineColors)
        look.Add(color);
    for (const Color& color : colors)
        look.Add(color);
    return true;
}

void ListWidget::OnMouseMove(int localX, int localY)
{
    const int line = LineAt(localX, localY);
    // Moving within a row stops here, so listeners, redraws and the cursor are troubled only when
    // the line changes. Past this point each column tells its own listener with its own id.
    if (line == hiliteIndex)
        return;
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        column->SetHighlight(line, true);
        column->MarkDirty();
    });
    SetAppCursor(line != -1 && hiliteHandCursor ? WidgetHost::kCursorHand : WidgetHost::kCursorArrow);
}

void ListWidget::OnMouseLeave()
{
    ForEachColumn(TopOfChain(), [&](ListWidget* column) {
        column->SetHighlight(-1, true);
        column->MarkDirty();
    });
    SetAppCursor(WidgetHost::kCursorArrow);
}

void ListWidget::OnMouseButtonDown(int, int, int, int clickCount)
{
    // The click goes to the hilited line, not to the point pressed, so it relies on an earlier
    // OnMouseMove. The range is checked because SetHighlight stores any index.
    if (hiliteIndex != -1 && hiliteIndex < GetLineCount() && listener != nullptr)
        listener->OnListItemClicked(id, hiliteIndex, clickCount);
}

void ListWidget::OnMouseWheel(int delta)
{
    if (scrollbar == nullptr || delta == 0)
        return;
    // The step is five lines whatever the size of delta; a positive one goes towards the first
    // line.
    scrollbar->SetValue(scrollbar->value + (delta > 0 ? -kWheelLines : kWheelLines));
}

void ListWidget::OnScrollPositionChanged(int scrollId, double newPosition)
{
    // The position goes down the chain only, so a bar that serves a whole table has to report to
    // its top column.
    if (childList != nullptr && childList != this)
        childList->OnScrollPositionChanged(scrollId, newPosition);
    position = newPosition;
    MarkDirty();
}

void ListWidget::OnDetached(WidgetManager* oldManager)
{
    Widget::OnDetached(oldManager);
    if (listener != nullptr)
        listener->OnListClosed(id);
}

// Puts the child column and the scroll bar back in front when this list changes its place; without
// a manager there is no order to restore.
void ListWidget::OnOrderChanged()
{
    if (manager == nullptr)
        return;
    if (childList != nullptr)
        manager->MoveInFrontOf(childList, this);
    if (scrollbar != nullptr)
        manager->MoveInFrontOf(scrollbar, this);
}

}  // namespace Lumo
