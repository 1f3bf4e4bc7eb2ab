#pragma once
// The question asked when the current profile already has a saved game: start a new game
// (after a yes/no confirmation that the saved one will be lost), continue the saved one, or go
// back. The screen pops itself before it tells its answer, so the screens the answer opens
// land above the main menu.
//
//     auto question = std::make_shared<NewOrContinueGameScreen>(app, [](int result) { ... });
//     app.zeda_screen_system().push_modal_screen(question.get());
#include <functional>
#include <memory>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class StringButton;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class App;

class NewOrContinueGameScreen : public tandry::BasicScreen {
public:
    enum Result : int { new_game = 0, continue_game = 1, go_back = 2 };

    NewOrContinueGameScreen(App& app, std::function<void(int)> on_result);
    ~NewOrContinueGameScreen() override;

    // Back from the confirmation: a yes closes the screen with new_game.
    void on_become_top() override;
    void on_escape() override { on_return(); }
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

    void on_new_game();
    void on_continue_game();
    void on_return();

    tandry::StringButton& new_game_button() { return *new_game_; }
    tandry::StringButton& continue_button() { return *continue_; }
    tandry::StringButton& return_button() { return *return_; }
    tandry::BasicScreen* confirmation() const { return confirmation_.get(); }

private:
    void close_with(Result result);

    App& app_;
    std::function<void(int)> on_result_;
    std::unique_ptr<tandry::StringButton> new_game_;
    std::unique_ptr<tandry::StringButton> continue_;
    std::unique_ptr<tandry::StringButton> return_;
    std::unique_ptr<tandry::TextSpotProp> question_;
    FaderPushScreenEffect fader_;
    std::shared_ptr<tandry::BasicScreen> confirmation_;
    bool confirmed_ = false;
    std::shared_ptr<Lumo::Image> background_;
};

}  // namespace tovek::harvora
