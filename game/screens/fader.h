#pragma once
// The push transition of the game's screens: a snapshot of the pushed screen fades in over
// the old picture, centred in the window, while the whole window darkens behind it up to the
// screen's own overlay darkness. Each screen keeps one as a member and returns it from its
// push_effect hook; the stack starts it on the push and asks every update whether it still runs.
//
//     class OptionsScreen : public tandry::BasicScreen {
//         tandry::ScreenEffect* push_effect() override { return &fader_; }
//         FaderPushScreenEffect fader_{this, app, 0.25f};
//     };
#include <memory>

#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Graphics;
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

class App;

class FaderPushScreenEffect : public tandry::PushScreenEffect {
public:
    // The fade takes `fade_seconds` of updates (25 updates for 0.25 s at 10 ms).
    FaderPushScreenEffect(tandry::BasicScreen* screen, App& app, float fade_seconds);
    ~FaderPushScreenEffect() override;

    // A new snapshot of the screen, from no progress.
    void start() override;
    // Advances the fade by one update; whether it is still under way.
    bool is_running() const override;
    void draw(Lumo::Graphics& graphics) override;

    float progress() const { return progress_; }
    Lumo::MemoryImage* picture() const { return picture_.get(); }

private:
    void snapshot_screen();

    App& app_;
    float time_step_;
    std::unique_ptr<Lumo::MemoryImage> picture_;
    // is_running advances the fade: the stack asks once per update.
    mutable float progress_ = 0.0f;
    float rate_;
};

}  // namespace tovek::harvora
