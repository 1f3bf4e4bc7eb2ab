#pragma once
// The framework's image slider: a track image cut into three slices (two ends and a middle
// repeated along the widget) and a thumb image placed by a value between 0 and 1. A press on
// the track moves the value silently and the release reports it; dragging the thumb reports
// every change and the final value on release.
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/Widget.h"

namespace Lumo {

class Slider : public Widget {
public:
    Slider(Image* track, Image* thumb, int sliderId, SliderListener* sliderListener);

    // Stores the value clamped to [0, 1]; the listener is not told.
    virtual void SetValue(double newValue);
    // Always true; kept for the widgets that ask.
    virtual bool ReservedFlag() const { return true; }

    void Draw(Graphics* graphics) override;
    void OnMouseLeave() override;
    void OnMouseMove(int localX, int localY) override;
    void OnMouseDown(int localX, int localY, int signedCount) override;
    void OnMouseUpAt(int upX, int upY) override;
    void OnMouseDrag(int localX, int localY) override;

    // May be null: nobody is told.
    SliderListener* listener;
    double value = 0;
    int id;
    // Not owned; without a track only the thumb is drawn.
    Image* trackImage;
    // Not owned; without a thumb the value can still be set by pressing the track.
    Image* thumbImage;
    bool dragging = false;
    int dragOffsetX = 0;
    int dragOffsetY = 0;
    bool horizontal = true;

private:
    int ThumbLength() const;
    int ThumbStart() const;
    bool OnThumb(int localX, int localY) const;
    void SetAppCursor(int cursorNumber);
    void Notify();
};

}  // namespace Lumo
