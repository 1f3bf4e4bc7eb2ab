#pragma once
// Game starters: the small strategy, looked up by game kind, that opens the first screen of a
// started game. The only kind is "adventure", whose starter opens the global map. The registry
// is the process's map from kind to creator; the program's entry fills it through
// register_game_starters() before the session starts a game.
//
//     register_game_starters();
//     std::unique_ptr<GameStarter> starter = create_game_starter("adventure");
//     if (starter) starter->start(session);
#include <functional>
#include <memory>
#include <string>

namespace tovek::tandry::screens {
class Screen;
}

namespace tovek::harvora {

class GameSession;

class GameStarter {
public:
    virtual ~GameStarter() = default;
    virtual void start(GameSession& session) = 0;
};

// Opens the global map: made through the session's screen makers, kept (the one kept before is
// dropped) and pushed on the application's screen system.
class AdventureGameStarter : public GameStarter {
public:
    void start(GameSession& session) override;
    tandry::screens::Screen* screen() const { return screen_.get(); }

private:
    std::shared_ptr<tandry::screens::Screen> screen_;
};

using GameStarterCreator = std::function<std::unique_ptr<GameStarter>()>;

// Stores the creator under the kind, replacing one of the same kind.
void register_game_starter(const std::string& kind, GameStarterCreator creator);
// A new starter of the kind, or null when none is registered.
std::unique_ptr<GameStarter> create_game_starter(const std::string& kind);
// Registers the game's starters ("adventure").
void register_game_starters();

}  // namespace tovek::harvora
