/*
 * Runs a farm day as a ladder of checks made on every update: open screens, pause, menu, tutorial
 * hints and skill points come before the farm, which moves on only when none of them has ended the
 * update early. Modal screens are created into members, and a filled member is itself what holds
 * the farm still. Becoming the top screen empties those members and lets the day go on, or pops
 * this screen too if an exit was requested. Ending a day resets the farm at once, while the
 * day-over flag keeps the new day from starting.
 */
#include "game/screens/game_screen.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "game/base/data_paths.h"
#include "game/base/user_list.h"
#include "game/controls/farm_controls.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/level_up_control.h"
#include "game/controls/place_tooltip.h"
#include "game/controls/well_control.h"
#include "game/controls/whether_time_control.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/continue_day_screen.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/pause_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/tutorial_balloon.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/world/tutorial_balloons.h"
#include "game/zeda/bug.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "platform/virtual_keys.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/controls/events.h"
#include "tandry/controls/tooltip.h"
#include "tandry/particles/particles_static.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const farm_screen_root = "root/game_screen";
const char* const first_flower_hint = "first_flower";

// A dynamic_cast of a null pointer gives null, so a missing game, a missing current farm and a
// current place of another type all end in the same exception. The pointer returned does not keep
// the farm alive.
Zeda* farm_of(Game* game) {
    Zeda* farm = game ? dynamic_cast<Zeda*>(game->current_zeda().get()) : nullptr;
    if (!farm)
        throw Exception("The farm screen needs a game with a current farm");
    return farm;
}

// A hint balloon with the skin text, pointing at the point moved by the "offset" of the group.
std::shared_ptr<tandry::Tooltip> farm_balloon(const std::string& text_path, const std::string& offset_group,
                                              const math::Vector2I& default_offset, math::Point2I at) {
    auto balloon = make_hint_balloon(tandry::skin()->text(text_path));
    tandry::TandryPropertyHolder placing(offset_group, false);
    // With the default offset (0, -80) a ridge at (300, 200) gets its balloon pointing at (300,
    // 120), unless the skin's group gives another offset.
    at = at + placing.get_vector("offset", default_offset);
    place_tooltip(*balloon, at.x, at.y, 20);
    return balloon;
}

}  // namespace

GameScreen::InputHandler::InputHandler(tandry::Control* parent, App& app) : Control(parent, ""), app_(&app) {}

tandry::EventFilterResult GameScreen::InputHandler::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::KeyPressEvent*>(&event) != nullptr;
}

tandry::EventResult GameScreen::InputHandler::on_event(const tandry::events::Event& event) {
    const auto* key = dynamic_cast<const tandry::KeyPressEvent*>(&event);
    // Only the flag is raised here; the pause screen itself is made in GameScreen::on_calculate,
    // where the state of the stack is checked first.
    if (key && !event.processed_by() && key->key_code() == platform::vk::Space)
        app_->set_pause_requested(true);
    return {};
}

// Members are initialised in the order the class declares them: game_ has to come before zeda_,
// which is taken from it, and zeda_ before controls_, which are built on the farm.
GameScreen::GameScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), farm_screen_root),
      session_(&session),
      game_(session.game()),
      zeda_(farm_of(game_)),
      time_step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f),
      input_handler_(std::make_shared<InputHandler>(control(), *session.app())),
      controls_(std::make_unique<FarmControls>(control(), *zeda_)),
      fader_(this, *session.app(), 0.25f) {
    // Drops a request left from before this farm, which would otherwise open the pause screen on
    // an early update.
    session.app()->set_pause_requested(false);
}

// The farm's controls go first; the members then go in reverse order.
GameScreen::~GameScreen() { controls_.reset(); }

// The stack gets a plain pointer, so callers first store the screen in a member, which
// on_become_top empties later.
void GameScreen::push_modal(tandry::BasicScreen& screen) {
    if (tandry::ScreenSystem* system = screen_system())
        system->push_modal_screen(&screen);
}

