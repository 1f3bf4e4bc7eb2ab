/*
 * Runs the map from which towns and farm days are opened. The constructor builds the location
 * buttons from property groups and refresh_locations() sets which can be clicked; a click passes
 * through on_town_button() to a town screen, whose callbacks lead back to start_day() and
 * end_day(). Control returns through on_become_top(), which works as a small state machine over
 * the game's marks and the screen members: each pass handles one end-of-game step and returns, or
 * drops the old screens and rebuilds from the game's state. Pushed screens are kept in members, so
 * the map must outlive them.
 */
#include "game/screens/global_map_screen.h"

#include <array>
#include <utility>

#include "foundation/exception.h"
#include "foundation/value_updater.h"
#include "framework/display/Image.h"
#include "game/base/high_scores.h"
#include "game/base/resource_cache.h"
#include "game/base/user_list.h"
#include "game/controls/place_tooltip.h"
#include "game/screens/credits_screen.h"
#include "game/screens/high_scores_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_balloon.h"
#include "game/shell/app.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/image_button.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/text_tooltip.h"
#include "tandry/controls/tooltip.h"
#include "tandry/particles/particles_static.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const map_group = "global_map";
const int location_count = 4;

// The picture of a look of a location button, kept while the button shows it.
struct LocationPictures {
    // One slot per look, in the order of the table in make_location(). The button gets raw image
    // pointers, so these shared pointers keep the pictures alive.
    std::array<std::shared_ptr<Lumo::Image>, 4> looks;
};

// Uses the absolute position, not the one relative to the parent, with integer halves: a 50 by 31
// control at (100, 60) gives (125, 75).
math::Point2I centre_of(const tandry::Control& control) {
    const math::Dimensions2I size = control.dimensions();
    return control.absolute_position() + math::Vector2I(size.width / 2, size.height / 2);
}

}  // namespace

std::string make_location_name(int number) { return "location_" + std::to_string(number); }

GlobalMapScreen::GlobalMapScreen(GameSession& session, AdventureScreens screens)
    : BasicScreen(&session.app()->zeda_screen_system(), ""),
      game_session_(&session),
      game_(session.game()),
      screens_(std::move(screens)),
      step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f),
      particles_(std::make_unique<tandry::StaticParticles>()),
      fader_(this, *session.app(), 0.25f) {
    // The members above already use session.app(), so the session needs an app before this check
    // is reached; from here on game_ is used without a null test.
    if (!game_)
        throw Exception("The global map needs a game");
    // The window size stands only if the background picture is missing; otherwise the picture's
    // size replaces it below.
    control()->set_dimensions(math::Dimensions2I(session.app()->width, session.app()->height));
    for (int n = 1; n <= location_count; ++n) {
        auto town = make_location("root/global_map/town_" + std::to_string(n), make_location_name(n), true);
        town->button->set_tooltip(
            tandry::create_text_tooltip("root/tooltip", widened("root/global_map/@town_" + std::to_string(n))));
        town_buttons_.push_back(std::move(town));
    }
    // Farm n gets the same location name as town n, but without a click handler the name goes
    // unused.
    for (int n = 1; n <= location_count; ++n)
        zeda_buttons_.push_back(
            make_location("root/global_map/zeda_" + std::to_string(n), make_location_name(n), false));
    refresh_locations();
    background_ = ResourceManager::instance().get_image(map_group, "data/game/global_map/global_map_back");
    if (background_) {
        control()->set_background_image(background_.get());
        control()->set_dimensions(math::Dimensions2I(background_->GetWidth(), background_->GetHeight()));
    }
    // Comes after the background so that the particles cover the final size of the map.
    particles_->set_dimensions(control()->dimensions());
    control()->add_child(particles_.get());
}

// Defined here because the header only forward-declares StaticParticles, and destroying a
// unique_ptr needs the complete type.
GlobalMapScreen::~GlobalMapScreen() = default;

