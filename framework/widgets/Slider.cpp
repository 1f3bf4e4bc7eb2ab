/*
 * Turns presses and drags along one axis into a fraction, and paints the track and thumb from that
 * fraction. ThumbStart is where the value becomes a pixel position; painting, hit testing and the
 * grab offset all use it, so they agree on where the thumb is. A drag runs in order: OnMouseDown
 * on the thumb stores the offset and raises dragging, OnMouseDrag works only while that flag is
 * up, and OnMouseUpAt lowers it.
 */
#include "framework/widgets/Slider.h"

#include <algorithm>
#include <memory>

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Lumo {

Slider::Slider(Image* track, Image* thumb, int sliderId, SliderListener* sliderListener)
    : listener(sliderListener), id(sliderId), trackImage(track), thumbImage(thumb)
{
}

void Slider::SetValue(double newValue)
{
    value = std::clamp(newValue, 0.0, 1.0);
    MarkDirtyWithOverlaps();
}

int Slider::ThumbLength() const
{
    if (thumbImage == nullptr)
        return 0;
    return horizontal ? thumbImage->GetWidth() : thumbImage->GetHeight();
}

int Slider::ThumbStart() const
{
    // The room is how far the thumb can travel: a width of 200 with a thumb of 20 leaves 180, so
    // value 0.5 starts the thumb at 90 and value 1 puts it flush with the far end.
    const int room = (horizontal ? width : height) - ThumbLength();
    return static_cast<int>(room * value);
}

bool Slider::OnThumb(int localX, int localY) const
{
    if (thumbImage == nullptr)
        return false;
    const int along = horizontal ? localX : localY;
    const int start = ThumbStart();
    return along >= start && along < start + ThumbLength();
}

void Slider::SetAppCursor(int cursorNumber)
{
    if (manager != nullptr && manager->app != nullptr)
        manager->app->SetCursor(cursorNumber);
}

void Slider::Notify()
{
    if (listener != nullptr)
        listener->OnSliderValueChanged(id, value);
}

void Slider::Draw(Graphics* g)
{
    if (trackImage != nullptr) {
        if (horizontal) {
            const int cw = trackImage->GetWidth() / 3;
            const int ch = trackImage->GetHeight();
            const int ty = (height - ch) / 2;
            g->DrawImageRegion(trackImage, 0, ty, Rect(0, 0, cw, ch));
            // A track image less than three pixels wide gives slices of width 0, and the loop
            // below would divide by zero.
            if (cw > 0) {
                std::unique_ptr<Graphics> middle(g->CreateCopy());
                middle->ClipRect(cw, ty, width - 2 * cw, ch);
                // The count rounds up and the clip cuts the last slice: width 105 with slices of
                // 10 leaves 85 pixels to fill, and 94 / 10 gives 9 slices.
                for (int i = 0; i < (width - cw - 1) / cw; ++i)
                    middle->DrawImageRegion(trackImage, cw + i * cw, ty, Rect(cw, 0, cw, ch));
            }
            g->DrawImageRegion(trackImage, width - cw, ty, Rect(2 * cw, 0, cw, ch));
        } else {
            const int cw = trackImage->GetWidth();
            const int ch = trackImage->GetHeight() / 3;
            g->DrawImageRegion(trackImage, 0, 0, Rect(0, 0, cw, ch));
            if (ch > 0) {
                std::unique_ptr<Graphics> middle(g->CreateCopy());
                middle->ClipRect(0, ch, cw, height - 2 * ch);
                for (int j = 0; j < (height - ch - 1) / ch; ++j)
                    middle->DrawImageRegion(trackImage, 0, ch + j * ch, Rect(0, ch, cw, ch));
            }
            g->DrawImageRegion(trackImage, 0, height - ch, Rect(0, 2 * ch, cw, ch));
        }
    }
    if (thumbImage != nullptr) {
        if (horizontal)
            g->DrawImage(thumbImage, ThumbStart(), (height - thumbImage->GetHeight()) / 2);
        else
            g->DrawImage(thumbImage, (width - thumbImage->GetWidth()) / 2, ThumbStart());
    }
}

void Slider::OnMouseDown(int localX, int localY, int)
{
    if (OnThumb(localX, localY)) {
        SetAppCursor(WidgetHost::kCursorDragging);
        dragging = true;
        // Keeps the grabbed point under the mouse: with the thumb at 90, a press at 95 stores 5,
        // and a drag to 140 gives 135 / 180 = 0.75.
        if (horizontal)
            dragOffsetX = localX - ThumbStart();
        else
            dragOffsetY = localY - ThumbStart();
        return;
    }
    const int length = horizontal ? width : height;
    if (length > 0)
        SetValue(static_cast<double>(horizontal ? localX : localY) / length);
}

void Slider::OnMouseMove(int localX, int localY)
{
    SetAppCursor(OnThumb(localX, localY) ? WidgetHost::kCursorDragging : WidgetHost::kCursorArrow);
}

void Slider::OnMouseDrag(int localX, int localY)
{
    if (!dragging)
        return;
    const int room = (horizontal ? width : height) - ThumbLength();
    // A slider no longer than its thumb has nowhere to move it: the value stays.
    if (room <= 0)
        return;
    const int offset = horizontal ? localX - dragOffsetX : localY - dragOffsetY;
    const double newValue = std::clamp(static_cast<double>(offset) / room, 0.0, 1.0);
    if (newValue != value) {
        value = newValue;
        Notify();
        MarkDirtyWithOverlaps();
    }
}

void Slider::OnMouseUpAt(int, int)
{
    dragging = false;
    SetAppCursor(WidgetHost::kCursorArrow);
    Notify();
}

void Slider::OnMouseLeave()
{
    // The mouse may leave the widget in the middle of a drag; the dragging cursor then stays until
    // the release.
    if (!dragging)
        SetAppCursor(WidgetHost::kCursorArrow);
}

}  // namespace Lumo
