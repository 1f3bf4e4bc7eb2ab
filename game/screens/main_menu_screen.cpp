/*
 * Builds the menu's controls from the skin and connects each to a handler, which opens a screen
 * through a maker in screens_ or acts on the session. on_become_top is where each visit begins: it
 * lets go of the child screens of the last one, then either asks for a user or fills in the
 * change-user lines and closes a game that was left. A child screen is held in a member here while
 * the stack works with a plain pointer to it. An empty maker leads to tell_missing instead.
 */
#include "game/screens/main_menu_screen.h"

#include <map>
#include <utility>

#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "game/base/url_shortcut.h"
#include "game/base/user_list.h"
#include "game/screens/adventure_screens.h"
#include "game/screens/message_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "platform/startup_times.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const char* const main_menu_kind = "main_menu";
const char* const menu_root = "root/main_menu";
const char* const publisher_link = "website.url";

std::unique_ptr<tandry::StringButton> menu_button(tandry::Control* parent, const char* suffix, const char* style,
                                                  const char* label) {
    // The suffix completes the property path: "/exit" gives "root/main_menu/exit". A null label
    // leaves the text to the caller, as for the version button.
    auto button = std::make_unique<tandry::StringButton>(parent, std::string(menu_root) + suffix, style, nullptr);
    if (label)
        button->set_label(tandry::skin()->text(label));
    return button;
}

}  // namespace

MainMenuScreen::MainMenuScreen(GameSession& session, MenuScreens screens)
    : BasicScreen(&session.app()->zeda_screen_system(), menu_root), session_(session), screens_(std::move(screens)) {
    // The menu covers the window; a mesh-animation background gives its root no size of its own.
    if (control()->dimensions() == math::Dimensions2I(0, 0))
        control()->set_dimensions(math::Dimensions2I(session.app()->width, session.app()->height));
    const char* const menu_style = "root/button_styles/menu";
    adventure_ = menu_button(control(), "/adventure", menu_style, "root/button/game_adventure/@label");
    options_ = menu_button(control(), "/options", menu_style, "root/button/options/@label");
    highscores_ = menu_button(control(), "/highscores", menu_style, "root/button/menu_highscores/@label");
    exit_ = menu_button(control(), "/exit", menu_style, "root/button/menu_exit/@label");
    version_ = menu_button(control(), "/version", "root/button_styles/version", nullptr);
    // The version's text comes from the application and not from the language texts, which is why
    // menu_button got no label for it.
    version_->set_label(widened(session.app()->productVersion));
    publisher_ = std::make_unique<tandry::Button>(control(), std::string(menu_root) + "/publisher");
    publisher_text_ = std::make_unique<tandry::TextSpotProp>(control(), std::string(menu_root) + "/publishertext",
                                                             "root/publisher/@text", tandry::lang_property_manager_id);
    publisher_text_->spot()->set_text(tandry::skin()->text("root/publisher/@text"));
    logoff_ = std::make_unique<tandry::StringPushButton>(control());
    logoff2_ = std::make_unique<tandry::StringPushButton>(control());
    logoff_properties_ = std::make_unique<tandry::TandryPropertyHolder>(std::string(menu_root) + "/logoff", false);
    logoff2_properties_ = std::make_unique<tandry::TandryPropertyHolder>(std::string(menu_root) + "/logoff2", false);
    // The lines get only their fonts and colours here. Their label, position and visibility come
    // from show_line, once a user is known.
    style_line(*logoff_, *logoff_properties_);
    style_line(*logoff2_, *logoff2_properties_);

    // The handlers capture this without owning it, which holds because the menu owns the buttons
    // that keep them.
    adventure_->set_on_click([this] { on_adventure(); });
    options_->set_on_click([this] { on_options(); });
    highscores_->set_on_click([this] { on_highscores(); });
    exit_->set_on_click([this] { on_exit(); });
    version_->set_on_click([this] { on_version(); });
    publisher_->set_on_click([this] { on_publisher(); });
    logoff_->set_on_click([this] { on_change_user(); });
    logoff2_->set_on_click([this] { on_change_user(); });
}

MainMenuScreen::~MainMenuScreen() {
    // The updaters write into the lines: the holders go first.
    logoff_properties_.reset();
    logoff2_properties_.reset();
}

// Ties four properties of the holder to the line: each is asked for with a default and an updater
// that puts the value on the line. Font values are names, looked up in the skin whenever the
// updater runs. The updaters keep a pointer to the line, so a holder must not outlive the line it
// was styled with.
void MainMenuScreen::style_line(tandry::StringPushButton& line, tandry::TandryPropertyHolder& holder) {
    using properties::make_property_value_updater;
    tandry::StringPushButton* target = &line;
    holder.get_string("normal_font", "root/button/normal/font",
                      make_property_value_updater<const std::string&>(
                          [target](const std::string& name) { target->set_font(tandry::skin()->find_font(name)); }));
    holder.get_string("active_font", "root/button/normal/active_font",
                      make_property_value_updater<const std::string&>([target](const std::string& name) {
                          target->set_active_font(tandry::skin()->find_font(name));
                      }));
    holder.get_color("normal_color", Lumo::Color(0, 0, 0, 255),
                     make_property_value_updater<const Lumo::Color&>(
                         [target](const Lumo::Color& color) { target->set_normal_color(color); }));
    holder.get_color("active_color", Lumo::Color(0, 0, 0, 255),
                     make_property_value_updater<const Lumo::Color&>(
                         [target](const Lumo::Color& color) { target->set_active_color(color); }));
}

