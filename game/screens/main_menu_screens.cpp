/*
 * Supplies the makers behind the main menu's buttons. Each one builds its screen only when called,
 * from the session passed in, and the caller becomes the owner; the credits are shown directly and
 * return nothing.
 */
#include "game/screens/main_menu_screens.h"

#include "game/screens/credits_screen.h"
#include "game/screens/high_scores_screen.h"
#include "game/screens/options_screen.h"
#include "game/screens/select_user_screen.h"
#include "game/world/session.h"

namespace tovek::harvora {

MenuScreens default_menu_screens() {
    MenuScreens screens;
    screens.select_user = [](GameSession& session, bool auto_select) -> std::shared_ptr<tandry::screens::Screen> {
        return std::make_shared<SelectUserScreen>(session, auto_select);
    };
    screens.options = [](GameSession& session) -> std::shared_ptr<tandry::screens::Screen> {
        return std::make_shared<OptionsScreen>(session);
    };
    screens.high_scores = [](GameSession& session) -> std::shared_ptr<tandry::screens::Screen> {
        // No game has just ended here, so the entry passed is an empty one.
        return std::make_shared<HighScoresScreen>(*session.app(), "adventure", -1, HighScoreEntry{});
    };
    screens.show_credits = [](GameSession& session) { show_credits_screen(session); };
    return screens;
}

}  // namespace tovek::harvora
