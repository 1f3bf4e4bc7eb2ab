/*
 * Edits plain text in a box, wrapped to its width, with a caret, a selection and a scroll bar. The
 * text is one string with a single '\n' per break, and the caret and selection are indices into
 * it; GetText, GetTextLength and maxChars count a break as two characters. Keys, characters and
 * the mouse change the text or the caret first and then call CaretMoved, which scrolls the caret
 * into view and asks for a redraw. Changes to text, font or size only mark the line table as
 * stale, and GetLines rebuilds it when next asked, so lines must be fetched again after an edit.
 */
#include "framework/widgets/MultiLineEditWidget.h"

#include <algorithm>
#include <cmath>

#include "framework/display/DrawnLook.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/widgets/EditCharacters.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/virtual_keys.h"

namespace Lumo {

namespace {

const int kTextBoxColors[][3] = {
    {255, 255, 255},  // background
    {0, 0, 0},        // outline
    {0, 0, 0},        // text
    {0, 0, 0},        // selection and caret
    {255, 255, 255},  // selected text
};

constexpr int kBorder = 1;
// From the border to the text: the first line's top, the lines' left edge.
constexpr int kTextTop = kBorder + 1;
constexpr int kTextLeft = kBorder + 3;
constexpr int kTextBoxWheelLines = 3;

// Plain division rounds towards zero, which would put a point just above the first line on that
// line: -7 / 16 is 0, while this gives -1, the line before.
int FloorDivide(int value, int divisor)
{
    const int quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

MultiLineEditWidget::MultiLineEditWidget(int editId)
    : id(editId), scrollbar_(std::make_unique<ScrollbarWidget>(0, this))
{
    SetColorTableRGB(kTextBoxColors, 5);
    AddChild(scrollbar_.get());
    // Even an empty text has one line. The caret and mouse code clamps to size() - 1 and indexes
    // without testing for an empty table, and Relayout keeps the same rule.
    lines_.push_back({0, 0});
}

MultiLineEditWidget::~MultiLineEditWidget()
{
    // The scroll bar is freed with its unique_ptr after this body, so it has to leave the child
    // list first. The font is this widget's own, either a clone or one it had created.
    RemoveChild(scrollbar_.get());
    delete font_;
}

bool MultiLineEditWidget::KeyHeld(int key) const
{
    return manager != nullptr && key >= 0 && key < WidgetManager::kKeyTableSize &&
           manager->keysHeld[static_cast<std::size_t>(key)];
}

void MultiLineEditWidget::SetAppCursor(int cursorNumber)
{
    if (manager != nullptr && manager->app != nullptr)
        manager->app->SetCursor(cursorNumber);
}

// The default font can only be made once the widget has an app, so drawing, inserting and mouse
// input each ask for it here. Lines laid out before that had no widths, hence the new layout.
void MultiLineEditWidget::EnsureFont()
{
    if (font_ != nullptr || manager == nullptr || manager->app == nullptr)
        return;
    font_ = manager->app->CreateSystemFont("Arial Unicode MS", 10, 0, false, false, false);
    InvalidateLayout();
}

// The widget keeps a clone, so the caller's font stays the caller's. After a null the default font
// is made at the next EnsureFont.
void MultiLineEditWidget::SetFont(Font* newFont)
{
    delete font_;
    font_ = newFont != nullptr ? newFont->Clone() : nullptr;
    InvalidateLayout();
    MarkDirty();
}

void MultiLineEditWidget::SetText(const std::wstring& newText)
{
    text_.clear();
    for (std::size_t i = 0; i < newText.size(); ++i) {
        // Drops the '\r' of a pair and turns a lone one into '\n': "a\r\nb\rc" is stored as
        // "a\nb\nc". Other characters go in as they are, and maxChars is not applied here.
        if (newText[i] == L'\r' && i + 1 < newText.size() && newText[i + 1] == L'\n')
            continue;
        text_.push_back(newText[i] == L'\r' ? L'\n' : newText[i]);
    }
    cursor_ = 0;
    anchor_ = -1;
    caretAtLineEnd_ = false;
    desiredX_ = -1;
    // Has to come before ScrollTo, which reads the line table and would otherwise work from the
    // old text's lines.
    InvalidateLayout();
    ScrollTo(0);
    MarkDirty();
}

std::wstring MultiLineEditWidget::GetText() const
{
    std::wstring out;
    out.reserve(static_cast<std::size_t>(GetTextLength()));
    for (wchar_t c : text_) {
        if (c == L'\n')
            out += L"\r\n";
        else
            out.push_back(c);
    }
    return out;
}

// The length of what GetText returns, not of text_: "a\nb" counts as 4.
int MultiLineEditWidget::GetTextLength() const
{
    return static_cast<int>(text_.size() + static_cast<std::size_t>(std::count(text_.begin(), text_.end(), L'\n')));
}

void MultiLineEditWidget::Select(int anchor, int cursor)
{
    const int length = static_cast<int>(text_.size());
    cursor_ = std::clamp(cursor, 0, length);
    // An anchor of -1 means no selection. An empty range is turned into that too, so a set anchor
    // differs from the cursor; MoveCursor keeps the same rule.
    anchor_ = anchor == -1 ? -1 : std::clamp(anchor, 0, length);
    if (anchor_ == cursor_)
        anchor_ = -1;
    caretAtLineEnd_ = false;
    desiredX_ = -1;
    CaretMoved();
}

// Meaningful only while there is a selection; without one the anchor's -1 would come back as the
// start.
int MultiLineEditWidget::SelectionStart() const { return std::min(cursor_, anchor_); }

int MultiLineEditWidget::SelectionEnd() const { return std::max(cursor_, anchor_); }

// --- Layout ----------------------------------------------------------------------------------

int MultiLineEditWidget::LineHeight() const { return font_ != nullptr ? std::max(1, font_->GetLineSpacing()) : 1; }

// The last 2 pixels leave room for the one pixel wide caret behind a line that is filled to the
// limit.
int MultiLineEditWidget::TextAreaWidth() const { return width - kTextLeft - kScrollbarWidth - kBorder - 2; }

// Counts whole lines only: a height of 100 with 16 pixel lines gives 96 / 16 = 6. The minimum of 1
// keeps paging moving in a very low box.
int MultiLineEditWidget::GetVisibleLineCount() { return std::max(1, (height - 2 * kTextTop) / LineHeight()); }

void MultiLineEditWidget::InvalidateLayout() { layoutValid_ = false; }

// The reference is to the live table, so a Line taken from it is good only until the next rebuild.
const std::vector<MultiLineEditWidget::Line>& MultiLineEditWidget::GetLines()
{
    if (!layoutValid_)
        Relayout();
    return lines_;
}

// The outer loop takes one paragraph at a time, the inner one cuts it into lines. A line's end is
// exclusive and leaves out the '\n', so after a break the next line starts at end + 1, but after a
// wrap it starts at end itself. Other methods tell the two apart by exactly that.
void MultiLineEditWidget::Relayout()
{
    lines_.clear();
    const int available = TextAreaWidth();
    const int length = static_cast<int>(text_.size());
    int paragraph = 0;
    for (;;) {
        const std::size_t found = text_.find(L'\n', static_cast<std::size_t>(paragraph));
        const int lineBreak = found == std::wstring::npos ? length : static_cast<int>(found);
        int start = paragraph;
        for (;;) {
            // The first character that does not fit ends the line: after the last blank before
            // it, or (a blank itself) after it, or before it inside a word too long for a line.
            int used = 0;
            int afterBlank = -1;
            int wrapAt = -1;
            wchar_t previous = 0;
            for (int i = start; i < lineBreak; ++i) {
                const wchar_t c = text_[static_cast<std::size_t>(i)];
                const int advance = font_ != nullptr ? font_->MeasureCharAfter(c, previous) : 0;
                // The first character of a line is accepted whatever its width. Without that, a
                // box narrower than one character would wrap at start again and again and never
                // finish.
                if (i > start && used + advance > available) {
                    // With room for four equal characters, "ab cd" overflows at the d and wraps
                    // after the blank, into 0-3 and 3-5. "abcd ef" overflows at the blank itself,
                    // which stays on the first line: 0-5 and 5-7.
                    wrapAt = c == L' ' ? i + 1 : (afterBlank > start ? afterBlank : i);
                    break;
                }
                used += advance;
                previous = c;
                if (c == L' ')
                    afterBlank = i + 1;
            }
            // A wrap point at the paragraph's end comes from a last blank that did not fit; the
            // blank stays on this line rather than opening an empty one.
            if (wrapAt < 0 || wrapAt >= lineBreak) {
                lines_.push_back({start, lineBreak});
                break;
            }
            lines_.push_back({start, wrapAt});
            start = wrapAt;
        }
        // A text that ends in '\n' goes round once more and gets an empty last line: "a\n" gives
        // 0-1 and 2-2, so the caret has a line to stand on after the break.
        if (lineBreak >= length)
            break;
        paragraph = lineBreak + 1;
    }
    // Set before the scroll bar is touched: should the bar report back, OnScrollPositionChanged
    // calls GetLines, which must not start a second layout.
    layoutValid_ = true;
    scrollbar_->SetMaxValue(static_cast<double>(lines_.size()));
    scrollbar_->SetPageSize(static_cast<double>(GetVisibleLineCount()));
    // A shorter text may leave the view past its end; with 10 lines and 6 visible the first line
    // can be 4 at most.
    firstLine_ = std::clamp(firstLine_, 0, std::max(0, static_cast<int>(lines_.size()) - GetVisibleLineCount()));
}

// Measures with the same character pairs as Relayout, starting each line without a previous
// character, so the caret and the selection match the wrapping. An index past the line's end gives
// the full width.
int MultiLineEditWidget::XInLine(const Line& line, int index) const
{
    int used = 0;
    wchar_t previous = 0;
    for (int i = line.start; i < std::min(index, line.end); ++i) {
        const wchar_t c = text_[static_cast<std::size_t>(i)];
        used += font_ != nullptr ? font_->MeasureCharAfter(c, previous) : 0;
        previous = c;
    }
    return used;
}

int MultiLineEditWidget::IndexInLineAt(const Line& line, int px) const
{
    int used = 0;
    wchar_t previous = 0;
    for (int i = line.start; i < line.end; ++i) {
        const wchar_t c = text_[static_cast<std::size_t>(i)];
        const int advance = font_ != nullptr ? font_->MeasureCharAfter(c, previous) : 0;
        // Picks the nearer side of the character, with both sides doubled to keep the half pixel:
        // for a character 7 wide at 10, a point at 13 falls before it and one at 14 after it.
        if (2 * px < 2 * used + advance)
            return i;
        used += advance;
        previous = c;
    }
    return line.end;
}

int MultiLineEditWidget::LineOf(int index, bool atLineEnd)
{
    const std::vector<Line>& lines = GetLines();
    // Finds the first line starting beyond the index; the line before it holds the index. This
    // needs the starts in ascending order, as Relayout writes them.
    const auto after = std::upper_bound(lines.begin(), lines.end(), index,
                                        [](int value, const Line& line) { return value < line.start; });
    int line = std::max(0, static_cast<int>(after - lines.begin()) - 1);
    const auto at = static_cast<std::size_t>(line);
    if (atLineEnd && line > 0 && lines[at].start == index && lines[at - 1].end == index)
        --line;
    return line;
}

int MultiLineEditWidget::GetCursorLine() { return LineOf(cursor_, caretAtLineEnd_); }

// --- Caret and view ----------------------------------------------------------------------------

void MultiLineEditWidget::MoveCursor(int position, bool extend, bool atLineEnd)
{
    // The anchor is taken from the cursor before it moves, so the first extending step fixes where
    // the selection began and later ones keep it.
    if (extend) {
        if (anchor_ == -1)
            anchor_ = cursor_;
    } else {
        anchor_ = -1;
    }
    // The clamp lets callers pass one step before the start or past the end without checking.
    cursor_ = std::clamp(position, 0, static_cast<int>(text_.size()));
    caretAtLineEnd_ = atLineEnd;
    if (anchor_ == cursor_)
        anchor_ = -1;
}

void MultiLineEditWidget::MoveByLines(int delta, bool extend)
{
    const std::vector<Line>& lines = GetLines();
    const int current = GetCursorLine();
    const int target = std::clamp(current + delta, 0, static_cast<int>(lines.size()) - 1);
    // The wanted x is measured once and kept over a run of vertical moves, so a caret that passes
    // through a short line returns to its old column in the next long one. Other moves and edits
    // reset it to -1.
    if (desiredX_ < 0)
        desiredX_ = XInLine(lines[static_cast<std::size_t>(current)], cursor_);
    if (target == current)
        return;
    const Line& line = lines[static_cast<std::size_t>(target)];
    const int index = IndexInLineAt(line, desiredX_);
    // At the end of a wrapped line the index alone would place the caret on the line below, so the
    // flag holds it on the target line.
    const bool wraps = static_cast<std::size_t>(target) + 1 < lines.size() &&
                       lines[static_cast<std::size_t>(target) + 1].start == line.end;
    MoveCursor(index, extend, wraps && index == line.end);
}

void MultiLineEditWidget::ScrollTo(int line)
{
    const int last = std::max(0, static_cast<int>(GetLines().size()) - GetVisibleLineCount());
    firstLine_ = std::clamp(line, 0, last);
    scrollbar_->SetValue(static_cast<double>(firstLine_));
    MarkDirty();
}

void MultiLineEditWidget::CaretMoved()
{
    blinkCounter_ = 0;
    showingCursor_ = true;
    const int line = GetCursorLine();
    const int visible = GetVisibleLineCount();
    if (line < firstLine_)
        ScrollTo(line);
    else if (line >= firstLine_ + visible)
        ScrollTo(line - visible + 1);
    else
        ScrollTo(firstLine_);
}

void MultiLineEditWidget::OnScrollPositionChanged(int, double position)
{
    const int last = std::max(0, static_cast<int>(GetLines().size()) - GetVisibleLineCount());
    // The bar may stand between lines, while the view shows whole ones: 2.5 becomes 3. The value
    // is not sent back to the bar, so the two do not keep answering each other.
    firstLine_ = std::clamp(static_cast<int>(std::lround(position)), 0, last);
    MarkDirty();
}

// --- Editing -----------------------------------------------------------------------------------

std::wstring MultiLineEditWidget::Insertable(const std::wstring& raw)
{
    // Needed before the loop, since without a font nothing but line breaks would be let through.
    EnsureFont();
    std::wstring out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const wchar_t c = raw[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < raw.size() && raw[i + 1] == L'\n')
                ++i;
            out.push_back(L'\n');
        } else if (c >= 32 && c != 127 && font_ != nullptr && font_->MeasureChar(c) >= 1) {
            // Control characters stay out whatever width a font gives them, and so does what
            // the font cannot show.
            out.push_back(c);
        }
    }
    return out;
}

// Replaces the selection, or inserts at the caret, and takes as much from the front of the text as
// maxChars allows; a negative maxChars sets no limit. Callers still have to reset the wanted
// column and call CaretMoved.
bool MultiLineEditWidget::InsertText(const std::wstring& insert)
{
    const int start = HasSelection() ? SelectionStart() : cursor_;
    const int end = HasSelection() ? SelectionEnd() : cursor_;
    std::size_t taken = insert.size();
    if (maxChars >= 0) {
        const auto replaced = text_.begin() + start;
        // What the selection frees is counted like GetTextLength, two for a break. With maxChars
        // 10, a length of 9 and a selected "a\n", 3 are freed and the room is 4; "ab\nc" then uses
        // it up after the break and loses its c.
        const int replacedLength = (end - start) + static_cast<int>(std::count(replaced, text_.begin() + end, L'\n'));
        int room = maxChars - (GetTextLength() - replacedLength);
        taken = 0;
        for (wchar_t c : insert) {
            const int cost = c == L'\n' ? 2 : 1;
            // Stops at the first character that does not fit instead of trying later ones, so a
            // break that finds room for only one also ends the text there.
            if (cost > room)
                break;
            room -= cost;
            ++taken;
        }
    }
    // Nothing fits or nothing was given: the text and the selection stay as they were.
    if (taken == 0)
        return false;
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), insert, 0, taken);
    cursor_ = start + static_cast<int>(taken);
    anchor_ = -1;
    caretAtLineEnd_ = false;
    InvalidateLayout();
    return true;
}

