#pragma once
// A text box of several lines for wide strings. Return starts a new line; lines wrap at the
// box's width (after the last blank that fits, inside a word only when it has none); a
// vertical scroll bar along the right edge follows the caret and the wheel. The caret blinks
// and moves by character with Left and Right, by shown line with Up and Down (keeping its
// column), to the ends of the shown line with Home and End (of the whole text with Ctrl), and
// by a box of lines with Page Up and Page Down. Shift with any of them, or a drag of the mouse,
// selects; Ctrl+A selects everything; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through the
// application's clipboard, line breaks included.
//
// Inside, a line break is one '\n'. GetText gives the text with CR LF line ends, and the limit
// in characters counts that form, so a text at the limit never loses half a line end.
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

namespace Lumo {

class Font;
class ScrollbarWidget;

class MultiLineEditWidget : public Widget, public ScrollListener {
public:
    enum ColorIndex : int {
        kColorBackground = 0,
        kColorOutline = 1,
        kColorText = 2,
        kColorSelection = 3,
        kColorSelectedText = 4,
    };
    static constexpr int kScrollbarWidth = 16;

    // A shown line: the characters [start, end) of the text. A line that a break ends has the
    // break at end; a wrapped line ends where the next one starts.
    struct Line {
        int start = 0;
        int end = 0;
        bool operator==(const Line&) const = default;
    };

    explicit MultiLineEditWidget(int editId);
    ~MultiLineEditWidget() override;

    // Keeps a clone. Without a font the box takes the window system's default once it is in
    // a manager.
    void SetFont(Font* newFont);
    // Replaces the whole text (CR LF, a lone CR and LF each end a line); the caret goes to
    // its start and nothing is selected. The limit takes no part.
    void SetText(const std::wstring& newText);
    // The text with CR LF line ends.
    std::wstring GetText() const;
    // The characters GetText gives: a line break counts two.
    int GetTextLength() const;
    // The text as the box keeps it, '\n' between lines.
    const std::wstring& Text() const { return text_; }

    int GetCursor() const { return cursor_; }
    // The other end of the selection; -1 for none.
    int GetAnchor() const { return anchor_; }
    // Selects [anchor, cursor) (either order); an anchor of -1 or equal to the cursor
    // selects nothing. Both are clamped to the text.
    void Select(int anchor, int cursor);

    const std::vector<Line>& GetLines();
    // The shown line the caret is on.
    int GetCursorLine();
    int GetFirstVisibleLine() const { return firstLine_; }
    // Lines the box shows whole (at least one).
    int GetVisibleLineCount();
    ScrollbarWidget* GetScrollbar() const { return scrollbar_.get(); }

    void MarkDirty() override;
    void Update() override;
    void Draw(Graphics* graphics) override;
    bool DescribeLook(DrawnLook& look) const override;
    void Resize(int newX, int newY, int newWidth, int newHeight) override;
    bool AcceptsFocus() override { return true; }
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnChar(wchar_t character) override;
    void OnKeyDown(int key) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseDrag(int localX, int localY) override;
    void OnMouseWheel(int delta) override;
    void OnScrollPositionChanged(int scrollId, double position) override;

    int id;
    // Most characters GetText may give; -1 for no limit.
    int maxChars = -1;
    // Updates in each phase of the caret's blink.
    int blinkDelay = 40;

private:
    bool KeyHeld(int key) const;
    void EnsureFont();
    int LineHeight() const;
    int TextAreaWidth() const;
    // The pixels from the line's start to the index (inside the line).
    int XInLine(const Line& line, int index) const;
    // The index in the line nearest to the pixel column.
    int IndexInLineAt(const Line& line, int px) const;
    // The line holding the index; at a wrap, with `atLineEnd` the line it ends.
    int LineOf(int index, bool atLineEnd);
    void Relayout();
    void InvalidateLayout();

    bool HasSelection() const { return anchor_ != -1 && anchor_ != cursor_; }
    int SelectionStart() const;
    int SelectionEnd() const;
    // Moves the caret; with `extend` the selection grows from where it was.
    void MoveCursor(int position, bool extend, bool atLineEnd = false);
    void MoveByLines(int delta, bool extend);
    // The caret to the character nearest the point (the box's coordinates).
    void MoveCursorToPoint(int px, int py, bool extend);
    // Text the box can take: line breaks kept (as '\n'), what the font cannot show left out.
    std::wstring Insertable(const std::wstring& raw);
    // Puts the text in place of the selection, as much of it as the limit allows; false
    // when nothing of it fits.
    bool InsertText(const std::wstring& insert);
    void EraseRange(int start, int end);
    void CopySelection();
    void Paste();
    // After a move or an edit: the caret shows at once and in view, and the box is redrawn.
    void CaretMoved();
    void ScrollTo(int line);
    void SetAppCursor(int cursorNumber);

    std::wstring text_;
    Font* font_ = nullptr;  // owned
    std::unique_ptr<ScrollbarWidget> scrollbar_;
    int cursor_ = 0;
    int anchor_ = -1;
    // At a wrap the caret index is both the end of one line and the start of the next; this
    // says it shows at the end of the first (after End, or a click right of a wrapped line).
    bool caretAtLineEnd_ = false;
    // The column Up, Down, Page Up and Page Down keep; -1 when the next such key takes the
    // caret's own.
    int desiredX_ = -1;
    int firstLine_ = 0;
    bool showingCursor_ = false;
    int blinkCounter_ = 0;
    std::vector<Line> lines_;
    bool layoutValid_ = false;
};

}  // namespace Lumo
