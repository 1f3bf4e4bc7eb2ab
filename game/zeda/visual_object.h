#pragma once
// Everything that stands on the farm field and is drawn in depth order: each object tells its
// draw key and draws itself. A lower key is drawn first, so an object lower on the screen (a
// larger y) covers one higher up. draw_priority is not const: a product still falling follows
// its flight before it answers.
namespace Lumo {
class Graphics;
}

namespace tovek::harvora {

class VisualObject {
public:
    VisualObject() = default;
    VisualObject(const VisualObject&) = default;
    VisualObject& operator=(const VisualObject&) = default;
    virtual ~VisualObject() = default;

    virtual int draw_priority() = 0;
    virtual void draw(Lumo::Graphics& graphics) = 0;
};

}  // namespace tovek::harvora
