#pragma once
// The pause screen over the farm: the night scene of its skin with a centred pause text. The
// farm screen pushes it modal while the application's pause flag is set (Space on the farm, or
// the window losing the focus); a click anywhere or Space clears the flag and closes it. The
// flag is cleared before the pop, so the farm screen does not open a second pause screen.
//
//     pause_ = std::make_unique<PauseScreen>(app);
//     app.zeda_screen_system().push_modal_screen(pause_.get());
#include <memory>

#include "game/screens/fader.h"
#include "tandry/controls/control.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

class App;

class PauseScreen : public tandry::BasicScreen {
public:
    // Takes every key press and every left release on the screen without claiming it: a
    // release or Space resumes the game.
    class InputHandler : public tandry::Control {
    public:
        InputHandler(tandry::Control* parent, App& app);

        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;

    private:
        App* app_;
    };

    explicit PauseScreen(App& app);
    ~PauseScreen() override;

    const tandry::TextSpot& text() const { return text_; }

    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    tandry::TextSpot text_;
    std::shared_ptr<InputHandler> input_handler_;
    FaderPushScreenEffect fader_;
};

}  // namespace tovek::harvora
