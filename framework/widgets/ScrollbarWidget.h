#pragma once
// The framework's scroll bar: a track, a proportional thumb and two arrow buttons. It keeps
// a value between 0 and maximum - page size and reports every change to its listener. The
// track pages on a press, the arrows step by one, both repeat while held (counted in
// updates), and the thumb follows a drag.
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ScrollListener.h"

namespace Lumo {

// An arrow button drawn as a bevelled box with a small triangle.
class ScrollbuttonWidget : public ButtonWidget {
public:
    // Arrow kinds: 0 the id and the orientation decide; 1 up; 3 left; 3 and 4 make the
    // arrow horizontal; 2 and 4 only choose the orientation.
    ScrollbuttonWidget(int buttonId, ButtonListener* buttonListener, int kind);

    void Draw(Graphics* graphics) override;

    bool horizontal = false;
    int arrowKind;
};

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbarWidget(int scrollId, ScrollListener* scrollListener);
    // Removes and deletes every child, the two arrow buttons included.
    ~ScrollbarWidget() override;

    // True hides the bar and both buttons at once; later range changes show them again
    // when scrolling is possible.
    virtual void HideWhenNoScroll(bool hide);
    virtual void SetMaxValue(double newMax);
    virtual void SetPageSize(double newPageSize);
    // Clamps, then always tells the listener.
    virtual void SetValue(double newValue);
    virtual void SetHorizontal(bool isHorizontal);
    // Places the bar and its square buttons at both ends.
    virtual void ResizeScrollbar(int newX, int newY, int newWidth, int newHeight);
    virtual bool IsAtBottom() const;
    virtual void ScrollToBottom();
    virtual void DrawThumb(Graphics* graphics, int tx, int ty, int tw, int th);
    virtual int GetTrackSize() const;
    virtual int GetThumbSize() const;
    virtual int GetThumbPosition() const;
    virtual void ClampValue();
    virtual void SetThumbPosition(int pixel);
    // -1 before the thumb, 0 on it, 1 after it.
    virtual int ThumbHitTest(int px, int py) const;

    void Update() override;
    void Draw(Graphics* graphics) override;
    void OnMouseButtonDown(int localX, int localY, int button, int clickCount) override;
    void OnMouseButtonUp(int upX, int upY, int button, int clickCount) override;
    void OnMouseDrag(int localX, int localY) override;

    void OnButtonPressed(int buttonId) override;
    void OnButtonHeld(int buttonId) override;

    // Update modes while the track is held.
    enum UpdateMode : int { kUpdateNone = 0, kUpdatePageBack = 1, kUpdatePageForward = 2 };

    ScrollbuttonWidget* upButton;
    ScrollbuttonWidget* downButton;
    bool hideWhenNoScroll = false;
    int id;
    bool dragging = false;
    double value = 0;
    double maxValue = 0;
    double pageSize = 0;
    bool horizontal = false;
    int dragStartThumb = 0;
    int dragStartX = 0;
    int dragStartY = 0;
    int updateMode = kUpdateNone;
    int trackRepeat = 0;
    int buttonRepeat = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;
    // May be null: nobody is told.
    ScrollListener* listener;

private:
    void Notify();
    int ButtonLength() const { return upButton->width; }
    bool ThumbFillsTrack() const { return maxValue == pageSize; }
};

}  // namespace Lumo