// The range is not checked, so callers must pass 0 <= start <= end <= the text's size.
void MultiLineEditWidget::EraseRange(int start, int end)
{
    text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    cursor_ = start;
    anchor_ = -1;
    caretAtLineEnd_ = false;
    InvalidateLayout();
}

void MultiLineEditWidget::CopySelection()
{
    if (HasSelection() && manager != nullptr && manager->app != nullptr)
        manager->app->CopyToClipboard(text_.substr(static_cast<std::size_t>(SelectionStart()),
                                                   static_cast<std::size_t>(SelectionEnd() - SelectionStart())));
}

void MultiLineEditWidget::Paste()
{
    if (manager == nullptr || manager->app == nullptr)
        return;
    // Pasted text passes the same filter as typed text, so it cannot bring in control characters
    // or ones the font cannot show.
    const std::wstring pasted = Insertable(manager->app->GetClipboardTextW());
    if (!pasted.empty())
        InsertText(pasted);
}

// Cases that return leave the wanted column alone; those that break go on to reset it and show the
// caret.
void MultiLineEditWidget::OnChar(wchar_t character)
{
    switch (character) {
        case kCharSelectAll:
            // Select already resets the column and calls CaretMoved, so there is nothing left to
            // do.
            Select(0, static_cast<int>(text_.size()));
            return;
        case kCharCopy:
            CopySelection();
            return;
        case kCharCut:
            if (!HasSelection())
                return;
            // The copy has to come first, because EraseRange clears the selection.
            CopySelection();
            EraseRange(SelectionStart(), SelectionEnd());
            break;
        case kCharPaste:
            Paste();
            break;
        default: {
            // Return, Backspace and Tab come as keys; their characters are left alone here.
            if (character == L'\r' || character == L'\n')
                return;
            const std::wstring typed = Insertable(std::wstring(1, character));
            if (typed.empty() || !InsertText(typed))
                return;
            break;
        }
    }
    desiredX_ = -1;
    CaretMoved();
}

