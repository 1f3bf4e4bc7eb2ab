/*
 * Shows three buttons over a background picture and turns their clicks into operations on the
 * screen stack. Going back pops the menu, the options open as a modal screen above it, and exiting
 * sets a flag in the session before the same pop, for the screen that comes to the top next. The
 * options screen lives in a member from its opening until the menu is the top screen again.
 */
#include "game/screens/game_menu_screen.h"

#include <string>

#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "game/screens/options_screen.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

std::unique_ptr<tandry::StringButton> game_menu_button(tandry::Control* parent, const char* name) {
    return std::make_unique<tandry::StringButton>(parent, std::string("root/game_menu/") + name,
                                                  "root/button_styles/normal", nullptr);
}

}  // namespace

GameMenuScreen::GameMenuScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), ""),
      session_(session),
      back_button_(game_menu_button(control(), "back")),
      options_button_(game_menu_button(control(), "options")),
      exit_button_(game_menu_button(control(), "exit")),
      fader_(this, *session.app(), 0.25f) {
    back_button_->set_on_click([this] { close(); });
    options_button_->set_on_click([this] { open_options(); });
    exit_button_->set_on_click([this] { exit_game(); });
    tandry::Skin& skin = *tandry::skin();
    back_button_->set_label(skin.text("root/button/game_menu_back/@label"));
    options_button_->set_label(skin.text("root/button/game_menu_options/@label"));
    exit_button_->set_label(skin.text("root/button/game_menu_exit/@label"));
    background_ = ResourceManager::instance().get_image("common", "data/game/game_menu");
    control()->set_background_image(background_.get());
    // Without a background picture the root keeps the size it already had.
    if (Lumo::Image* image = control()->background_image())
        control()->set_dimensions(math::Dimensions2I(image->GetWidth(), image->GetHeight()));
}

GameMenuScreen::~GameMenuScreen() = default;

void GameMenuScreen::close() {
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

void GameMenuScreen::open_options() {
    // The stack is handed a plain pointer, so the member has to hold the options screen for as
    // long as it is on the stack.
    options_screen_ = std::make_unique<OptionsScreen>(session_);
    session_.app()->zeda_screen_system().push_modal_screen(options_screen_.get());
}

void GameMenuScreen::exit_game() {
    // Set before the pop, because the next top screen looks at the request in its on_become_top,
    // as GameScreen does.
    session_.set_exit_requested(true);
    close();
}

void GameMenuScreen::on_become_top() {
    BasicScreen::on_become_top();
    // Also runs when the menu itself first comes to the top; with no options screen held the reset
    // does nothing.
    options_screen_.reset();
}

}  // namespace tovek::harvora
