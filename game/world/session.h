#pragma once
// The game session ties the application to the player: the user list, the current user, the
// save slot of that user with its game, the new-or-continue dialog and the starter of the
// running game. The program's entry makes one session on the application at start-up and
// destroys it (saving first) at shutdown; screens reach the application, the game, the user and
// the user list through it.
//
//     GameSession session(app, default_session_screens(), default_game_parts());
//     session.select_user(session.users().load_user("Ann"));
//     session.new_or_continue("adventure");   // starts at once, or asks when a save exists
//     session.save();                         // the user's file and the game
//
// The screens the session opens are made through its SessionScreens, which the game's screen
// composition root fills in (default_session_screens(), game/app/session_screens.h); tests give
// their own.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/world/game_parts.h"
#include "game/world/session_host.h"

namespace tovek::tandry::screens {
class Screen;
}

namespace tovek::harvora {

class App;
class Game;
class GameStarter;
class SaveSlot;
class User;
class UserList;
class GameSession;

struct SessionScreens {
    // The dialog that asks whether to start a new game or continue: it calls the callback with
    // 0 (new game), 1 (continue) or 2 (cancel).
    std::function<std::shared_ptr<tandry::screens::Screen>(App& app, std::function<void(int)> on_result)>
        new_or_continue;
    // The map of locations, opened by the adventure's starter.
    std::function<std::shared_ptr<tandry::screens::Screen>(GameSession& session)> global_map;
};

class GameSession {
public:
    // Loads the user list from the application's profiles folder.
    GameSession(SessionHost& host, SessionScreens screens, GameParts parts);
    // Saves, then drops the starter, the dialog, the user list, the user and the save slot.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The user becomes current with a save slot of their own folder (an older saved game is
    // copied into place first); an empty user drops the slot and its game.
    void select_user(std::shared_ptr<User> user);
    // Starts a new game at once when the user has no saved game of the kind; otherwise pushes
    // the new-or-continue dialog modally.
    void new_or_continue(const std::string& kind);
    // The dialog's answer: 0 new game, 1 continue, 2 nothing; any other raises an Exception.
    void on_new_or_continue(const std::string& kind, int result);
    // A new game (the kind's high-score table saved first) or the saved one; with a game, it is
    // attached and the kind's starter runs. A kind without a starter is logged and does nothing.
    void start(const std::string& kind, bool new_game);
    // Saves, then closes the slot.
    void close_game();
    // With a current user: the user's file and the game; false when either could not be written.
    bool save();

    bool exit_requested() const { return exit_requested_; }
    void set_exit_requested(bool requested) { exit_requested_ = requested; }

    App* app() const { return &host_->game_app(); }
    SessionHost& host() const { return *host_; }
    Game* game() const;
    User* user() const { return user_.get(); }
    const std::shared_ptr<User>& user_ptr() const { return user_; }
    bool has_user() const { return user_ != nullptr; }
    UserList& users() { return *users_; }
    SaveSlot* save_slot() const { return slot_.get(); }
    GameStarter* starter() const { return starter_.get(); }
    tandry::screens::Screen* new_or_continue_screen() const { return new_or_continue_screen_.get(); }
    const SessionScreens& screens() const { return screens_; }

    // The front end's screens that no other screen opens (the logos, the loading screen, the
    // main menu), one of each kind, kept here until released; holding a kind again replaces
    // the screen held before.
    void hold_screen(const std::string& kind, std::shared_ptr<tandry::screens::Screen> screen);
    tandry::screens::Screen* held_screen(const std::string& kind) const;
    // Lets the kind's screen go; a screen may release itself (it is destroyed after leaving
    // the holder).
    void release_screen(const std::string& kind);

private:
    SessionHost* host_;
    SessionScreens screens_;
    GameParts parts_;
    std::unique_ptr<SaveSlot> slot_;
    std::shared_ptr<User> user_;
    std::unique_ptr<UserList> users_;
    std::shared_ptr<tandry::screens::Screen> new_or_continue_screen_;
    std::unique_ptr<GameStarter> starter_;
    std::map<std::string, std::shared_ptr<tandry::screens::Screen>> held_screens_;
    bool exit_requested_ = false;
};

}  // namespace tovek::harvora
