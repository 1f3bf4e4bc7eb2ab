#pragma once
// The list of the installation's player profiles: ok (or a double click on a line) makes the
// chosen one the session's current user, "new" opens the new-profile screen, "delete" asks and
// then removes the chosen profile. Opened in auto-select mode (the main menu's first show) it
// chooses by itself: the new-profile screen when there is no profile, else the only one or the
// last used one. It closes only with a current user, through ok (or a double click); it takes
// neither Escape nor Enter, so there is no way out without choosing a profile.
//
//     auto select = std::make_shared<SelectUserScreen>(session, /*auto_select=*/true);
//     app.zeda_screen_system().push_modal_screen(select.get());
#include <memory>

#include "game/controls/list_box_control.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class StringButton;
class TandryPropertyHolder;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;

class SelectUserScreen : public tandry::BasicScreen {
public:
    SelectUserScreen(GameSession& session, bool auto_select);
    ~SelectUserScreen() override;

    void on_become_top() override;
    // Ok and delete are enabled exactly while a line is selected.
    void on_calculate() override;
    void on_draw(Lumo::Graphics& graphics) override;
    // The header's text is set once.
    bool draws_steadily() const override { return true; }

    void on_ok();
    void on_new();
    void on_delete();

    tandry::ListBox& list() { return *list_; }
    tandry::StringButton& ok_button() { return *ok_button_; }
    tandry::StringButton& new_button() { return *new_button_; }
    tandry::StringButton& delete_button() { return *delete_button_; }
    // The pushed new-profile screen or delete question (null when none was opened).
    tandry::BasicScreen* child_screen() const { return child_.get(); }

private:
    void fill_list();
    void select_last_user();
    void open_new_user(bool first_user);
    void on_delete_answer(int answer);
    void bind_list_properties();
    // The list widget at its properties' rectangle.
    void place_list();

    GameSession& session_;
    std::unique_ptr<tandry::StringButton> ok_button_;
    std::unique_ptr<tandry::StringButton> new_button_;
    std::unique_ptr<tandry::StringButton> delete_button_;
    std::unique_ptr<ListBoxControl> list_;
    std::shared_ptr<tandry::BasicScreen> child_;
    bool first_show_ = true;
    bool closing_ = false;
    bool auto_select_;
    bool back_from_delete_ = false;
    std::unique_ptr<tandry::TextSpotProp> header_;
    std::unique_ptr<tandry::TandryPropertyHolder> screen_properties_;
    std::unique_ptr<tandry::TandryPropertyHolder> list_properties_;
    int list_x_ = 0;
    int list_y_ = 0;
    int list_width_ = 0;
    int list_height_ = 0;
};

}  // namespace tovek::harvora
