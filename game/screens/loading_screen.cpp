/*
 * Loads the group one entry at a time from the screen's own updates and shows how far it has come.
 * on_calculate calls load_step, moves shown_ towards loading_.loaded and, once the bar is full,
 * hands over to the main menu through finish. on_draw paints that state and sets drawn_, which
 * lets the next update move the fade, the bug and its text. show_loading_screen gives the screen
 * to the session, and on_lose_top makes the session let it go.
 */
#include "game/screens/loading_screen.h"

#include <map>

#include "framework/display/Color.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/screen_fade.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "platform/clock.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const loading_screen_kind = "loading";
const char* const loading_group = "root/loading";
constexpr int loading_width = 800;
constexpr int loading_height = 600;

}  // namespace

void start_loading(LoadProgress& progress) {
    progress.loaded = 0.0f;
    if (progress.resources)
        progress.resources->start_group_load("Common");
}

void load_step(LoadProgress& progress) {
    if (!progress.resources)
        return;
    progress.resources->load_next();
    const int total = progress.resources->total_count();
    // A group of no entries has nothing left to load.
    const double fraction = total > 0 ? static_cast<double>(progress.resources->loaded_count()) / total : 1.0;
    // 30 of 40 entries give 0.75, and a full count is pinned to exactly 1, which on_calculate
    // needs to end the screen.
    progress.loaded = fraction >= 1.0 ? 1.0f : static_cast<float>(fraction);
}

LoadingScreen::LoadingScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), ""),
      session_(session),
      step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f) {
    control()->set_dimensions(math::Dimensions2I(loading_width, loading_height));
    tandry::Skin& main_skin = *tandry::skin();
    main_skin.load_resources("Loading");
    progress_.set_image(main_skin.image("root/loading/progress"));
    // With a play time of 1 the shown fraction serves directly as the picture's time in on_draw:
    // 0.5 stands halfway through.
    progress_.set_play_time(1.0f);
    progress_.play();
    progress_.set_position(main_skin.position("root/loading/progress"));
    // This must come before start_loading below, which starts nothing while the loader is null.
    loading_.resources = session.app()->resource_manager();
    text_.set_font(main_skin.font("root/loading/font"));
    text_.set_color(Lumo::Color(255, 255, 255, 255));
    make_snail();
    start_loading(loading_);
    platform::sleep_ms(10);
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::make_snail() {
    WalkingBug walker = make_walking_bug("loading", true);
    snail_ = std::move(walker.spot);
    snail_image_ = std::move(walker.mirrored_image);
    if (snail_) {
        const int pos_y = tandry::TandryPropertyHolder(loading_group, false).get_int("pos_y", 300);
        // The bug starts just outside the right edge, centred on pos_y: at 300, a frame 80 high
        // gets its top at 260.
        snail_->set_position(math::Point2I(loading_width, pos_y - snail_->dimensions().height / 2));
        update_text();
    }
    // The cached picture goes; the screen keeps its mirrored copy.
    ResourceManager::instance().release_group("loading");
}

void LoadingScreen::update_text() {
    // Adding 0.5 rounds to the nearest percent: 0.456 becomes 46.1 and is cut to 46.
    const std::map<std::wstring, std::wstring> values = {
        {L"%percent%", std::to_wstring(static_cast<int>(shown_ * 100.0f + 0.5f))}};
    text_.set_text(tandry::skin()->text_substituted("root/loading/@text", values));
    // The size is measured after the text is set, as it can change with the digits, and the
    // placing below depends on it.
    const math::Dimensions2I size = text_.text_dimensions();
    text_.set_dimensions(size);
    if (snail_) {
        const math::Dimensions2I frame = snail_->dimensions();
        text_.set_position(text_beside_walker(snail_->position(), frame, size));
    }
}

void LoadingScreen::on_calculate() {
    load_step(loading_);
    // A step of 0.02 s adds 0.02 / 8 = 0.0025. An addition that overshoots the real progress is
    // cut back to it just below.
    if (loading_.loaded > shown_)
        shown_ += step_ / fill_time_;
    if (loading_.loaded < shown_)
        shown_ = loading_.loaded;
    // The fade, the bug and its text move only on updates that follow a draw; the progress
    // and the end of the screen do not wait for one.
    if (drawn_) {
        fade_.advance(step_);
        if (snail_) {
            snail_->calculate(step_);
            // At a shown progress of 0.25 the left edge stands at 0.75 * 800 = 600. The height set
            // in make_snail is kept.
            snail_->set_position(
                math::Point2I(static_cast<int>((1.0f - shown_) * loading_width + 0.5f), snail_->position().y));
            update_text();
        }
    }
    drawn_ = false;
    control()->invalidate();
    BasicScreen::on_calculate();
    // shown_ was capped at loading_.loaded above, so the screen cannot end while the loading
    // itself is short of this mark.
    if (shown_ > 0.9999f)
        finish();
    platform::sleep_ms(3);
}

// The pop and the push are queued, so another update may still arrive; finished_ keeps it from
// popping twice or making a second menu. The pop is asked for before the menu's push, so that it
// takes this screen off and not the menu.
void LoadingScreen::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
    show_main_menu(session_);
    session_.app()->apply_custom_cursor();
}

// Catches up with the real progress but never passes it: with 0.6 loaded and 0.2 shown, the bar
// jumps to 0.6.
void LoadingScreen::on_select_press() { shown_ = loading_.loaded; }

void LoadingScreen::on_draw(Lumo::Graphics& graphics) {
    BasicScreen::on_draw(graphics);
    drawn_ = true;
    App& app = *session_.app();
    progress_.set_time(shown_);
    fade_.draw(graphics, app.width, app.height, LoadingParts{snail_.get(), progress_, text_});
}

void LoadingScreen::on_lose_top() {
    BasicScreen::on_lose_top();
    // The menu takes the top now. Clicks and keys that skipped the logos and this screen, and
    // any that come before the menu's first frame is seen, must not press its buttons.
    if (finished_)
        session_.app()->DropPressesThroughNextUpdate();
    // The last owner: the screen goes as the stack takes it off.
    session_.release_screen(loading_screen_kind);
}

// The stack is given a plain pointer, so the session's hold keeps the screen alive. get() has to
// come before the move empties the pointer.
void show_loading_screen(GameSession& session) {
    auto screen = std::make_shared<LoadingScreen>(session);
    session.app()->zeda_screen_system().push_screen(screen.get());
    session.hold_screen(loading_screen_kind, std::move(screen));
}

void release_loading_screen(GameSession& session) { session.release_screen(loading_screen_kind); }

}  // namespace tovek::harvora
