#pragma once
// The framework's list of wide-string lines in one font: a colour per line, a hilited line
// that follows the mouse, a selected line set by the owner, justification, sorting, and an
// optional vertical scroll bar that it drives and that drives it. Lists linked through
// their parent and child pointers are the columns of one table: they keep the same lines
// count, selection, hilite, scroll position, line colours and order.
#include <string>
#include <vector>

#include "framework/display/Color.h"
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

namespace Lumo {

class Font;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener {
public:
    enum ColorIndex : int {
        kColorBackground = 0,
        kColorOutline = 1,
        kColorText = 2,
        kColorHiliteText = 3,
        kColorSelectedFill = 4,
        kColorSelectedText = 5,
    };

    // `listFont` is not owned; it must be set before the list is drawn or measured.
    ListWidget(int listId, Font* listFont, ListListener* listListener);

    // The line's text padded with '0' to zeroPadWidth, joined with the child column's key.
    virtual std::wstring GetSortKey(int index);
    // Stable sort of every column by the keys; hilite and selection keep their indices.
    virtual void SortLines(bool ascending);
    virtual std::wstring GetLine(int index);
    // Returns the new line's index; the other columns get "-" at that index.
    virtual int AddLine(const std::wstring& text, bool sorted);
    // Replaces this column's text only.
    virtual void SetLine(int index, const std::wstring& text);
    virtual int GetLineCount();
    virtual int FindLine(const std::wstring& text);
    virtual void SetLineColorByText(const std::wstring& text, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    // Removes a line from every column. A hilite or selection that pointed at a line that
    // no longer exists becomes -1. Indices that are neither -1 nor a line are refused.
    virtual void RemoveLine(int index);
    virtual void RemoveAllLines();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    // Stores the index in every column without checking it; the listener is not told.
    virtual void SetSelection(int index);

    // Stores the hilite; tells the listener of a change when `notify`. Not marked dirty.
    void SetHighlight(int index, bool notify);
    int GetRowHeight() const;
    // The line under a point in the list's coordinates, -1 for none.
    int LineAt(int px, int py) const;

    void OnDetached(WidgetManager* oldManager) override;
    void Draw(Graphics* graphics) override;
    bool DescribeLook(DrawnLook& look) const override;
    void OnOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    void OnMouseLeave() override;
    void OnMouseMove(int localX, int localY) override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseWheel(int delta) override;
    void OnScrollPositionChanged(int scrollId, double newPosition) override;

    int id;
    Font* font;
    ScrollbarWidget* scrollbar = nullptr;
    // 0 left, 1 centred, anything else right.
    int justification = 0;
    std::vector<std::wstring> lines;
    std::vector<Color> lineColors;
    // First visible line, fractional while scrolling.
    double position = 0;
    // Lines that fit; 0 until the first resize.
    double pageSize = 0;
    int hiliteIndex = -1;
    int selectedIndex = -1;
    ListListener* listener;
    ListWidget* parentList = nullptr;
    ListWidget* childList = nullptr;
    bool keyFromChildFirst = false;
    bool drawOutline = true;
    int zeroPadWidth = 0;
    // -1: the current font's height.
    int itemHeight;
    bool fillHilitedRow = false;
    // The hand cursor shows while a line is hilited.
    bool hiliteHandCursor = true;

private:
    ListWidget* TopOfChain();
    void SetAppCursor(int cursorNumber);
    void UpdateScrollbarRange();
};

}  // namespace Lumo