void MultiLineEditWidget::OnKeyDown(int key)
{
    namespace vk = platform::vk;
    const bool shift = KeyHeld(vk::Shift);
    const bool control = KeyHeld(vk::Control);
    const int length = static_cast<int>(text_.size());
    bool handled = true;
    bool keepColumn = false;
    switch (key) {
        case vk::Back:
            if (HasSelection())
                EraseRange(SelectionStart(), SelectionEnd());
            else if (cursor_ > 0)
                EraseRange(cursor_ - 1, cursor_);
            break;
        case vk::Delete:
            if (HasSelection())
                EraseRange(SelectionStart(), SelectionEnd());
            else if (cursor_ < length)
                EraseRange(cursor_, cursor_ + 1);
            break;
        case vk::Return:
            // Skips Insertable because the break is already in its stored form; it still costs two
            // characters of maxChars.
            InsertText(L"\n");
            break;
        case vk::Left:
            // Without Shift, an arrow key only collapses the selection to its side: with 2 to 5
            // selected, Left goes to 2 and Right to 5.
            if (!shift && HasSelection())
                MoveCursor(SelectionStart(), false);
            else
                MoveCursor(cursor_ - 1, shift);
            break;
        case vk::Right:
            if (!shift && HasSelection())
                MoveCursor(SelectionEnd(), false);
            else
                MoveCursor(cursor_ + 1, shift);
            break;
        case vk::Up:
        case vk::Down:
            MoveByLines(key == vk::Up ? -1 : 1, shift);
            keepColumn = true;
            break;
        case vk::Prior:
        case vk::Next: {
            // The view moves by a box of lines, and the caret with it.
            const int page = key == vk::Prior ? -GetVisibleLineCount() : GetVisibleLineCount();
            ScrollTo(firstLine_ + page);
            MoveByLines(page, shift);
            keepColumn = true;
            break;
        }
        case vk::Home:
            // Home goes to the start of the line as wrapped, not of the paragraph; with Control it
            // goes to the start of the text.
            MoveCursor(control ? 0 : GetLines()[static_cast<std::size_t>(GetCursorLine())].start, shift);
            break;
        case vk::End:
            if (control) {
                MoveCursor(length, shift);
            } else {
                const std::vector<Line>& lines = GetLines();
                const auto line = static_cast<std::size_t>(GetCursorLine());
                // Without the flag, End on a wrapped line would show the caret at the start of the
                // next one, since both places share an index.
                const bool wraps = line + 1 < lines.size() && lines[line + 1].start == lines[line].end;
                MoveCursor(lines[line].end, shift, wraps);
            }
            break;
        default:
            handled = false;
            break;
    }
    // A handled key brings the caret back into view even when it changed nothing, such as
    // Backspace at the start of the text.
    if (handled) {
        if (!keepColumn)
            desiredX_ = -1;
        CaretMoved();
    }
    // Tab moves the focus on.
    Widget::OnKeyDown(key);
}

