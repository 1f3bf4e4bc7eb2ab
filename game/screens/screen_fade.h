#pragma once
// A screen whose whole picture fades in over a black window: the loading screens. The fade
// rises by 5 a second with the updates the screen gives it (those that follow a draw). While
// it is under 1 the screen's parts are drawn into one picture kept for the fade, which is
// blended onto the window at the fade's alpha, rounded to the nearest of 0 to 255; then they
// are drawn straight. The window is filled black under them either way. A loading screen's
// parts are its walking bug, its bar and its text: faded in, the text lies over the bar; while
// the picture fades, the bar is drawn last, over the text.
//
//     if (drawn_) fade_.advance(step);                                       // on_calculate
//     fade_.draw(graphics, app.width, app.height, {walker, bar, text});      // on_draw
#include <functional>
#include <memory>

namespace Lumo {
class Graphics;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {
class BasicSpot;
}

namespace tovek::harvora {

// What a loading screen shows: the walking bug (none when the screen has none), the progress
// bar and the percentage text.
struct LoadingParts {
    tandry::BasicSpot* walker;
    tandry::BasicSpot& bar;
    tandry::BasicSpot& text;
};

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

    // Fills the window of the size black, then draws what `draw_parts` draws, faded.
    void draw(Lumo::Graphics& graphics, int width, int height,
              const std::function<void(Lumo::Graphics&)>& draw_parts);
    // The same with a loading screen's parts: the bug, the bar, then the text; while fading
    // the bug, the text, then the bar.
    void draw(Lumo::Graphics& graphics, int width, int height, const LoadingParts& parts);

private:
    float alpha_ = 0.0f;
    std::unique_ptr<Lumo::MemoryImage> picture_;
};

}  // namespace tovek::harvora
