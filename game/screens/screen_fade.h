#pragma once
// A screen whose whole picture, its background included, fades in over black: the loading
// screens. The fade rises by 5 a second with the screen's updates (drawing only shows it).
// While it is under 1 the screen is drawn into one picture kept for the fade, which is blended
// onto the window at the fade's alpha, rounded to the nearest of 0 to 255; then it is drawn
// straight, over black unless the skin gives it a background.
//
//     fade_.advance(step);                                              // on_calculate
//     fade_.draw(graphics, *this, app.width, app.height,
//                [this](Lumo::Graphics& into) { draw_parts(into); });   // on_draw
#include <functional>
#include <memory>

namespace Lumo {
class Graphics;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {
class BasicScreen;
}

namespace tovek::harvora {

class ScreenFade {
public:
    ScreenFade();
    ~ScreenFade();
    ScreenFade(const ScreenFade&) = delete;
    ScreenFade& operator=(const ScreenFade&) = delete;

    // One update of the step's seconds.
    void advance(float step);
    float alpha() const { return alpha_; }
    [[nodiscard]] bool fading() const { return alpha_ < 1.0f; }
    // The alpha of the blend for a fade's alpha.
    static int blend_alpha(float alpha);

    // Draws the screen of the window's size: black under it when it fades or has no background
    // of the skin, then its background and what `draw_parts` draws.
    void draw(Lumo::Graphics& graphics, tandry::BasicScreen& screen, int width, int height,
              const std::function<void(Lumo::Graphics&)>& draw_parts);

private:
    float alpha_ = 0.0f;
    std::unique_ptr<Lumo::MemoryImage> picture_;
};

}  // namespace tovek::harvora
