/*
 * Fades a pushed screen in over whatever was drawn before it. Starting the effect resets the
 * progress and renders the screen's controls once into a picture. After that, each query whether
 * the effect still runs moves the progress on, and drawing uses that progress for both the
 * darkening and the picture's opacity. What the screen changes on itself during the fade doesn't
 * show in the picture.
 */
#include "game/screens/fader.h"

#include <algorithm>

#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "game/base/region_blit.h"
#include "game/shell/app.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_effect.h"

namespace tovek::harvora {

namespace {

// Adds 0.5 and truncates.
int rounded_alpha(float fraction) { return static_cast<int>(fraction * 255.0f + 0.5f); }

}  // namespace

FaderPushScreenEffect::FaderPushScreenEffect(tandry::BasicScreen* screen, App& app, float fade_seconds)
    : PushScreenEffect(screen),
      app_(app),
      time_step_(static_cast<float>(app.update_step_ms()) / 1000.0f),
      rate_(1.0f / fade_seconds) {}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::start() {
    progress_ = 0.0f;
    snapshot_screen();
}

bool FaderPushScreenEffect::is_running() const {
    // With updates of 10 ms and a fade of 0.25 s the step is 0.01 and the rate 4, so each call
    // adds 0.04. The cap keeps the picture's alpha in draw from passing 255.
    progress_ = std::min(progress_ + rate_ * time_step_, 1.0f);
    // The whole window changes with the progress: nothing else marks the effect's control,
    // and a frame drawn only where other widgets changed would keep the fade of an earlier one.
    if (tandry::ScreenEffectControl* shown = control())
        shown->invalidate();
    return progress_ < 1.0f;
}

void FaderPushScreenEffect::snapshot_screen() {
    const math::Dimensions2I size = screen()->dimensions();
    auto picture = std::make_unique<Lumo::MemoryImage>();
    picture->CreateEmpty(size.width, size.height);
    picture->ClearPixels();
    Lumo::Graphics graphics(picture.get());
    tandry::ScreenControl* root = screen()->control();
    const bool visible = root->is_visible();
    // A hidden root is made visible for this rendering only; its own setting is put back right
    // after.
    root->set_visible(true);
    root->render_at(graphics, 0, 0);
    root->set_visible(visible);
    picture_ = std::move(picture);
}

void FaderPushScreenEffect::draw(Lumo::Graphics& graphics) {
    const Lumo::Color saved = graphics.GetColor();
    // At half progress an overlay darkness of 0.5 gives 0.25 * 255 + 0.5 = 64.25, so alpha 64.
    graphics.SetColor(Lumo::Color(0, 0, 0, rounded_alpha(screen()->overlay_alpha() * progress_)));
    graphics.FillRect(0, 0, app_.width, app_.height);
    graphics.SetColor(saved);
    if (!picture_)
        return;
    const int width = picture_->GetWidth();
    const int height = picture_->GetHeight();
    blit_in_region(graphics, picture_.get(), app_.width / 2 - width / 2, app_.height / 2 - height / 2,
                   Lumo::Rect(0, 0, width, height), Lumo::Color(255, 255, 255, rounded_alpha(progress_)));
}

}  // namespace tovek::harvora