// Builds a button whose pictures follow the properties of the given group. The returned LocData
// must stay whole while the button is in use: the holder's updaters carry raw pointers to the
// button, the holder and the picture store.
std::shared_ptr<GlobalMapScreen::LocData> GlobalMapScreen::make_location(const std::string& group,
                                                                         const std::string& location, bool town) {
    auto data = std::make_shared<LocData>();
    data->button = std::make_shared<tandry::ImagePushButton>();
    control()->add_child(data->button.get());
    if (town)
        data->button->set_on_click([this, location] { on_town_button(location); });
    data->holder = std::make_shared<tandry::PropertyControlHolder>(data->button.get(), group, false);
    auto pictures = std::make_shared<LocationPictures>();
    // Stored as shared_ptr<void> so the header needs no knowledge of LocationPictures; the shared
    // pointer still deletes it with the right type.
    data->pictures = pictures;
    using Setter = void (tandry::ImagePushButton::*)(Lumo::Image*);
    const std::pair<const char*, Setter> looks[] = {{"normal_image", &tandry::ImagePushButton::set_normal_image},
                                                    {"active_image", &tandry::ImagePushButton::set_active_image},
                                                    {"selected_image", &tandry::ImagePushButton::set_selected_image},
                                                    {"disabled_image", &tandry::ImagePushButton::set_disabled_image}};
    for (std::size_t look = 0; look < 4; ++look) {
        // Raw copies for the updater. A shared pointer to the holder inside its own updater would
        // form a cycle and neither would be freed.
        tandry::ImagePushButton* button = data->button.get();
        tandry::PropertyControlHolder* holder = data->holder.get();
        LocationPictures* kept = pictures.get();
        const Setter setter = looks[look].second;
        data->holder->get_string(
            looks[look].first, "",
            properties::make_property_value_updater<const std::string&>(
                [button, holder, kept, look, setter](const std::string& name) {
                    // The property holds a bare name, so "abc" loads "data/game/global_map/abc".
                    // If no picture is found, the look and the size set earlier stay.
                    auto picture = ResourceManager::instance().get_image(map_group, "data/game/global_map/" + name);
                    if (!picture)
                        return;
                    kept->looks[look] = picture;
                    (button->*setter)(picture.get());
                    // Each look that loads resizes the button, so with pictures of different sizes
                    // the last one delivered decides.
                    holder->set_dimensions(math::Dimensions2I(picture->GetWidth(), picture->GetHeight()));
                }));
    }
    return data;
}

// Callers store the screen in a member first, which keeps it alive while it is on the stack.
void GlobalMapScreen::push(const ScreenPtr& screen, bool modal) { push_opened(screen_system(), screen, modal); }

// Brings buttons and stars in line with the game and may be called repeatedly. Old emitters are
// killed first, otherwise each call would stack another set on the same towns.
void GlobalMapScreen::refresh_locations() {
    particles_->kill_all();
    for (int n = 1; n <= static_cast<int>(town_buttons_.size()); ++n) {
        tandry::ImagePushButton& button = *town_buttons_[static_cast<std::size_t>(n - 1)]->button;
        const std::string location = make_location_name(n);
        // Names count from 1 and the vector from 0, so location_1 belongs to town_buttons_[0]. A
        // closed town gets neither clicks nor stars.
        if (!game_->town_enabled(location)) {
            button.set_enabled(false);
            continue;
        }
        button.set_enabled(true);
        auto town = std::dynamic_pointer_cast<Town>(game_->town(location));
        // The button is already enabled here: a location that is not a Town stays clickable and
        // merely has no stars.
        if (!town)
            continue;
        // Refresh before holder_names() is read, since the list of quest holders picks the kind of
        // stars.
        town->quest_manager().refresh();
        const char* emitter = town->quest_manager().holder_names().empty() ? "root/particles/level-available"
                                                                           : "root/particles/level-available-quests";
        particles_->add_emitter(emitter, centre_of(button));
    }
    for (const auto& zeda : zeda_buttons_)
        zeda->button->set_enabled(false);
}

// Both callbacks capture this map, so the town screen must not call them after the map is gone.
std::shared_ptr<TownScreen> GlobalMapScreen::make_town_screen() {
    return std::make_shared<TownScreen>(
        *game_session_, [this] { start_day(); }, [this] { end_day(); }, screens_);
}

