#pragma once
// The day-end screen over the farm: one button, and Escape and Enter, end the visit to the
// farm. On the next update the game leaves the farm and both this screen and the farm screen
// under it are popped, which brings the player back to the town (or the map). Nothing is saved
// here. While the screen exists, a program shutdown still leaves the farm first.
//
//     day_end_ = std::make_unique<ContinueDayScreen>(session);
//     app.zeda_screen_system().push_modal_screen(day_end_.get());
#include <memory>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class StringButton;
}

namespace tovek::harvora {

class GameSession;

class ContinueDayScreen : public tandry::BasicScreen {
public:
    explicit ContinueDayScreen(GameSession& session);
    ~ContinueDayScreen() override;

    void request_leave() { leave_requested_ = true; }
    bool leave_requested() const { return leave_requested_; }
    // The shutdown hook: the game leaves the farm.
    void leave_zeda_at_shutdown();

    tandry::StringButton& cancel_button() { return *cancel_button_; }

    void on_calculate() override;
    void on_escape() override { request_leave(); }
    void on_enter() override { request_leave(); }
    tandry::ScreenEffect* push_effect() override { return &fader_; }

private:
    GameSession& session_;
    std::unique_ptr<tandry::StringButton> cancel_button_;
    bool leave_requested_ = false;
    FaderPushScreenEffect fader_;
    int shutdown_callback_id_;
};

}  // namespace tovek::harvora