// --- Mouse -------------------------------------------------------------------------------------

void MultiLineEditWidget::OnMouseEnter() { SetAppCursor(WidgetHost::kCursorText); }

void MultiLineEditWidget::OnMouseLeave() { SetAppCursor(WidgetHost::kCursorArrow); }

void MultiLineEditWidget::OnMouseButtonDown(int localX, int localY, int, int)
{
    // Shift and a press extend the selection, as a drag does.
    MoveCursorToPoint(localX, localY, KeyHeld(platform::vk::Shift));
}

void MultiLineEditWidget::OnMouseDrag(int localX, int localY) { MoveCursorToPoint(localX, localY, true); }

void MultiLineEditWidget::MoveCursorToPoint(int px, int py, bool extend)
{
    // The font has to exist before the lines are fetched; without one all characters measure 0 and
    // the point could not be matched to an index.
    EnsureFont();
    const std::vector<Line>& lines = GetLines();
    // A drag above or below the box gives a line out of view, clamped to the text, and CaretMoved
    // then scrolls to it. That is how dragging scrolls.
    const int row =
        std::clamp(firstLine_ + FloorDivide(py - kTextTop, LineHeight()), 0, static_cast<int>(lines.size()) - 1);
    const Line& line = lines[static_cast<std::size_t>(row)];
    const int index = IndexInLineAt(line, px - kTextLeft);
    const bool wraps =
        static_cast<std::size_t>(row) + 1 < lines.size() && lines[static_cast<std::size_t>(row) + 1].start == line.end;
    MoveCursor(index, extend, wraps && index == line.end);
    desiredX_ = -1;
    CaretMoved();
}