void GlobalMapScreen::on_town_button(const std::string& location) {
    // enter_town() takes no argument, so the location has to be set before it.
    game_->set_location_name(location);
    game_->enter_town();
    town_screen_ = make_town_screen();
    push(town_screen_, false);
}

void GlobalMapScreen::start_day() {
    // Without the farm's play screen no day can be played: nothing starts, the game stays as it is.
    if (!screens_.zeda_day) {
        notice_ = tell_not_built(*game_session_->app(), L"The farm day");
        return;
    }
    // The game moves to the farm before the screen is made, so the factory receives a session
    // whose game is already there. start_new_day() comes last, after the push.
    game_->enter_zeda();
    // The cast gives null for no farm or one of another type; the farm's own start is then skipped
    // and the screen still opens.
    if (auto* zeda = dynamic_cast<Zeda*>(game_->current_zeda().get()))
        zeda->start_day();
    // Frees the previous farm screen before the factory runs, so two of them never exist together
    // in this member.
    zeda_screen_.reset();
    zeda_screen_ = screens_.zeda_day(*game_session_);
    push(zeda_screen_, false);
    game_->start_new_day();
}

void GlobalMapScreen::end_day() { zeda_screen_.reset(); }

// After a win it takes three passes: the first pushes the scores, the second, on return from them,
// the closing message, and the third finds neither condition true and goes on to the normal
// rebuild.
void GlobalMapScreen::on_become_top() {
    BasicScreen::on_become_top();
    if (is_top_screen(*this)) {
        if (game_->has_mark("win") && !game_->has_mark("highscored")) {
            // Set before the insert, so coming back from the scores does not enter the same result
            // twice.
            game_->set_mark("highscored");
            HighScoreEntry entry;
            // Without a user the result is entered under an empty name.
            entry.name = game_session_->user() ? game_session_->user()->name() : std::string();
            entry.days = game_->day();
            entry.money = game_->money_earned();
            entry.flag = false;
            App& app = *game_session_->app();
            const int index = app.high_scores().high_score_table(game_->kind()).insert(entry);
            scores_screen_ = std::make_shared<HighScoresScreen>(app, game_->kind(), index, entry);
            push(scores_screen_, true);
            return;
        }
        if (scores_screen_) {
            // Clearing the pointer is what ends this step; left set, the closing message would
            // come up again on each return.
            scores_screen_.reset();
            game_fin_message_ =
                std::make_shared<MessageScreen>(*game_session_->app(), MessageScreen::ok_only,
                                                tandry::skin()->text("root/tutorial/@game_fin"), nullptr);
            push(game_fin_message_, true);
            return;
        }
        // On the first start the comics have not been shown yet, so the balloon waits for a later
        // pass, such as the return from them.
        if (game_->comics_shown())
            show_first_town_balloon();
    }
    game_fin_message_.reset();
    scores_screen_.reset();
    if (game_->comics_shown()) {
        // The fader was built on the comics screen's raw pointer, so it goes before the screen.
        comics_fader_.reset();
        comics_screen_.reset();
    } else {
        // Marked before the push, so the next pass takes the other branch and drops the comics.
        game_->set_comics_shown(true);
        comics_screen_ = std::make_shared<ComicsScreen>(*game_session_);
        comics_fader_ = std::make_unique<FaderPushScreenEffect>(comics_screen_.get(), *game_session_->app(), 0.25f);
        push(comics_screen_, false);
    }
    town_screen_.reset();
    zeda_screen_.reset();
    game_menu_.reset();
    notice_.reset();
    // Stands after the drops and before the rebuild: on exit the map pops itself without opening a
    // town or farm again.
    if (game_session_->exit_requested()) {
        if (screen_system())
            screen_system()->pop_screen();
        return;
    }
    if (game_->new_town_enabled())
        game_->clear_new_town_enabled();
    if (game_->is_in_town()) {
        town_screen_ = make_town_screen();
        push(town_screen_, false);
    }
    if (game_->is_in_zeda()) {
        if (!screens_.zeda_day) {
            // A game saved on its farm: the farm day cannot be shown, the player stays in town.
            notice_ = tell_not_built(*game_session_->app(), L"The farm day");
        } else {
            if (town_screen_) {
                // The town and shop go under the farm screen, so they are set up first. If the
                // game is not in a town, town_screen_ is null and the farm lies directly on the
                // map.
                town_screen_->set_skip_next_become_top();
                town_screen_->open_zeda_shop();
            }
            zeda_screen_ = screens_.zeda_day(*game_session_);
            push(zeda_screen_, false);
        }
    }
    refresh_locations();
}

