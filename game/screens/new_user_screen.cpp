/*
 * Lets the player type a profile name and turns it into a selected profile. The name rules live in
 * is_acceptable_user_name, which decides the ok button in on_calculate and again in on_ok, so the
 * button state and the accepted names cannot drift apart. The layout comes from the skin and from
 * screen_properties_, whose updaters write directly into the edit box and the header.
 */
#include "game/screens/new_user_screen.h"

#include <algorithm>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "game/base/user_list.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control_impl.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/widgets/edit_box.h"

namespace tovek::harvora {

namespace {

constexpr const char* new_user_root = "root/new_user";
// The widest name the edit box takes, in pixels of its font.
constexpr int widest_name = 180;

std::unique_ptr<tandry::StringButton> new_user_button(tandry::Control* parent, const char* suffix) {
    return std::make_unique<tandry::StringButton>(parent, std::string(new_user_root) + suffix,
                                                  "root/button_styles/normal", nullptr);
}

}  // namespace

bool is_acceptable_user_name(const std::wstring& typed, const UserList& users) {
    if (typed.empty() || std::all_of(typed.begin(), typed.end(), [](wchar_t c) { return c == L' '; })) return false;
    const bool storable = std::all_of(typed.begin(), typed.end(), [](wchar_t c) {
        const auto code = static_cast<std::uint32_t>(c);
        // Codes 32 to 126 and 160 to 255 pass: é (0xE9) is accepted, while the euro sign (0x20AC),
        // DEL (127) and 0x85 are refused.
        return code >= 32 && code != 127 && !(code >= 0x80 && code < 0xA0) && code <= 0xFF;
    });
    // Narrowing happens only once every character is known to fit one byte, so the lookup uses the
    // very name that on_ok would store.
    return storable && users.names().count(narrowed(typed)) == 0;
}

NewUserScreen::NewUserScreen(GameSession& session, bool first_user)
    : BasicScreen(&session.app()->zeda_screen_system(), new_user_root), session_(session),
      edit_(std::make_unique<tandry::EditBox>(control()->widget(), std::string(new_user_root) + "/edit")),
      ok_button_(new_user_button(control(), "/ok")), cancel_button_(new_user_button(control(), "/cancel")),
      first_user_(first_user),
      screen_properties_(std::make_unique<tandry::TandryPropertyHolder>(new_user_root, false)),
      fader_(this, *session.app(), 0.25f) {
    edit_->set_max_pixels(widest_name);
    tandry::Skin& skin = *tandry::skin();
    ok_button_->set_label(skin.text("root/button/ok/@label"));
    cancel_button_->set_label(skin.text("root/button/cancel/@label"));
    ok_button_->set_on_click([this] { on_ok(); });
    cancel_button_->set_on_click([this] { on_cancel(); });
    // The font and text must be set before bind_properties, which measures the header to centre
    // it.
    header_.set_font(skin.font("root/font/default"));
    header_.set_color(Lumo::Color(255, 255, 255));
    header_.set_text(skin.text("root/headers/@enter_new_user_name"));
    bind_properties();
}

// The updaters hold a bare EditBox pointer and this, so the holder goes before the members they
// write to.
NewUserScreen::~NewUserScreen() { screen_properties_.reset(); }

void NewUserScreen::bind_properties() {
    bind_screen_dimensions(*screen_properties_, *this);
    tandry::EditBox* edit = edit_.get();
    using Setter = void (*)(tandry::EditBox*, int);
    // Resize takes a whole rectangle, so each setter changes one side and reads the other three
    // from the box at that moment. With a box at 10, 20 sized 100 by 16, an edit_x of 30 gives 30,
    // 20, 100, 16, and a later width keeps that 30. The current sides serve as the defaults.
    const struct {
        const char* key;
        int value;
        Setter set;
    } sides[] = {
        {"edit_x", edit->x, [](tandry::EditBox* e, int v) { e->Resize(v, e->y, e->width, e->height); }},
        {"edit_y", edit->y, [](tandry::EditBox* e, int v) { e->Resize(e->x, v, e->width, e->height); }},
        {"width", edit->width, [](tandry::EditBox* e, int v) { e->Resize(e->x, e->y, v, e->height); }},
        {"height", edit->height, [](tandry::EditBox* e, int v) { e->Resize(e->x, e->y, e->width, v); }},
    };
    for (const auto& entry : sides) {
        // Copied out of the table, because the updater may be called after sides is gone.
        const Setter set = entry.set;
        screen_properties_->get_int(entry.key, entry.value,
                                    properties::make_property_value_updater<int>([edit, set](int v) { set(edit, v); }));
    }
    screen_properties_->get_color(
        "text_color", Lumo::Color(255, 255, 255),
        properties::make_property_value_updater<const Lumo::Color&>([edit](const Lumo::Color& c) { edit->set_text_color(c); }));
    screen_properties_->get_color(
        "highlight_color", Lumo::Color(0, 0, 0),
        properties::make_property_value_updater<const Lumo::Color&>([edit](const Lumo::Color& c) { edit->set_hilite_color(c); }));
    screen_properties_->get_color("highlight_text_color", Lumo::Color(255, 255, 255),
                                  properties::make_property_value_updater<const Lumo::Color&>(
                                      [edit](const Lumo::Color& c) { edit->set_hilite_text_color(c); }));

    // The skin point is the header's top centre.
    const math::Dimensions2I size = header_.text_dimensions();
    header_.set_dimensions(size);
    math::Point2I place = tandry::skin()->position(std::string(new_user_root) + "/header");
    // A skin x of 400 and a text 120 wide put the left edge at 340.
    place.x -= size.width / 2;
    header_.set_position(place);
    // The header_pos value is the header's position itself, with the centring already done: a
    // value given there is not shifted by half the width again.
    screen_properties_->get_point("header_pos", place,
                                  properties::make_property_value_updater<const math::Point2I&>(
                                      [this](const math::Point2I& point) { header_.set_position(point); }));
}

void NewUserScreen::on_become_top() {
    BasicScreen::on_become_top();
    // Takes the keyboard each time the screen comes to the top, so the player can type without
    // clicking the box first.
    edit_->focus();
}

void NewUserScreen::on_calculate() {
    BasicScreen::on_calculate();
    validate_name();
}

void NewUserScreen::validate_name() {
    // The text and the profile list are read afresh on each call, so no change handler on the edit
    // box is needed.
    ok_button_->set_enabled(is_acceptable_user_name(edit_->edited_text(), session_.users()));
}

void NewUserScreen::on_draw(Lumo::Graphics& graphics) { header_.draw(graphics); }

tandry::ScreenEffect* NewUserScreen::push_effect() { return first_user_ ? nullptr : &fader_; }

void NewUserScreen::on_ok() {
    // The rules are checked again: Enter may come before the frame that disables the button.
    validate_name();
    if (!ok_button_->is_enabled()) return;
    // Narrowing loses nothing here, since validate_name has just refused any character above 0xFF.
    const std::string name = narrowed(edit_->edited_text());
    std::shared_ptr<User> user = session_.users().create_user(name);
    // Without a profile the screen stays open and the typed name is kept, so the player can try
    // again or cancel.
    if (!user) return;
    // The new profile is selected before the pop, so a screen that comes to the top then already
    // finds it in the session.
    session_.select_user(std::move(user));
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

void NewUserScreen::on_cancel() {
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

}  // namespace tovek::harvora
