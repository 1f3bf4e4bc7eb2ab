#pragma once
// The in-game menu: back to the game, the options, and exit to the main menu. Exit only raises
// the session's exit request and closes the menu; every game screen that becomes the top
// screen while the request is set pops itself, so the stack unwinds to the main menu, which
// clears it. Escape is the back button. The menu owns the options screen it opens and lets it
// go when it is the top screen again.
//
//     menu_ = std::make_unique<GameMenuScreen>(session);
//     app.zeda_screen_system().push_modal_screen(menu_.get());
#include <memory>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class StringButton;
}

namespace tovek::harvora {

class GameSession;
class OptionsScreen;

class GameMenuScreen : public tandry::BasicScreen {
public:
    explicit GameMenuScreen(GameSession& session);
    ~GameMenuScreen() override;

    void close();
    void open_options();
    void exit_game();

    tandry::StringButton& back_button() { return *back_button_; }
    tandry::StringButton& options_button() { return *options_button_; }
    tandry::StringButton& exit_button() { return *exit_button_; }
    OptionsScreen* options_screen() const { return options_screen_.get(); }

    void on_become_top() override;
    void on_escape() override { close(); }
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    GameSession& session_;
    std::unique_ptr<tandry::StringButton> back_button_;
    std::unique_ptr<tandry::StringButton> options_button_;
    std::unique_ptr<tandry::StringButton> exit_button_;
    std::unique_ptr<OptionsScreen> options_screen_;
    FaderPushScreenEffect fader_;
    // The root control's background; the cache may let its copy go.
    std::shared_ptr<Lumo::Image> background_;
};

}  // namespace tovek::harvora