void GlobalMapScreen::on_lose_top() {
    BasicScreen::on_lose_top();
    town_balloon_.reset();
    first_town_balloon_.reset();
}

// Counts down to the pointing balloon only while the map is on top, the comics are gone and no
// balloon is up. With a 20 ms step, step_ is 0.02 and the 10 second period takes about 500 calls.
void GlobalMapScreen::on_calculate() {
    BasicScreen::on_calculate();
    if (is_top_screen(*this) && !comics_screen_) {
        if (screens_.show_next_hint)
            screens_.show_next_hint(*game_session_, "global_map");
        if (!town_balloon_ && !first_town_balloon_) {
            balloon_countdown_ -= step_;
            if (balloon_countdown_ <= 0.0f) {
                // Restarted even if no town is open and no balloon appears, so the next try comes
                // a full period later. Once shown, the balloon stays until on_lose_top() drops it.
                balloon_countdown_ = balloon_period_;
                show_town_balloon();
            }
        }
    }
    particles_->update(0.03f);
}

void GlobalMapScreen::on_escape() {
    if (!screens_.game_menu) {
        notice_ = tell_not_built(*game_session_->app(), L"The game menu");
        return;
    }
    game_menu_ = screens_.game_menu(*game_session_);
    push(game_menu_, true);
}

tandry::ScreenEffect* GlobalMapScreen::push_effect() {
    // The comics fader exists from the creation of the comics until the pass that drops them;
    // during that time it replaces the map's own effect.
    if (comics_fader_)
        return comics_fader_.get();
    return &fader_;
}

void GlobalMapScreen::show_town_balloon() {
    tandry::ImagePushButton* target = nullptr;
    // No break: the last open town wins. With towns 1 to 3 open the balloon points at town 3.
    for (const auto& town : town_buttons_)
        if (town->button->is_enabled())
            target = town->button.get();
    if (!target)
        return;
    town_balloon_ = make_pointer_balloon(tandry::skin()->text("root/tutorial/@global_map_show_town_baloon"),
                                         "root/global_map/show_town_tt");
    control()->add_child(town_balloon_.get());
    const math::Point2I at = centre_of(*target);
    place_tooltip(*town_balloon_, at.x, at.y, 20);
}

void GlobalMapScreen::show_first_town_balloon() {
    // Shown once per player: marked seen the moment it shows.
    User* user = game_session_->user();
    if (!user || user->has_seen_hint("first_town") || town_buttons_.empty())
        return;
    user->add_seen_hint("first_town");
    first_town_balloon_ = make_hint_balloon(tandry::skin()->text("root/tutorial/@first_town"));
    tandry::TandryPropertyHolder style("root/tutorial", false);
    // Read once without an updater, so a later change of the property does not move a balloon
    // already shown.
    const math::Vector2I offset = style.get_vector("text_offset", math::Vector2I(0, 0));
    const tandry::ImagePushButton& first = *town_buttons_.front()->button;
    // Anchors at the middle of the button's top edge: at (100, 200), 60 wide, with offset (5,
    // -10), the point is (135, 190). This is the position in the parent, unlike centre_of().
    const math::Point2I at = first.position() + math::Vector2I(first.dimensions().width / 2, 0) + offset;
    place_tooltip(*first_town_balloon_, at.x, at.y, 20);
    control()->add_child(first_town_balloon_.get());
}

}  // namespace tovek::harvora
