/*
 * Hosts a level-up panel and closes itself by polling: on_calculate() checks the panel's flags at
 * each step, and close() pops the screen once. The same step shows a one-time hint balloon, whose
 * place follows a live property through place_balloon().
 */
#include "game/screens/level_up_screen.h"

#include "foundation/exception.h"
#include "foundation/value_updater.h"
#include "game/base/user_list.h"
#include "game/controls/level_up_panel.h"
#include "game/controls/place_tooltip.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/tutorial_balloon.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// The key under which the user's seen hints record this balloon; with another key, users who have
// seen it would get it again.
const char* const level_up_hint = "level_up_tt_showed";

// Checks the panel while members are being initialized, so the constructor's body can use panel_
// without a null test.
std::unique_ptr<LevelUpPanel> required_panel(std::unique_ptr<LevelUpPanel> panel) {
    if (!panel)
        throw Exception("the level-up panel is not built yet");
    return panel;
}

}  // namespace

LevelUpScreen::LevelUpScreen(GameSession& session, std::unique_ptr<LevelUpPanel> panel)
    : BasicScreen(&session.app()->zeda_screen_system(), ""),
      session_(session),
      panel_(required_panel(std::move(panel))),
      fader_(this, *session.app(), 0.25f) {
    control()->add_child(panel_.get());
    control()->set_dimensions(math::Dimensions2I(800, 600));
    // Needs the parent and its size, so it comes after both calls above. A 400 by 300 panel lands
    // at (200, 150).
    tandry::center_in_parent(panel_.get());
}

LevelUpScreen::~LevelUpScreen() {
    // The property updater places the balloon: it goes first.
    balloon_properties_.reset();
    balloon_.reset();
    panel_.reset();
}

void LevelUpScreen::on_calculate() {
    User* user = session_.user();
    if (is_top_screen(*this) && user != nullptr && !user->has_seen_hint(level_up_hint)) {
        // Marked before showing, so the following steps do not build the balloon again.
        user->add_seen_hint(level_up_hint);
        show_balloon();
    }
    BasicScreen::on_calculate();
    if (panel_->level_applied() || panel_->closed())
        close();
}

void LevelUpScreen::show_balloon() {
    // The balloon must exist before the point is requested, because the updater runs at once and
    // place_balloon() does nothing without one.
    balloon_ = make_hint_balloon(tandry::skin()->text("root/tutorial/@level_up"), BalloonFlips{true, false});
    balloon_properties_ = std::make_unique<tandry::TandryPropertyHolder>("root/tutorial/level_up", false);
    // The updater places the balloon at once and again on every change of the point.
    balloon_properties_->get_point("level_up_tt_pos", math::Point2I(0, 0),
                                   properties::make_property_value_updater<const math::Point2I&>(
                                       [this](const math::Point2I& at) { place_balloon(at); }));
    control()->add_child(balloon_.get());
}

void LevelUpScreen::place_balloon(const math::Point2I& point) {
    if (balloon_)
        place_tooltip(*balloon_, point.x, point.y, 20);
}

// Enter comes here too. When the panel is not view-only, both keys are ignored.
void LevelUpScreen::on_escape() {
    if (panel_->is_view_only())
        close();
}

void LevelUpScreen::close() {
    // The panel's flags may still be set at the next step; without this guard a second pop could
    // remove the screen below. The flag is not cleared again, so an instance closes once.
    if (closing_)
        return;
    closing_ = true;
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

}  // namespace tovek::harvora
