#pragma once
// A small scene that shows the display at work: filled and additive rectangles, lines, and
// an alpha-blended image that moves across the screen and turns, one step per fixed update
// (100 a second). It is a widget: add it to the application's widget manager and it draws
// into the screen image like any widget. Its pictures are made by code, so it needs no data.
#include <memory>

#include "framework/widgets/Widget.h"

namespace Lumo {
class DDImage;
}

namespace tovek::harvora {

class DisplayDemoScene : public Lumo::Widget {
public:
    DisplayDemoScene(int width, int height);
    ~DisplayDemoScene() override;

    // One fixed update: the animation moves one step and the scene asks to be redrawn.
    void Update() override;
    void Draw(Lumo::Graphics* graphics) override;

    int GetStep() const { return step_; }

private:
    void MakeImages();

    int step_ = 0;
    std::unique_ptr<Lumo::DDImage> glow_;
    std::unique_ptr<Lumo::DDImage> tile_;
};

}  // namespace tovek::harvora