// Moves the view only; the caret may go out of sight until the next key, character or press brings
// it back.
void MultiLineEditWidget::OnMouseWheel(int delta)
{
    if (delta != 0)
        ScrollTo(firstLine_ + (delta > 0 ? -kTextBoxWheelLines : kTextBoxWheelLines));
}

// --- Focus, blink, drawing ---------------------------------------------------------------------

void MultiLineEditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    showingCursor_ = true;
    blinkCounter_ = 0;
    MarkDirty();
}

// The selection is kept while the focus is away; Draw just does not show it.
void MultiLineEditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    showingCursor_ = false;
    MarkDirty();
}

void MultiLineEditWidget::Update()
{
    Widget::Update();
    if (!focused)
        return;
    // The caret changes state on the update after blinkDelay ones have passed: with a delay of 40,
    // on the 41st.
    if (++blinkCounter_ > blinkDelay) {
        blinkCounter_ = 0;
        showingCursor_ = !showingCursor_;
        MarkDirty();
    }
}

// With a background that is not fully opaque, what lies behind shows through, so the widgets it
// overlaps have to be drawn again too.
void MultiLineEditWidget::MarkDirty()
{
    if (GetColor(kColorBackground).alpha == 255)
        Widget::MarkDirty();
    else
        MarkDirtyWithOverlaps();
}

