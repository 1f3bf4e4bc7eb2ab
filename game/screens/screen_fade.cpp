/*
 * Draws a screen's parts over black, through an offscreen picture while the fade runs and directly
 * afterwards. advance raises the alpha, and each draw reads it to choose the path and the strength
 * of the blend.
 */
#include "game/screens/screen_fade.h"

#include <algorithm>
#include <cmath>

#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "game/screens/screen_helpers.h"
#include "tandry/spots/spot.h"

namespace tovek::harvora {

ScreenFade::ScreenFade() = default;

// Defined here because the header only forward-declares the picture's type, which the unique_ptr
// needs complete to delete it.
ScreenFade::~ScreenFade() = default;

void ScreenFade::advance(float step) {
    // The cap makes the alpha land on exactly 1, which ends fading(). A step of 0.02 adds 0.1; a
    // step of 0.5 goes straight to 1.
    if (alpha_ < 1.0f)
        alpha_ = std::min(alpha_ + 5.0f * step, 1.0f);
}

// Halves round up: 0.5 gives 127.5 and so 128.
int ScreenFade::blend_alpha(float alpha) { return static_cast<int>(std::lround(alpha * 255.0f)); }

void ScreenFade::draw(Lumo::Graphics& graphics, int width, int height,
                      const std::function<void(Lumo::Graphics&)>& draw_parts) {
    fill_window_black(graphics, width, height);
    if (!fading()) {
        // The fade never falls back, so the picture is freed at the first draw after it.
        picture_.reset();
        draw_parts(graphics);
        return;
    }
    Lumo::Image* destination = graphics.GetDestImage();
    if (destination == nullptr)
        return;
    // One picture for the whole fade, cleared for each frame. The scan tells the drawing below
    // the picture is transparent, as a new one is taken to be, whatever the last frame left.
    if (!picture_ || picture_->GetWidth() != width || picture_->GetHeight() != height) {
        picture_ = std::make_unique<Lumo::MemoryImage>();
        picture_->CreateEmpty(width, height);
    }
    picture_->ClearPixels();
    picture_->ScanAlphaClasses();
    Lumo::Graphics into(picture_.get());
    draw_parts(into);
    destination->BlitImage(picture_.get(), 0, 0, Lumo::Rect(0, 0, width, height),
                           Lumo::Color(255, 255, 255, blend_alpha(alpha_)), 0);
}

void ScreenFade::draw(Lumo::Graphics& graphics, int width, int height, const LoadingParts& parts) {
    // Read once, so the order matches the path the other draw takes.
    const bool bar_last = fading();
    draw(graphics, width, height, [&parts, bar_last](Lumo::Graphics& into) {
        if (parts.walker)
            parts.walker->draw(into);
        if (bar_last) {
            parts.text.draw(into);
            parts.bar.draw(into);
        } else {
            parts.bar.draw(into);
            parts.text.draw(into);
        }
    });
}

}  // namespace tovek::harvora
