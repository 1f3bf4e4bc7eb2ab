#pragma once
// What the game session and its game need of the game's application (game/shell/app.h, which
// implements it): the player's folders and high scores, the cursors, and the screen system to
// open and close screens on. The world reaches the application only through it, so the world
// and the farm build and run without the application, its screens or its controls.
//
//     class MyHost : public SessionHost { ... };
//     GameSession session(host, SessionScreens{}, parts);
namespace tovek::tandry::screens {
class Screen;
}

namespace tovek::harvora {

class App;
class CursorManager;
class DataPaths;
class HighScoreTables;

class SessionHost {
public:
    virtual ~SessionHost() = default;

    // The application itself, for the screens the session makes.
    virtual App& game_app() = 0;
    virtual DataPaths& data_paths() = 0;
    virtual HighScoreTables& high_scores() = 0;
    virtual CursorManager& cursor_manager() = 0;
    // The application's screen system: pushes the screen on top, modally, or pops the top one.
    virtual void push_screen(tandry::screens::Screen* screen) = 0;
    virtual void push_modal_screen(tandry::screens::Screen* screen) = 0;
    virtual void pop_screen() = 0;
};

}  // namespace tovek::harvora
