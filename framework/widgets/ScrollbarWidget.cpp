/*
 * Turns a range, a page size and a value into a thumb on a track, and turns mouse input back into
 * values. Every change of range, page or value passes through ClampValue, which holds the value
 * between 0 and maximum minus page and enables or hides the bar. Presses on the track page at once
 * and leave a mode that Update repeats from; presses on the thumb start a drag; the arrow buttons
 * report back through the button callbacks. Thumb geometry is computed afresh from the value
 * whenever drawing or hit testing needs it.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/display/Graphics.h"

namespace Lumo {

namespace {

// Held arrows and tracks repeat first on the 25th update; the counters restart below 25 so
// that arrows then repeat every update and tracks every 5 updates.
constexpr int kRepeatDelay = 25;
constexpr int kArrowRepeatRestart = 24;
constexpr int kTrackRepeatRestart = 20;
// In pixels; a track shorter than this wins over it.
constexpr int kMinThumb = 8;

const Color kTrackIdle(232, 232, 232);
const Color kTrackHeld(48, 48, 48);

}  // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int buttonId, ButtonListener* buttonListener, int kind)
    : ButtonWidget(buttonId, buttonListener), arrowKind(kind)
{
}

void ScrollbuttonWidget::Draw(Graphics* g)
{
    const int w = width;
    const int h = height;
    g->SetColor(Color(212, 212, 212));
    g->FillRect(0, 0, w, h);
    int o = 0;
    // The pushed look needs the pointer still over the button; the offset then moves the arrow one
    // pixel right and down.
    if (pressed && hovered && !disabled) {
        o = 1;
        g->SetColor(Color(132, 132, 132));
        g->DrawRect(0, 0, w - 1, h - 1);
    } else {
        DrawBevelFrameLines(g, 0, 0, w, h);
    }
    g->SetColor(disabled ? Color(132, 132, 132) : Color(0, 0, 0));
    const bool isHorizontal = horizontal || arrowKind == 3 || arrowKind == 4;
    // Four strips of 1, 3, 5 and 7 pixels build the triangle from its tip. At height 16 an up
    // arrow fills rows 6 to 9; a down arrow starts at row 9 and widens upwards.
    for (int i = 0; i < 4; ++i) {
        const int length = 2 * i + 1;
        if (!isHorizontal) {
            const bool up = id == 0 || arrowKind == 1;
            const int rowY = up ? (h - 4) / 2 + i + o : (h - 4) / 2 + 3 - i + o;
            g->FillRect(w / 2 - i - 1 + o, rowY, length, 1);
        } else {
            const bool left = id == 0 || arrowKind == 3;
            const int columnX = left ? (w - 4) / 2 + i + o : (w - 4) / 2 + 3 - i + o;
            g->FillRect(columnX, h / 2 - i - 1 + o, 1, length);
        }
    }
}

ScrollbarWidget::ScrollbarWidget(int scrollId, ScrollListener* scrollListener)
    : upButton(new ScrollbuttonWidget(0, this, 0)),
      downButton(new ScrollbuttonWidget(1, this, 0)),
      id(scrollId),
      listener(scrollListener)
{
    // Range and page both start at 0, so nothing can scroll until ClampValue finds a maximum above
    // the page.
    SetDisabled(true);
    upButton->SetDisabled(true);
    downButton->SetDisabled(true);
    AddChild(upButton);
    AddChild(downButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveChildren(true, false);
}

void ScrollbarWidget::Notify()
{
    if (listener != nullptr)
        listener->OnScrollPositionChanged(id, value);
}

void ScrollbarWidget::HideWhenNoScroll(bool hide)
{
    // Passing false clears just the flag: a bar hidden at that moment stays hidden, because
    // ClampValue touches visibility only while the flag is set.
    hideWhenNoScroll = hide;
    if (hide) {
        SetVisible(false);
        upButton->SetVisible(false);
        downButton->SetVisible(false);
    }
}

// Clamps against the page size of the moment, so the order of setters can matter. From maximum
// 100, page 20, value 35, going to 50 and 10 gives 30 with the maximum first, but keeps 35 with
// the page first.
void ScrollbarWidget::SetMaxValue(double newMax)
{
    maxValue = newMax;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double newPageSize)
{
    pageSize = newPageSize;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetValue(double newValue)
{
    value = newValue;
    // A value that needs clamping is reported here and again by Notify below, so a listener must
    // bear the same value twice.
    ClampValue();
    Notify();
    MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool isHorizontal)
{
    horizontal = isHorizontal;
    upButton->horizontal = isHorizontal;
    downButton->horizontal = isHorizontal;
}

// The track's length is derived from the up button's width, so the buttons must be sized along
// with the bar. The orientation has to be set beforehand, as it decides where they go.
void ScrollbarWidget::ResizeScrollbar(int newX, int newY, int newWidth, int newHeight)
{
    Resize(newX, newY, newWidth, newHeight);
    if (horizontal) {
        upButton->Resize(0, 0, newHeight, newHeight);
        downButton->Resize(newWidth - newHeight, 0, newHeight, newHeight);
    } else {
        upButton->Resize(0, 0, newWidth, newWidth);
        downButton->Resize(0, newHeight - newWidth, newWidth, newWidth);
    }
}

bool ScrollbarWidget::IsAtBottom() const
{
    // Within one unit of the end counts as the bottom, and so does a range that fits its page.
    return maxValue - pageSize - value <= 1.0;
}

void ScrollbarWidget::ScrollToBottom()
{
    value = maxValue - pageSize;
    ClampValue();
    SetValue(value);
}

void ScrollbarWidget::DrawThumb(Graphics* g, int tx, int ty, int tw, int th)
{
    DrawBevelBox(g, tx, ty, tw, th);
}

int ScrollbarWidget::GetTrackSize() const
{
    // Negative when the bar is shorter than its two buttons; GetThumbSize passes that on and Draw
    // then skips the thumb.
    return (horizontal ? width : height) - 2 * ButtonLength();
}

int ScrollbarWidget::GetThumbSize() const
{
    if (maxValue < pageSize)
        return 0;
    const int track = GetTrackSize();
    // Equal range and page, or a track too short for the smallest thumb: the thumb fills
    // the track (the formulas would divide by zero or overhang the track).
    if (ThumbFillsTrack())
        return track;
    // Track 168, page 20 and maximum 100 give 33.6, rounded to 34.
    int size = static_cast<int>(track * pageSize / maxValue + 0.5);
    if (size < kMinThumb)
        size = kMinThumb;
    return size < track ? size : track;
}

int ScrollbarWidget::GetThumbPosition() const
{
    if (maxValue < pageSize || ThumbFillsTrack())
        return ButtonLength();
    const int room = GetTrackSize() - GetThumbSize();
    if (room <= 0)
        return ButtonLength();
    // With that thumb the room is 134; value 40 of at most 80 lands at 67, plus a 16 pixel button:
    // 83.
    return static_cast<int>(room * value / (maxValue - pageSize) + 0.5) + ButtonLength();
}

void ScrollbarWidget::ClampValue()
{
    const double old = value;
    // The upper limit goes first: with a page above the maximum it is negative, and the next test
    // brings the value back to 0.
    if (maxValue - pageSize < value)
        value = maxValue - pageSize;
    if (value < 0)
        value = 0;
    const bool canScroll = maxValue > pageSize;
    SetDisabled(!canScroll);
    upButton->SetDisabled(!canScroll);
    downButton->SetDisabled(!canScroll);
    if (hideWhenNoScroll) {
        SetVisible(canScroll);
        upButton->SetVisible(canScroll);
        downButton->SetVisible(canScroll);
    }
    if (value != old)
        Notify();
}

void ScrollbarWidget::SetThumbPosition(int pixel)
{
    const int room = GetTrackSize() - GetThumbSize();
    // A thumb that fills its track has nowhere to go.
    if (room <= 0 || maxValue <= pageSize)
        return;
    // The inverse of GetThumbPosition: pixel 83 gives 67 * 80 / 134 = 40. Pixels beyond the track
    // are left to SetValue's clamping.
    SetValue(static_cast<double>(pixel - ButtonLength()) * (maxValue - pageSize) / room);
}

int ScrollbarWidget::ThumbHitTest(int px, int py) const
{
    // Only the position along the bar counts, so a drag that strays sideways still hits the same
    // part.
    const int along = horizontal ? px : py;
    const int thumbStart = GetThumbPosition();
    if (along < thumbStart)
        return -1;
    if (along >= thumbStart + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::Draw(Graphics* g)
{
    const int thumbStart = GetThumbPosition();
    const int thumbLength = GetThumbSize();
    const int across = horizontal ? height : width;
    const int along = horizontal ? width : height;
    auto fillSpan = [&](int from, int length, bool held) {
        g->SetColor(held ? kTrackHeld : kTrackIdle);
        if (horizontal)
            g->FillRect(from, 0, length, across);
        else
            g->FillRect(0, from, across, length);
    };
    // Both spans reach the bar's ends, beneath the arrow buttons; the one being paged is drawn
    // dark.
    fillSpan(0, thumbStart, updateMode == kUpdatePageBack);
    if (thumbLength > 0) {
        if (horizontal)
            DrawThumb(g, thumbStart, 0, thumbLength, across);
        else
            DrawThumb(g, 0, thumbStart, across, thumbLength);
    }
    const int afterThumb = thumbStart + thumbLength;
    fillSpan(afterThumb, along - afterThumb, updateMode == kUpdatePageForward);
}

void ScrollbarWidget::OnMouseButtonDown(int localX, int localY, int, int)
{
    if (!disabled) {
        switch (ThumbHitTest(localX, localY)) {
        case -1:
            SetValue(value - pageSize);
            updateMode = kUpdatePageBack;
            trackRepeat = 0;
            break;
        case 1:
            SetValue(value + pageSize);
            updateMode = kUpdatePageForward;
            trackRepeat = 0;
            break;
        default:
            dragging = true;
            // Dragging adds the mouse's travel to this position, so the thumb doesn't jump to the
            // pointer when grabbed off its start.
            dragStartThumb = GetThumbPosition();
            dragStartX = localX;
            dragStartY = localY;
            break;
        }
    }
    // Update has no mouse position of its own and tests against this one.
    lastMouseX = localX;
    lastMouseY = localY;
}

void ScrollbarWidget::OnMouseDrag(int localX, int localY)
{
    if (dragging)
        SetThumbPosition(dragStartThumb + (horizontal ? localX - dragStartX : localY - dragStartY));
    lastMouseX = localX;
    lastMouseY = localY;
}

void ScrollbarWidget::OnMouseButtonUp(int, int, int, int)
{
    updateMode = kUpdateNone;
    dragging = false;
    MarkDirty();
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (updateMode == kUpdateNone)
        return;
    const int towardMouse = updateMode == kUpdatePageBack ? -1 : 1;
    // Paging ends once the thumb reaches the pointer, or the pointer moves to its other side, and
    // doesn't resume during the same press.
    if (ThumbHitTest(lastMouseX, lastMouseY) != towardMouse) {
        updateMode = kUpdateNone;
        MarkDirty();
        return;
    }
    if (++trackRepeat >= kRepeatDelay) {
        SetValue(value + towardMouse * pageSize);
        trackRepeat = kTrackRepeatRestart;
    }
}

void ScrollbarWidget::OnButtonPressed(int buttonId)
{
    // Without this reset a new press would inherit the short count of an earlier hold and repeat
    // at once.
    buttonRepeat = 0;
    SetValue(buttonId == 0 ? value - 1 : value + 1);
}

void ScrollbarWidget::OnButtonHeld(int buttonId)
{
    if (++buttonRepeat >= kRepeatDelay) {
        SetValue(buttonId == 0 ? value - 1 : value + 1);
        buttonRepeat = kArrowRepeatRestart;
    }
}

}  // namespace Lumo
