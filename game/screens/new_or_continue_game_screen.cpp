/*
 * Asks whether to start a new game or continue, and reports the choice as a Result number through
 * on_result_. Continue and return go straight to close_with; a new game first puts a yes/no
 * MessageScreen on top. The yes is only remembered in confirmed_, and on_become_top acts on it
 * once this screen is uppermost again.
 */
#include "game/screens/new_or_continue_game_screen.h"

#include <string>

#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "game/screens/message_screen.h"
#include "game/shell/app.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

constexpr const char* question_root = "root/new_or_continue_game";

std::unique_ptr<tandry::StringButton> question_button(tandry::Control* parent, const char* suffix,
                                                      const char* label) {
    auto button = std::make_unique<tandry::StringButton>(parent, std::string(question_root) + suffix,
                                                         "root/button_styles/normal", nullptr);
    button->set_label(tandry::skin()->text(label));
    return button;
}

}  // namespace

NewOrContinueGameScreen::NewOrContinueGameScreen(App& app, std::function<void(int)> on_result)
    : BasicScreen(&app.zeda_screen_system(), question_root), app_(app), on_result_(std::move(on_result)),
      new_game_(question_button(control(), "/new_game", "root/button/new_game/@label")),
      continue_(question_button(control(), "/continue_game", "root/button/continue_game/@label")),
      return_(question_button(control(), "/return", "root/button/return/@label")),
      question_(std::make_unique<tandry::TextSpotProp>(control(), std::string(question_root) + "/text", "common",
                                                       tandry::lang_property_manager_id)),
      fader_(this, app, 0.25f) {
    new_game_->set_on_click([this] { on_new_game(); });
    continue_->set_on_click([this] { on_continue_game(); });
    return_->set_on_click([this] { on_return(); });
    question_->spot()->set_text(tandry::skin()->text(std::string(question_root) + "/@text"));
    question_->spot()->set_rect_alignment_hor(1);
    question_->spot()->set_rect_alignment_ver(1);
    background_ = ResourceManager::instance().get_image("common", "data/main_menu/dialog_roll");
    // The control gets a bare pointer, so background_ keeps a share of the image for as long as
    // the screen uses it.
    control()->set_background_image(background_.get());
    if (const Lumo::Image* image = control()->background_image())
        control()->set_dimensions(math::Dimensions2I(image->GetWidth(), image->GetHeight()));
}

NewOrContinueGameScreen::~NewOrContinueGameScreen() = default;

void NewOrContinueGameScreen::on_become_top() {
    BasicScreen::on_become_top();
    // This also runs when the screen first opens, where there is no confirmation to drop and
    // confirmed_ is still false.
    confirmation_.reset();
    if (confirmed_) {
        // Cleared before closing, so the same yes cannot be reported twice.
        confirmed_ = false;
        close_with(new_game);
    }
}

void NewOrContinueGameScreen::on_draw(Lumo::Graphics& graphics) { question_->spot()->draw(graphics); }

void NewOrContinueGameScreen::on_new_game() {
    auto question = std::make_shared<MessageScreen>(
        app_, MessageScreen::yes_no, tandry::skin()->text(std::string(question_root) + "/@confirmation"),
        [this](MessageScreen::ButtonType answer) {
            if (answer == MessageScreen::yes) confirmed_ = true;
        });
    // push_modal_screen takes a bare pointer, so this share keeps the message screen alive while
    // it is shown.
    confirmation_ = question;
    if (tandry::ScreenSystem* system = screen_system()) system->push_modal_screen(question.get());
}

void NewOrContinueGameScreen::on_continue_game() { close_with(continue_game); }

void NewOrContinueGameScreen::on_return() { close_with(go_back); }

void NewOrContinueGameScreen::close_with(Result result) {
    // The pop goes first, so what the answer pushes lands above the opener.
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
    // The callback is a member read after the pop, so the screen's owner must keep it alive until
    // close_with returns.
    if (on_result_) on_result_(result);
}

}  // namespace tovek::harvora
