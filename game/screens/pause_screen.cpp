/*
 * Shows a centred pause text and waits for the player to resume. Input goes to InputHandler, a
 * child of the screen's control: its filter lets key presses and select releases through, and
 * on_event ends the pause on Space or on any select release.
 */
#include "game/screens/pause_screen.h"

#include <string>

#include "game/shell/app.h"
#include "platform/virtual_keys.h"
#include "tandry/controls/events.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const pause_root = "root/pause_screen";

}  // namespace

PauseScreen::InputHandler::InputHandler(tandry::Control* parent, App& app) : Control(parent, ""), app_(&app) {}

tandry::EventFilterResult PauseScreen::InputHandler::wants_event(const tandry::events::Event& event) {
    // Every key press is wanted, not only Space; on_event sorts them out, and other keys leave the
    // pause on.
    return dynamic_cast<const tandry::KeyPressEvent*>(&event) != nullptr ||
           dynamic_cast<const tandry::SelectReleaseEvent*>(&event) != nullptr;
}

tandry::EventResult PauseScreen::InputHandler::on_event(const tandry::events::Event& event) {
    const auto* key = dynamic_cast<const tandry::KeyPressEvent*>(&event);
    const bool resume = dynamic_cast<const tandry::SelectReleaseEvent*>(&event) != nullptr ||
                        (key != nullptr && key->key_code() == platform::vk::Space);
    if (resume) {
        // The request is withdrawn before the pop, so code that runs during the pop no longer sees
        // a pause asked for.
        app_->set_pause_requested(false);
        app_->zeda_screen_system().pop_screen();
    }
    return {};
}

PauseScreen::PauseScreen(App& app)
    : BasicScreen(&app.zeda_screen_system(), pause_root),
      input_handler_(std::make_shared<InputHandler>(control(), app)),
      fader_(this, app, 0.25f) {
    tandry::Skin& skin = *tandry::skin();
    const std::string text_path = std::string(pause_root) + "/text";
    text_.set_dimensions(skin.dimensions(text_path));
    text_.set_font(skin.font("root/button/normal/font"));
    text_.set_color(Lumo::Color(255, 255, 255, 255));
    text_.set_text(skin.text("root/pause/@text"));
    // Must precede the centring below, which needs the size of the text and not the skin's box.
    text_.fit_to_text();
    const math::Point2I centre = skin.position(text_path);
    const math::Dimensions2I size = text_.dimensions();
    // A centre x of 400 and a text 101 wide give 350, as the half is rounded down.
    text_.set_position(math::Point2I(centre.x - size.width / 2, centre.y - size.height / 2));
}

PauseScreen::~PauseScreen() = default;

void PauseScreen::on_draw(Lumo::Graphics& graphics) { text_.draw(graphics); }

}  // namespace tovek::harvora
