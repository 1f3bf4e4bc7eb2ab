#pragma once
// The frame of the level-up panel, centred on the window. It closes when the panel reports a
// level applied or its OK button pressed; a panel that only shows the progress is also closed
// by Escape and Enter, one where a skill point waits is not. The first time a user sees the
// screen on top, a balloon explains the panel (the hint "level_up_tt_showed"), placed at the
// point "level_up_tt_pos" of the group "root/tutorial/level_up". The owner drops the screen
// when it is the top screen again.
//
//     level_up_ = std::make_unique<LevelUpScreen>(session, std::move(panel));
//     app.zeda_screen_system().push_modal_screen(level_up_.get());
#include <memory>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class TandryPropertyHolder;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;
class LevelUpPanel;

class LevelUpScreen : public tandry::BasicScreen {
public:
    // A missing panel raises an Exception ("the level-up panel is not built yet").
    LevelUpScreen(GameSession& session, std::unique_ptr<LevelUpPanel> panel);
    ~LevelUpScreen() override;

    LevelUpPanel& panel() const { return *panel_; }
    // Null until the balloon was shown.
    tandry::Tooltip* balloon() const { return balloon_.get(); }

    void on_calculate() override;
    void on_escape() override;
    void on_enter() override { on_escape(); }
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    void show_balloon();
    void place_balloon(const math::Point2I& point);
    void close();

    std::shared_ptr<tandry::Tooltip> balloon_;
    std::unique_ptr<tandry::TandryPropertyHolder> balloon_properties_;
    GameSession& session_;
    std::unique_ptr<LevelUpPanel> panel_;
    FaderPushScreenEffect fader_;
    bool closing_ = false;
};

}  // namespace tovek::harvora
