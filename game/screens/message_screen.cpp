/*
 * Builds a message box with all three buttons, shows those of its button set and turns clicks,
 * Enter and Escape into a call of answer. answer reports to the callback first and then takes the
 * box off the stack. The size of the box follows its background picture.
 */
#include "game/screens/message_screen.h"

#include "foundation/exception.h"
#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "game/shell/app.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const char* const message_root = "root/message_screen";
const char* const message_button_style = "root/button_styles/normal";
const char* const dialog_roll = "data/main_menu/dialog_roll";

[[noreturn]] void refuse_button_set() { throw Exception("unknown button set type"); }

std::unique_ptr<tandry::StringButton> message_button(tandry::Control* parent, const char* suffix) {
    return std::make_unique<tandry::StringButton>(parent, std::string(message_root) + suffix, message_button_style,
                                                  nullptr);
}

}  // namespace

MessageScreen::MessageScreen(App& app, int button_set, const std::wstring& text, Callback callback)
    : BasicScreen(&app.zeda_screen_system(), message_root),
      callback_(std::move(callback)),
      button_set_(button_set),
      fader_(this, app, 0.25f) {
    // Checked before any control is made, so the code below can treat whatever is not ok_only as
    // yes_no.
    if (button_set_ != ok_only && button_set_ != yes_no)
        refuse_button_set();
    text_ = std::make_unique<tandry::TextSpotProp>(control(), std::string(message_root) + "/text", "common",
                                                   tandry::lang_property_manager_id);
    ok_ = message_button(control(), "/ok");
    yes_ = message_button(control(), "/yes");
    no_ = message_button(control(), "/no");
    // All three start hidden, and the branch on the button set further down shows the ones that
    // belong to it.
    ok_->hide();
    yes_->hide();
    no_->hide();
    ok_->set_on_click([this] { answer(ok); });
    yes_->set_on_click([this] { answer(yes); });
    no_->set_on_click([this] { answer(no); });
    tandry::Skin* main_skin = tandry::skin();
    ok_->set_label(main_skin->text("root/button/ok/@label"));
    yes_->set_label(main_skin->text("root/button/yes/@label"));
    no_->set_label(main_skin->text("root/button/no/@label"));
    text_->spot()->set_text(text);
    text_->spot()->set_rect_alignment_hor(1);
    text_->spot()->set_rect_alignment_ver(1);
    if (button_set_ == ok_only) {
        ok_->set_visible(true);
    } else {
        yes_->set_visible(true);
        no_->set_visible(true);
    }
    // The control is given a plain pointer, so background_ has to hold the picture for as long as
    // the box may draw it.
    background_ = ResourceManager::instance().get_image("common", dialog_roll);
    control()->set_background_image(background_.get());
    // Without a picture the root control keeps the size it already has.
    if (Lumo::Image* image = control()->background_image())
        control()->set_dimensions(math::Dimensions2I(image->GetWidth(), image->GetHeight()));
}

MessageScreen::~MessageScreen() = default;

// The box is still used after the callback returns, so the callback must not drop the last hold on
// it. An opener that keeps the box in a member should let it go later, as the main menu does when
// it is on top again.
void MessageScreen::answer(ButtonType button) {
    if (callback_)
        callback_(button);
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

// The constructor admits only two sets and button_set_ does not change afterwards. The last branch
// here and in on_enter would catch a new set that was added there but given no answer for the key.
void MessageScreen::on_escape() {
    if (button_set_ == ok_only)
        answer(ok);
    else if (button_set_ == yes_no)
        answer(no);
    else
        refuse_button_set();
}

void MessageScreen::on_enter() {
    if (button_set_ == ok_only)
        answer(ok);
    else if (button_set_ == yes_no)
        answer(yes);
    else
        refuse_button_set();
}

void MessageScreen::on_draw(Lumo::Graphics& graphics) { text_->spot()->draw(graphics); }

}  // namespace tovek::harvora
