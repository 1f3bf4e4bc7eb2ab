#pragma once
// The main menu: the adventure, options, high-score and exit buttons, the version (which opens
// the credits), the publisher's logo (which opens the address of "website.url") and text, and
// two change-user lines greeting the current player. Each time it becomes the top screen it
// checks the profiles: without a current user it opens the profile selection at once; after a
// game was left through the in-game menu it saves and closes that game. The session holds the
// menu until the program ends.
//
//     show_main_menu(session);
//     release_main_menu(session);    // at shutdown
#include <memory>
#include <string>

#include "game/screens/main_menu_screens.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class Button;
class StringButton;
class StringPushButton;
class TandryPropertyHolder;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;
class MessageScreen;

class MainMenuScreen : public tandry::BasicScreen {
public:
    explicit MainMenuScreen(GameSession& session, MenuScreens screens = default_menu_screens());
    ~MainMenuScreen() override;

    void on_become_top() override;
    void on_draw(Lumo::Graphics& graphics) override;
    // The publisher's text is set once.
    bool draws_steadily() const override { return true; }

    void on_adventure();
    void on_options();
    void on_highscores();
    void on_exit();
    void on_version();
    void on_publisher();
    void on_change_user();

    tandry::StringButton& adventure_button() { return *adventure_; }
    tandry::StringButton& options_button() { return *options_; }
    tandry::StringButton& highscores_button() { return *highscores_; }
    tandry::StringButton& exit_button() { return *exit_; }
    tandry::StringButton& version_button() { return *version_; }
    tandry::StringPushButton& change_user_line(int index) { return index == 0 ? *logoff_ : *logoff2_; }
    tandry::TextSpotProp& publisher_text() { return *publisher_text_; }
    // The child screens held while they are on the stack.
    tandry::screens::Screen* select_user_screen() const { return select_user_.get(); }
    tandry::screens::Screen* options_screen() const { return options_screen_.get(); }
    tandry::screens::Screen* high_scores_screen() const { return high_scores_.get(); }
    MessageScreen* notice() const { return notice_.get(); }

private:
    // A box saying that the screen is not built yet.
    void tell_missing(const std::wstring& what);
    void style_line(tandry::StringPushButton& line, tandry::TandryPropertyHolder& holder);
    void show_line(tandry::StringPushButton& line, tandry::TandryPropertyHolder& holder, const std::string& text_path);

    GameSession& session_;
    MenuScreens screens_;
    std::unique_ptr<tandry::StringButton> adventure_;
    std::unique_ptr<tandry::StringButton> options_;
    std::unique_ptr<tandry::StringButton> highscores_;
    std::unique_ptr<tandry::StringButton> exit_;
    std::unique_ptr<tandry::StringButton> version_;
    std::unique_ptr<tandry::Button> publisher_;
    std::unique_ptr<tandry::TextSpotProp> publisher_text_;
    std::unique_ptr<tandry::StringPushButton> logoff_;
    std::unique_ptr<tandry::StringPushButton> logoff2_;
    std::unique_ptr<tandry::TandryPropertyHolder> logoff_properties_;
    std::unique_ptr<tandry::TandryPropertyHolder> logoff2_properties_;
    std::shared_ptr<tandry::screens::Screen> select_user_;
    std::shared_ptr<tandry::screens::Screen> options_screen_;
    std::shared_ptr<tandry::screens::Screen> high_scores_;
    std::shared_ptr<MessageScreen> notice_;
    // The missing profile selection is told once, not at every return to the menu.
    bool told_no_profiles_ = false;
};

// Makes the main menu, holds it in the session and queues its (plain) push.
void show_main_menu(GameSession& session);
void release_main_menu(GameSession& session);

}  // namespace tovek::harvora
