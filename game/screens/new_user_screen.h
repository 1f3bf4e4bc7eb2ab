#pragma once
// Takes the name of a new player profile. Ok (or Enter) is enabled only for a name that is not
// empty, not only spaces, holds no control character and no character the profile files cannot
// store, and is not the name of an existing profile (case matters); it then makes the profile,
// selects it in the session and closes. Cancel (or Escape) closes without a profile. Opened
// because no profile exists at all (first_user), it appears without its fade.
#include <memory>
#include <string>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/text_spot.h"

namespace tovek::tandry {
class EditBox;
class StringButton;
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;
class UserList;

class NewUserScreen : public tandry::BasicScreen {
public:
    NewUserScreen(GameSession& session, bool first_user);
    ~NewUserScreen() override;

    void on_become_top() override;
    // The base step, then the name rules decide the ok button.
    void on_calculate() override;
    void on_escape() override { on_cancel(); }
    void on_enter() override { on_ok(); }
    void on_draw(Lumo::Graphics& graphics) override;
    // The header moves only in the layout editor, where no screen draws steadily.
    bool draws_steadily() const override { return true; }
    tandry::ScreenEffect* push_effect() override;

    void on_ok();
    void on_cancel();

    tandry::EditBox& edit() { return *edit_; }
    tandry::StringButton& ok_button() { return *ok_button_; }
    tandry::StringButton& cancel_button() { return *cancel_button_; }
    tandry::StringSpot& header() { return header_; }

private:
    void validate_name();
    void bind_properties();

    GameSession& session_;
    std::unique_ptr<tandry::EditBox> edit_;
    std::unique_ptr<tandry::StringButton> ok_button_;
    std::unique_ptr<tandry::StringButton> cancel_button_;
    tandry::StringSpot header_;
    bool first_user_;
    std::unique_ptr<tandry::TandryPropertyHolder> screen_properties_;
    FaderPushScreenEffect fader_;
};

// Whether the typed text may name a new profile beside the existing ones: not empty, not only
// spaces, no control character, every character narrowable by the code page (so two different
// typed names never become the same stored name), and no existing profile of exactly that name.
bool is_acceptable_user_name(const std::wstring& typed, const UserList& users);

}  // namespace tovek::harvora
