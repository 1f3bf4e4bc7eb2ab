#include "game/app/session.h"
#include "game/screens/new_or_continue_game_screen.h"

namespace tovek::harvora {

SessionScreens default_session_screens() {
    SessionScreens screens;
    screens.new_or_continue = [](App& app, std::function<void(int)> on_result) -> std::shared_ptr<tandry::screens::Screen> {
        return std::make_shared<NewOrContinueGameScreen>(app, std::move(on_result));
    };
    // The global map comes with the game's map screen; until then the adventure's starter says
    // that it cannot open it.
    return screens;
}

}  // namespace tovek::harvora
