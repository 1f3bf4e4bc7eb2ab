/*
 * Carries a player from being selected to a running game and back to disk. Selecting a user makes
 * the save slot, the new-or-continue step picks a new or a saved game, and start() puts that game
 * in the slot, attaches the session to it and runs the kind's starter. Saving covers both the user
 * and the slot's game. A user has to be selected before a game can start, since the slot exists
 * only with one.
 */
#include "game/world/session.h"

#include <ostream>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "game/base/data_paths.h"
#include "game/base/high_scores.h"
#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/game_starter.h"
#include "game/world/save_slot.h"

namespace tovek::harvora {

GameSession::GameSession(SessionHost& host, SessionScreens screens, GameParts parts)
    : host_(&host), screens_(std::move(screens)), parts_(std::move(parts)),
      users_(std::make_unique<UserList>(host.data_paths())) {}

GameSession::~GameSession() {
    // An exception that left a destructor would end the program, so a failed save is only logged
    // and the teardown goes on.
    try {
        save();
    } catch (const std::exception& e) {
        error_log.default_stream() << "The game was not saved at the end of the session: " << e.what() << std::endl;
    }
    // The screens and the starter go before the slot, so the game is still there while they are
    // destroyed.
    held_screens_.clear();
    starter_.reset();
    new_or_continue_screen_.reset();
    users_.reset();
    user_.reset();
    slot_.reset();
}

Game* GameSession::game() const { return slot_ ? slot_->game() : nullptr; }

void GameSession::hold_screen(const std::string& kind, std::shared_ptr<tandry::screens::Screen> screen) {
    // The screen held before goes after the new one took its place.
    std::shared_ptr<tandry::screens::Screen> before = std::move(held_screens_[kind]);
    held_screens_[kind] = std::move(screen);
}

tandry::screens::Screen* GameSession::held_screen(const std::string& kind) const {
    const auto found = held_screens_.find(kind);
    return found == held_screens_.end() ? nullptr : found->second.get();
}

void GameSession::release_screen(const std::string& kind) {
    const auto found = held_screens_.find(kind);
    if (found == held_screens_.end()) return;
    // The local keeps the screen alive past the erase. Its destructor can then run only on return,
    // when the map has no entry for the kind and a nested lookup or release finds nothing.
    std::shared_ptr<tandry::screens::Screen> leaving = std::move(found->second);
    held_screens_.erase(found);
}

void GameSession::select_user(std::shared_ptr<User> user) {
    user_ = std::move(user);
    if (!user_) {
        slot_.reset();
        return;
    }
    DataPaths& paths = host_->data_paths();
    // An older installation's saved game is copied into the profiles folder first.
    paths.migrated(user_->folder() + "/adventure.game");
    // The old slot and its game are destroyed before the new slot is built, so the two never exist
    // together. Nothing is saved here: a game worth keeping needs save() before the user changes.
    slot_.reset();
    slot_ = std::make_unique<SaveSlot>(paths.user_folder_path(user_->folder()), parts_);
}

void GameSession::new_or_continue(const std::string& kind) {
    if (!slot_ || !slot_->exists(kind)) {
        start(kind, true);
        return;
    }
    if (!screens_.new_or_continue) {
        error_log.default_stream() << "The question whether to continue the saved game cannot be asked: this build has "
                                      "no new-or-continue screen"
                                   << std::endl;
        return;
    }
    // The host receives a bare pointer, so this member keeps the dialog alive. The callback copies
    // kind because it can run after this call has returned, when the caller's string may be gone.
    new_or_continue_screen_ =
        screens_.new_or_continue(host_->game_app(), [this, kind](int result) { on_new_or_continue(kind, result); });
    if (new_or_continue_screen_) host_->push_modal_screen(new_or_continue_screen_.get());
}

void GameSession::on_new_or_continue(const std::string& kind, int result) {
    switch (result) {
        case 0:
            start(kind, true);
            return;
        case 1:
            start(kind, false);
            return;
        case 2:
            return;
        default:
            throw Exception("Unknown new_or_continue_game_result");
    }
}

void GameSession::start(const std::string& kind, bool new_game) {
    // The starter is made first so that an unknown kind returns before the slot's present game is
    // touched.
    std::unique_ptr<GameStarter> starter = create_game_starter(kind);
    if (!starter) {
        error_log.default_stream() << "The game kind '" << kind << "' has no starter: nothing is started" << std::endl;
        return;
    }
    if (!slot_) {
        error_log.default_stream() << "A game of the kind '" << kind << "' needs a current user" << std::endl;
        return;
    }
    if (new_game) {
        host_->high_scores().high_score_table(kind).save();
        slot_->new_game(kind);
    } else {
        slot_->load(kind);
    }
    // A load that failed leaves the slot empty, and the starter must not run without a game.
    if (!slot_->has_game()) return;
    slot_->game()->attach_session(this);
    // The starter is stored before it runs, so starter() already answers it to code called from
    // start().
    starter_ = std::move(starter);
    starter_->start(*this);
}

void GameSession::close_game() {
    save();
    if (slot_) slot_->close();
}

bool GameSession::save() {
    if (!user_) return true;
    // Both saves run before the results are joined; a user file that cannot be written does not
    // keep the game from being saved.
    const bool user_saved = users_->save_user(*user_);
    const bool game_saved = slot_ ? slot_->save() : true;
    return user_saved && game_saved;
}

}  // namespace tovek::harvora