void MultiLineEditWidget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    Widget::Resize(newX, newY, newWidth, newHeight);
    scrollbar_->ResizeScrollbar(width - kBorder - kScrollbarWidth, kBorder, kScrollbarWidth, height - 2 * kBorder);
    // A new width changes the wrapping and a new height the number of visible lines. ScrollTo then
    // rebuilds the lines and pulls the first one back into range.
    InvalidateLayout();
    ScrollTo(firstLine_);
}

void MultiLineEditWidget::Draw(Graphics* g)
{
    EnsureFont();
    g->SetColor(GetColor(kColorBackground));
    g->FillRect(0, 0, width, height);
    if (font_ != nullptr) {
        const std::vector<Line>& lines = GetLines();
        const int lineHeight = LineHeight();
        const int textAreaRight = width - kBorder - kScrollbarWidth;
        std::unique_ptr<Graphics> text(g->CreateCopy());
        text->ClipRect(kBorder, kBorder, textAreaRight - kBorder, height - 2 * kBorder);
        text->SetFont(font_);
        const bool showSelection = focused && HasSelection();
        const int cursorLine = GetCursorLine();
        // Goes one line beyond those that fit whole, so a partly visible line shows at the bottom,
        // cut off by the clip.
        const int last = std::min(static_cast<int>(lines.size()) - 1, firstLine_ + GetVisibleLineCount());
        for (int i = firstLine_; i <= last; ++i) {
            const Line& line = lines[static_cast<std::size_t>(i)];
            const int top = kTextTop + (i - firstLine_) * lineHeight;
            const int baseline = top + font_->GetAscent();
            const std::wstring shown =
                text_.substr(static_cast<std::size_t>(line.start), static_cast<std::size_t>(line.end - line.start));
            text->SetColor(GetColor(kColorText));
            text->DrawString(shown, kTextLeft, baseline);
            if (showSelection) {
                // Cuts the selection to this line: 2 to 8 on a line from 5 to 10 marks 5 to 8. A
                // line with no selected characters, such as an empty one, gets no mark.
                const int from = std::max(SelectionStart(), line.start);
                const int to = std::min(SelectionEnd(), line.end);
                if (from < to) {
                    const int left = kTextLeft + XInLine(line, from);
                    const int right = kTextLeft + XInLine(line, to);
                    // The whole line is drawn a second time under a clip, not just the selected
                    // part, so the characters stay exactly where the first drawing put them.
                    std::unique_ptr<Graphics> marked(text->CreateCopy());
                    marked->ClipRect(left, top, right - left, lineHeight);
                    marked->SetColor(GetColor(kColorSelection));
                    marked->FillRect(left, top, right - left, lineHeight);
                    marked->SetColor(GetColor(kColorSelectedText));
                    marked->DrawString(shown, kTextLeft, baseline);
                }
            }
            // GetCursorLine has already settled which of two wrapped lines owns the caret, so it
            // is drawn on one line only.
            if (focused && showingCursor_ && i == cursorLine) {
                text->SetColor(GetColor(kColorSelection));
                text->FillRect(kTextLeft + XInLine(line, cursor_), top, 1, lineHeight);
            }
        }
    }
    g->SetColor(GetColor(kColorOutline));
    g->DrawRect(0, 0, width - 1, height - 1);
}

// Gives the state that decides the picture, apart from the widget's size. blinkCounter_ is left
// out because only showingCursor_ changes what is drawn.
bool MultiLineEditWidget::DescribeLook(DrawnLook& look) const
{
    look.Add(text_).Add(font_).Add(cursor_).Add(anchor_).Add(caretAtLineEnd_).Add(firstLine_).Add(showingCursor_);
    look.Add(focused).Add(colors.size());
    for (const Color& color : colors)
        look.Add(color);
    return true;
}

}  // namespace Lumo
