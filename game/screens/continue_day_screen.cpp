/*
 * Ends the visit to the farm in two steps: the button, Escape and Enter set a flag, and the next
 * on_calculate() makes the game leave the farm and pops two screens. A shutdown callback,
 * registered for as long as the screen lives, shares the same leaving step.
 */
#include "game/screens/continue_day_screen.h"

#include <string>

#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const continue_day_root = "root/continue_day_screen";

}  // namespace

ContinueDayScreen::ContinueDayScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), continue_day_root),
      session_(session),
      cancel_button_(std::make_unique<tandry::StringButton>(control(), std::string(continue_day_root) + "/cancel",
                                                            "root/button/normal", nullptr)),
      fader_(this, *session.app(), 0.25f) {
    // The label is shown as the skin has it: a "%day%" in it stays.
    cancel_button_->set_label(tandry::skin()->text("root/button/cancel_day/@label"));
    cancel_button_->set_on_click([this] { request_leave(); });
    shutdown_callback_id_ = session_.app()->add_shutdown_callback([this] { leave_zeda_at_shutdown(); });
}

// The callback captures this screen, so it has to be gone before the screen is.
ContinueDayScreen::~ContinueDayScreen() { session_.app()->remove_shutdown_callback(shutdown_callback_id_); }

// Does nothing when no game is open.
void ContinueDayScreen::leave_zeda_at_shutdown() {
    if (Game* game = session_.game())
        game->leave_zeda();
}

void ContinueDayScreen::on_calculate() {
    BasicScreen::on_calculate();
    if (!leave_requested_)
        return;
    // Cleared first, so one request leaves and pops once, even if another update comes before the
    // screens are gone.
    leave_requested_ = false;
    leave_zeda_at_shutdown();
    if (tandry::ScreenSystem* system = screen_system()) {
        system->pop_screen();
        system->pop_screen();
    }
}

}  // namespace tovek::harvora
