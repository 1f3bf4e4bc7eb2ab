/*
 * Looks up a creator by game kind in one function-local map and calls it for a new starter on each
 * request. Registration has to come before the lookup, since an unknown kind gives null and raises
 * no error. The adventure starter takes its screen maker from the session and shows the screen
 * through the session's host.
 */
#include "game/world/game_starter.h"

#include <map>
#include <ostream>

#include "foundation/log.h"
#include "game/world/session.h"

namespace tovek::harvora {

namespace {

std::map<std::string, GameStarterCreator>& starter_creators() {
    static std::map<std::string, GameStarterCreator> creators;
    return creators;
}

}  // namespace

void AdventureGameStarter::start(GameSession& session) {
    const SessionScreens& screens = session.screens();
    if (!screens.global_map) {
        error_log.default_stream() << "The adventure cannot open its global map: this build has no global map screen"
                                   << std::endl;
        return;
    }
    // The member holds the shared reference because the host is handed only a raw pointer.
    screen_ = screens.global_map(session);
    if (screen_) session.host().push_screen(screen_.get());
}

void register_game_starter(const std::string& kind, GameStarterCreator creator) {
    starter_creators().insert_or_assign(kind, std::move(creator));
}

std::unique_ptr<GameStarter> create_game_starter(const std::string& kind) {
    const auto& creators = starter_creators();
    const auto found = creators.find(kind);
    // Calling an empty std::function would throw, so an empty creator counts as not registered.
    if (found == creators.end() || !found->second) return nullptr;
    return found->second();
}

void register_game_starters() {
    register_game_starter("adventure", [] { return std::make_unique<AdventureGameStarter>(); });
}

}  // namespace tovek::harvora
