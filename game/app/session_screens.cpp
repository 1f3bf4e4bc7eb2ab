/*
 * Fills the two factories through which a session opens its screens; the lambdas capture nothing
 * and build a new screen at each call, moving the result callback on into the question screen.
 */
#include "game/app/session_screens.h"

#include "game/screens/global_map_screen.h"
#include "game/screens/new_or_continue_game_screen.h"
#include "game/world/session.h"

namespace tovek::harvora {

SessionScreens default_session_screens() {
    SessionScreens screens;
    screens.new_or_continue = [](App& app,
                                 std::function<void(int)> on_result) -> std::shared_ptr<tandry::screens::Screen> {
        return std::make_shared<NewOrContinueGameScreen>(app, std::move(on_result));
    };
    screens.global_map = [](GameSession& session) -> std::shared_ptr<tandry::screens::Screen> {
        return std::make_shared<GlobalMapScreen>(session);
    };
    return screens;
}

}  // namespace tovek::harvora