void GameScreen::on_activate() {
    BasicScreen::on_activate();
    const std::set<std::string> names = zeda_->bug_arriver().bug_names();
    for (const std::string& name : names)
        if (!bug_images_loaded(*zeda_, name)) {
            // One missing type is enough to start the loading, and it is given the whole set of
            // names, so the loop stops here.
            start_bug_loading(*session_, names);
            break;
        }
    tandry::MusicPlayer& music = session_->app()->music_player();
    music.load_playlist(farm_play_list_path());
    music.set_mode(tandry::MusicPlayer::at_random);
    music.play();
}

void GameScreen::on_deactivate() {
    BasicScreen::on_deactivate();
    tandry::MusicPlayer& music = session_->app()->music_player();
    music.load_playlist(menu_play_list_path());
    music.play();
}

void GameScreen::on_become_top() {
    BasicScreen::on_become_top();
    // The screen that has just closed goes now that it is off the stack.
    pause_screen_.reset();
    level_up_screen_.reset();
    day_end_screen_.reset();
    game_menu_.reset();
    // Lets on_calculate update the farm again after the day-end screen has gone.
    day_over_ = false;
    // Passes an exit from the in-game menu down the stack: the menu sets the request and pops
    // itself, then this screen pops in turn.
    if (session_->exit_requested())
        if (tandry::ScreenSystem* system = screen_system())
            system->pop_screen();
    well_balloon_.reset();
    first_flower_balloon_.reset();
    User* user = session_->user();
    if (!user)
        return;
    // The first day's lessons belong to the first farm only.
    if (game_->location_name() != "location_1")
        for (const char* hint : {"first_no_water", "first_no_room", "first_vegetation_dead"})
            user->add_seen_hint(hint);
    // From the second day on the flower hint counts as seen. On the first day, until something
    // marks it seen, the balloon is built anew whenever this screen comes to the top.
    if (game_->day() > 1)
        user->add_seen_hint(first_flower_hint);
    if (!user->has_seen_hint(first_flower_hint))
        show_first_flower_balloon();
}

// Balloons don't stay under another screen. The flower balloon can come back in on_become_top, the
// well's on the next farm update that still calls for it.
void GameScreen::on_lose_top() {
    BasicScreen::on_lose_top();
    well_balloon_.reset();
    first_flower_balloon_.reset();
}

void GameScreen::on_escape() { open_game_menu(); }

void GameScreen::open_game_menu() {
    game_menu_ = std::make_unique<GameMenuScreen>(*session_);
    push_modal(*game_menu_);
}

void GameScreen::on_calculate() {
    BasicScreen::on_calculate();
    if (pause_screen_ || day_end_screen_ || game_menu_ || tandry::visual_holders_shown() ||
        bug_loading_active(*session_))
        return;
    // No pause screen is held here: the flag opens one.
    App& app = *session_->app();
    if (app.pause_requested() && is_top_screen(*this)) {
        pause_screen_ = std::make_unique<PauseScreen>(app);
        push_modal(*pause_screen_);
    }
    if (level_up_screen_ || !is_top_screen(*this))
        return;
    ItemStatControl& stat_bar = controls_->stat_bar();
    // The request is cleared before the menu opens, so one click doesn't open it again once the
    // menu has closed.
    if (stat_bar.menu_requested()) {
        stat_bar.clear_menu_request();
        open_game_menu();
        return;
    }
    // A hint shown ends the update here, so neither the skill points nor the farm are touched in
    // that frame.
    if (game_->tutorial().show_next_hint(*session_, "zeda_" + zeda_->location_name()))
        return;
    // Skill notices count down only while no skill point is waiting. Of the three cases just the
    // level-up screen ends the update; after the other two the farm still moves in the same frame.
    if (game_->skill_points() <= 0) {
        update_skill_ups(time_step_);
    } else if (game_->skills().can_level_up()) {
        level_up_screen_ = std::make_unique<LevelUpScreen>(*session_, std::make_unique<LevelUpControl>(session_, false));
        push_modal(*level_up_screen_);
        return;
    } else {
        // No skill can take the point: it is thrown away, one a frame.
        game_->spend_skill_points(1);
    }
    // end_day has already reset the farm for the next day, which must not begin to run before this
    // screen is on top again.
    if (day_over_)
        return;
    if (!zeda_->day_over()) {
        zeda_->update(time_step_);
        // Follows the update so that the controls show the farm's new state in the same frame.
        controls_->follow_farm();
        check_well_balloon();
        return;
    }
    end_day();
}