// Puts the current user's name in place of %name% and shows the line. The user is dereferenced
// unchecked, so call this only with a user selected; on_become_top returns early without one.
void MainMenuScreen::show_line(tandry::StringPushButton& line, tandry::TandryPropertyHolder& holder,
                               const std::string& text_path) {
    const std::map<std::wstring, std::wstring> values = {{L"%name%", widened(session_.user()->name())}};
    line.set_label(tandry::skin()->text_substituted(text_path, values));
    // The position is read again at each showing, with 0 as the default for either coordinate.
    const int y = holder.get_int("y_pos", 0);
    const int x = holder.get_int("x_pos", 0);
    line.set_position(math::Point2I(x, y));
    line.set_visible(true);
}

void MainMenuScreen::on_become_top() {
    BasicScreen::on_become_top();
    // How long the start takes to reach the menu (HARVORA_STARTUP_TIMES); only the first counts.
    platform::mark_startup("main_menu");
    // With the menu on top again no child screen lies above it, so the holds that kept the last
    // ones alive can go.
    select_user_.reset();
    options_screen_.reset();
    high_scores_.reset();
    notice_.reset();
    if (!session_.has_user()) {
        // Both lines greet by name, so without a user they have nothing to say.
        logoff_->hide();
        logoff2_->hide();
        if (screens_.select_user) {
            // true asks the selection to take the last user at once; on_change_user passes false,
            // since there the player wants to choose.
            select_user_ = screens_.select_user(session_, true);
            if (select_user_)
                screen_system()->push_modal_screen(select_user_.get());
        } else if (!told_no_profiles_) {
            // Closing the box makes the menu the top screen again and leads back here. Without
            // this flag the box would open anew each time it was closed.
            told_no_profiles_ = true;
            tell_missing(L"The profile selection");
        }
        // Nothing below may run without a user: show_line reads the name. A pending exit request
        // stays set until a later visit with a user.
        return;
    }
    show_line(*logoff_, *logoff_properties_, "root/main_change_user/@text");
    show_line(*logoff2_, *logoff2_properties_, "root/main_change_user/@text2");
    if (session_.exit_requested()) {
        // Cleared before the game is closed, so that one request closes one game and the next
        // return to the menu does not repeat it.
        session_.set_exit_requested(false);
        session_.close_game();
    }
}

void MainMenuScreen::on_draw(Lumo::Graphics& graphics) { publisher_text_->spot()->draw(graphics); }

void MainMenuScreen::tell_missing(const std::wstring& what) { notice_ = tell_not_built(*session_.app(), what); }

void MainMenuScreen::on_adventure() {
    // Without the map there is nothing to play: say so before a game is made or a save touched.
    if (!session_.screens().global_map)
        return tell_missing(L"The global map");
    session_.new_or_continue("adventure");
}

void MainMenuScreen::on_options() {
    if (!screens_.options)
        return tell_missing(L"The options");
    // The member is set before the push because the stack gets only a plain pointer; it holds the
    // screen until the menu is on top again. A maker may return null, and then nothing is pushed.
    options_screen_ = screens_.options(session_);
    if (options_screen_)
        screen_system()->push_modal_screen(options_screen_.get());
}

void MainMenuScreen::on_highscores() {
    if (!screens_.high_scores)
        return tell_missing(L"The high scores");
    high_scores_ = screens_.high_scores(session_);
    if (high_scores_)
        screen_system()->push_modal_screen(high_scores_.get());
}

// Only takes the menu off the stack; the session's hold on it stays until release_main_menu.
void MainMenuScreen::on_exit() { screen_system()->pop_screen(); }

void MainMenuScreen::on_version() {
    if (!screens_.show_credits)
        return tell_missing(L"The credits");
    // This maker returns nothing, so unlike the other screens there is no member to keep the
    // credits in.
    screens_.show_credits(session_);
}

void MainMenuScreen::on_publisher() { open_url_of_shortcut(publisher_link); }

void MainMenuScreen::on_change_user() {
    // Without the profile selection the player keeps the current profile.
    if (!screens_.select_user)
        return tell_missing(L"The profile selection");
    // The save comes first, while the player's profile is still the current one. After that no
    // user is selected, and if the menu returns to the top in that state, on_become_top opens the
    // selection again.
    session_.save();
    session_.select_user(nullptr);
    select_user_ = screens_.select_user(session_, false);
    if (select_user_)
        screen_system()->push_modal_screen(select_user_.get());
}

// Passing only the session gives the menu the makers of default_menu_screens. The session's hold
// keeps the menu alive, as the stack gets a plain pointer.
void show_main_menu(GameSession& session) {
    auto screen = std::make_shared<MainMenuScreen>(session);
    session.app()->zeda_screen_system().push_screen(screen.get());
    session.hold_screen(main_menu_kind, std::move(screen));
}

void release_main_menu(GameSession& session) { session.release_screen(main_menu_kind); }

}  // namespace tovek::harvora
