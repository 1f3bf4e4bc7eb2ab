#pragma once
// The screens the main menu opens, made by the module that has each one
// (main_menu_screens.cpp). A menu without a maker for a screen says in a message box that the
// screen is not built yet; it never pretends to open it.
//
//     MenuScreens screens = default_menu_screens();
//     screens.options = [](GameSession& session) { return std::make_shared<OptionsScreen>(session); };
#include <functional>
#include <memory>

namespace tovek::tandry::screens {
class Screen;
}

namespace tovek::harvora {

class GameSession;

struct MenuScreens {
    // The profile selection, choosing the last user at once when asked to (auto_select).
    std::function<std::shared_ptr<tandry::screens::Screen>(GameSession& session, bool auto_select)> select_user;
    std::function<std::shared_ptr<tandry::screens::Screen>(GameSession& session)> options;
    // The high scores of the adventure, with no new row.
    std::function<std::shared_ptr<tandry::screens::Screen>(GameSession& session)> high_scores;
    // Opens the credits (their screen holds itself).
    std::function<void(GameSession& session)> show_credits;
};

// The screens this build has.
MenuScreens default_menu_screens();

}  // namespace tovek::harvora
