/*
 * Lets the player pick, add or remove a profile and hands the picked one to the session.
 * on_become_top drives it: it closes the screen when the session has a user, and otherwise fills
 * the list, picks a line and, in auto-select mode, acts on it at once. The new-profile and delete
 * screens are pushed on top and held in child_; after them on_become_top runs again. The list's
 * selected line is the shared state that on_ok, on_delete and on_calculate work from.
 */
#include "game/screens/select_user_screen.h"

#include <map>
#include <string>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "game/base/user_list.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control_impl.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tandry/widgets/scroll_bar.h"

namespace tovek::harvora {

namespace {

constexpr const char* select_root = "root/select_user";

std::unique_ptr<tandry::StringButton> select_button(tandry::Control* parent, const char* suffix) {
    return std::make_unique<tandry::StringButton>(parent, std::string(select_root) + suffix,
                                                  "root/button_styles/normal", nullptr);
}

}  // namespace

SelectUserScreen::SelectUserScreen(GameSession& session, bool auto_select)
    : BasicScreen(&session.app()->zeda_screen_system(), select_root), session_(session),
      ok_button_(select_button(control(), "/ok")), new_button_(select_button(control(), "/new")),
      delete_button_(select_button(control(), "/delete")),
      list_(std::make_unique<ListBoxControl>(control()->widget(), std::string(select_root) + "/list_box")),
      auto_select_(auto_select),
      header_(std::make_unique<tandry::TextSpotProp>(control(), "root/options/title", "common",
                                                     tandry::lang_property_manager_id)),
      screen_properties_(std::make_unique<tandry::TandryPropertyHolder>(select_root, false)),
      list_properties_(
          std::make_unique<tandry::TandryPropertyHolder>(std::string(select_root) + "/list_box", false)) {
    tandry::Skin& skin = *tandry::skin();
    ok_button_->set_label(skin.text("root/button/ok/@label"));
    new_button_->set_label(skin.text("root/button/new_user/@label"));
    delete_button_->set_label(skin.text("root/button/delete/@label"));
    header_->spot()->set_text(skin.text("root/headers/@select_user"));
    ok_button_->set_on_click([this] { on_ok(); });
    new_button_->set_on_click([this] { on_new(); });
    delete_button_->set_on_click([this] { on_delete(); });
    list_->set_on_double_click([this](int) { on_ok(); });
    // Binding comes first: it fills the four list_ numbers, which start at 0 and which place_list
    // resizes the list to.
    bind_list_properties();
    place_list();
}

SelectUserScreen::~SelectUserScreen() {
    // The updaters point into this screen.
    list_properties_.reset();
    screen_properties_.reset();
}

void SelectUserScreen::bind_list_properties() {
    bind_screen_dimensions(*screen_properties_, *this);
    const auto side = [this](const char* key, int& value) {
        // &value is the address of the member, not of a local, so the updater can keep using it
        // after this call; place_list then moves the list.
        value = screen_properties_->get_int(key, value, properties::make_value_updater(&value, [this] { place_list(); }));
    };
    // The widget's present rectangle serves as the default for the four property reads below.
    list_x_ = list_->x;
    list_y_ = list_->y;
    list_width_ = list_->width;
    list_height_ = list_->height;
    side("list_box_x", list_x_);
    side("list_box_y", list_y_);
    side("list_box_width", list_width_);
    side("list_box_height", list_height_);

    // The updaters keep this raw pointer, so list_properties_ must go before list_.
    tandry::ListBox* list = list_.get();
    list_properties_->get_string("list_box_font", list->skin_path() + "/font",
                                 properties::make_property_value_updater<const std::string&>(
                                     [list](const std::string& name) { list->font = tandry::skin()->find_font(name); }));
    // The order is fixed: a key's position is the colour index passed to GetColor and SetColor,
    // from 0 for background_color to 5 for select_text_color.
    const char* colour_keys[] = {"background_color", "border_color",  "text_color",
                                 "highlight_color",  "select_color",  "select_text_color"};
    for (int index = 0; index < 6; ++index) {
        list_properties_->get_color(colour_keys[index], list->GetColor(index),
                                    properties::make_property_value_updater<const Lumo::Color&>(
                                        [list, index](const Lumo::Color& colour) { list->SetColor(index, colour); }));
    }
}

void SelectUserScreen::place_list() { list_->Resize(list_x_, list_y_, list_width_, list_height_); }

void SelectUserScreen::on_become_top() {
    list_->focus();
    BasicScreen::on_become_top();
    if (session_.has_user()) {
        session_.users().set_last_user(session_.user()->name());
        if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
    } else {
        // After the delete question the list is left as it is: on_delete_answer has already taken
        // out the line, or the player kept it.
        if (!back_from_delete_) fill_list();
        if (first_show_) {
            first_show_ = false;
            // An empty first list leads straight to the new-profile screen, whether auto_select_
            // is set or not.
            if (list_->line_count() == 0) {
                open_new_user(true);
            } else if (auto_select_) {
                if (list_->line_count() == 1)
                    list_->set_selected_index(0);
                else
                    select_last_user();
                // When the last user's name matches none of several lines, select_last_user
                // changes no selection, and on_ok does nothing unless a valid line is selected.
                on_ok();
            } else {
                select_last_user();
            }
        } else {
            select_last_user();
        }
    }
    back_from_delete_ = false;
}

void SelectUserScreen::on_calculate() {
    // on_ok and on_delete make the same range test themselves, since a double click reaches on_ok
    // without the button.
    const bool selected = list_->selected_index() >= 0 && list_->selected_index() < list_->line_count();
    ok_button_->set_enabled(selected);
    delete_button_->set_enabled(selected);
}

void SelectUserScreen::on_draw(Lumo::Graphics& graphics) { header_->spot()->draw(graphics); }

void SelectUserScreen::fill_list() {
    list_->clear();
    // Names are widened for the list and narrowed again in select_last_user, on_ok and
    // on_delete_answer, so the round trip has to give back the same name.
    for (const std::string& name : session_.users().names()) list_->add_line(widened(name));
}

void SelectUserScreen::select_last_user() {
    const std::string last = session_.users().last_user();
    for (int line = 0; line < list_->line_count(); ++line) {
        if (narrowed(list_->line_text(line)) != last) continue;
        list_->set_selected_index(line);
        if (tandry::ScrollBar* bar = list_->scroll_bar()) bar->SetValue(line);
        return;
    }
}

void SelectUserScreen::on_ok() {
    const int selected = list_->selected_index();
    // closing_ is set once and never cleared, so a second click before the screen is gone cannot
    // select a user again.
    if (closing_ || selected < 0 || selected >= list_->line_count()) return;
    closing_ = true;
    const std::string name = narrowed(list_->line_text(selected));
    UserList& users = session_.users();
    users.set_last_user(name);
    session_.select_user(users.load_user(name));
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

void SelectUserScreen::on_new() { open_new_user(false); }

void SelectUserScreen::open_new_user(bool first_user) {
    auto screen = std::make_shared<NewUserScreen>(session_, first_user);
    // The screen system is given a raw pointer, so child_ must hold the screen while it is up. It
    // keeps it after closing too, until the next one replaces it.
    child_ = screen;
    if (tandry::ScreenSystem* system = screen_system()) system->push_modal_screen(screen.get());
}

void SelectUserScreen::on_delete() {
    const int selected = list_->selected_index();
    if (selected < 0 || selected >= list_->line_count()) return;
    const std::map<std::wstring, std::wstring> names = {{L"%name%", list_->line_text(selected)}};
    auto question = std::make_shared<MessageScreen>(
        *session_.app(), MessageScreen::yes_no,
        tandry::skin()->text_substituted("root/delete_confirmation/@text", names),
        [this](MessageScreen::ButtonType answer) { on_delete_answer(answer); });
    child_ = question;
    if (tandry::ScreenSystem* system = screen_system()) system->push_modal_screen(question.get());
}

void SelectUserScreen::on_delete_answer(int answer) {
    const int selected = list_->selected_index();
    if (answer == MessageScreen::yes && selected >= 0 && selected < list_->line_count()) {
        // The name is read before remove_line, which takes the text away with the line.
        const std::string name = narrowed(list_->line_text(selected));
        list_->remove_line(selected);
        session_.users().remove_user(name);
    }
    // Set for either answer; the next on_become_top reads it and clears it.
    back_from_delete_ = true;
}

}  // namespace tovek::harvora