// Only the front notice is a child of the root and loses time; the others wait with their full
// stay. Two skills gained in one update are thus shown for 10 s each, the second from about 20 s
// before the queue is empty down to its end.
void GameScreen::update_skill_ups(float dt) {
    if (!skill_up_queue_.empty()) {
        SkillUpEntry& front = skill_up_queue_.front();
        front.control->update(dt);
        front.seconds_left -= dt;
        if (front.seconds_left <= 0.0f) {
            skill_up_queue_.pop_front();
            if (!skill_up_queue_.empty())
                control()->add_child(skill_up_queue_.front().control.get());
        }
    }
    std::map<std::string, float> gained;
    game_->skill_events().take_gained_skills(gained);
    for (const auto& [name, amount] : gained) {
        auto notice = std::make_shared<SkillUpControl>(game_->skills(), name, amount);
        // A notice joining an empty queue is shown at once. Any other is added to the root when
        // the one before it is popped above.
        if (skill_up_queue_.empty())
            control()->add_child(notice.get());
        skill_up_queue_.push_back(SkillUpEntry{std::move(notice), skill_up_seconds});
    }
}

void GameScreen::end_day() {
    // The gains of notices not shown yet were applied when they were made.
    skill_up_queue_.clear();
    // The event and the removal of taken items belong to the ended day, so both come before
    // start_day resets the farm.
    game_->events().day_end();
    game_->remove_taken_items();
    day_over_ = true;
    zeda_->start_day();
    // The clock keeps the ended day's time; the weather is the farm's.
    controls_->clock().set_weather(zeda_->weather());
    day_end_screen_ = std::make_unique<ContinueDayScreen>(*session_);
    push_modal(*day_end_screen_);
}

void GameScreen::check_well_balloon() {
    const Well* well = zeda_->well();
    if (!well)
        return;
    const WellControl& view = controls_->well();
    const Water water{};
    const int stored = game_->inventory_for(water).count(water);
    // The balloon asks for a full well whose whole content fits into the storage. With 5 units in
    // a well of capacity 5 and a storage of 20, it shows at 15 stored (5 free) but not at 16 (4
    // free).
    const bool wanted = well->water_amount() == well->capacity() &&
                        zeda_->water_storage_capacity() - stored >= well->water_amount();
    if (!wanted) {
        well_balloon_.reset();
        return;
    }
    // This check runs on each farm update, so a balloon already up is kept and not rebuilt.
    if (well_balloon_)
        return;
    const math::Dimensions2I size = view.dimensions();
    // A well view at (100, 200) of 60 by 40 has its centre at (130, 220); the default offset then
    // lifts the point to (130, 200).
    const math::Point2I centre = view.absolute_position() + math::Vector2I(size.width / 2, size.height / 2);
    well_balloon_ = farm_balloon("root/tutorial/@well_tt", "root/tutorial/well_tt", math::Vector2I(0, -20), centre);
    control()->add_child(well_balloon_.get());
}

void GameScreen::show_first_flower_balloon() {
    first_flower_balloon_.reset();
    for (const std::shared_ptr<Ridge>& ridge : zeda_->ridges()) {
        const auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
        // Skips empty ridges, since the cast of a null pointer is null, and plants that already
        // have products. The first ridge left gets the balloon and ends the search; with none left
        // there is no balloon.
        if (!plant || plant->has_products())
            continue;
        // Its first flower grows five seconds into play, under the balloon.
        plant->set_product_timer(5.0f);
        first_flower_balloon_ = farm_balloon("root/tutorial/@first_flower", "root/tutorial/first_flower",
                                             math::Vector2I(0, -80), ridge->position());
        control()->add_child(first_flower_balloon_.get());
        return;
    }
}

bool GameScreen::InputHandler::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

}  // namespace tovek::harvora
