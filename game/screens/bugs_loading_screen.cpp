/*
 * Starts a picture-loading job beside the main loop and shows how far it has come. The constructor
 * prepares the loader and starts the job, whose work() passes its share and any error back through
 * BugLoadJob. Each on_calculate() steps the job, moves the shown progress towards the reported one
 * and calls finish() once both are complete; on_lose_top() then has the session drop the screen.
 * The session's holder, under one key, owns the screen while the screen system works with a raw
 * pointer, so the free functions at the end start, find and release it there.
 */
#include "game/screens/bugs_loading_screen.h"

#include <cmath>
#include <exception>
#include <map>
#include <ostream>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "foundation/reported_exceptions.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "game/base/job_run.h"
#include "game/base/resource_cache.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/bug_animation.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "platform/clock.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

constexpr const char* bug_loading_holder = "bug_loading";
constexpr int bug_screen_width = 800;
constexpr int bug_screen_height = 600;

// Reads the types' folders and frame grids on the main thread, then loads their pictures into
// the open game's bug-animation cache, which the farm's bugs take them from.
class GameBugTypeLoader : public BugTypeLoader {
public:
    explicit GameBugTypeLoader(GameSession& session) : session_(session) {}
    // Must run before load(), which uses the game pointer and the picture list without checking
    // them.
    void prepare(const std::set<std::string>& types) override {
        game_ = session_.game();
        if (!game_) throw Exception("Bug types cannot be loaded: no game is open");
        types_ = read_bug_pictures(types);
    }
    // Runs in the job and reaches the cache through the raw game pointer, so that game has to stay
    // open until the work has ended.
    void load(const std::atomic<bool>& cancel, const Progress& progress) override {
        preload_pictures(game_->bug_animations(), types_, cancel, progress);
    }

private:
    GameSession& session_;
    Game* game_ = nullptr;
    std::vector<BugTypePictures> types_;
};

}  // namespace

std::unique_ptr<BugTypeLoader> game_bug_type_loader(GameSession& session) {
    return std::make_unique<GameBugTypeLoader>(session);
}

// The work writes the text and the main loop reads it; a string cannot be atomic like the other
// shared fields, hence the lock.
void BugLoadJob::set_error_text(std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    error_text_ = std::move(text);
}

std::string BugLoadJob::error_text() const {
    std::lock_guard<std::mutex> guard(lock_);
    return error_text_;
}

BugLoadingScreen::BugLoadingScreen(GameSession& session, std::set<std::string> names,
                                   std::unique_ptr<BugTypeLoader> loader)
    : BasicScreen(&session.app()->zeda_screen_system(), ""), session_(session),
      time_step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f), loader_(std::move(loader)) {
    control()->set_dimensions(math::Dimensions2I(bug_screen_width, bug_screen_height));
    tandry::Skin& skin = *tandry::skin();
    skin.load_resources("Loading");
    progress_bar_.set_image(skin.image("root/loading/progress"));
    // A play time of one second lets on_draw() pass the shown progress, 0 to 1, directly as the
    // animation's time.
    progress_bar_.set_play_time(1.0f);
    progress_bar_.play();
    progress_bar_.set_position(skin.position("root/loading/progress"));

    job_.bug_names = std::move(names);

    percent_text_.set_font(skin.font("root/loading/font"));
    percent_text_.set_color(Lumo::Color(255, 255, 255));

    WalkingBug walker = make_walking_bug("loading", true);
    walker_ = std::move(walker.spot);
    walker_image_ = std::move(walker.mirrored_image);
    if (walker_) {
        const int walk_y = tandry::TandryPropertyHolder("root/loading", false).get_int("pos_y", 300);
        const int frame_height = walker_->frame_data() ? walker_->frame_data()->frame_size().height : 0;
        // Starts at the right edge, centred on the skin's height: with pos_y 300 and a frame 60
        // high, y is 270. Without frame data the height counts as 0.
        walker_->set_position(math::Point2I(bug_screen_width, walk_y - frame_height / 2));
        update_percent_text();
    }
    // The walker keeps its own picture.
    session.app()->resource_cache().release_group("loading");

    if (!loader_) loader_ = game_bug_type_loader(session);
    // The names must be in the job and the loader prepared before start_job(), because work()
    // reads both. If prepare() throws, no job has been started yet.
    loader_->prepare(job_.bug_names);
    run_ = session.app()->start_job([this] { work(); });
}

BugLoadingScreen::~BugLoadingScreen() {
    // Set before the run is destroyed, so that the wait lasts for the type in hand and not for all
    // the remaining ones.
    job_.cancel.store(true);
    run_.reset();
}

void BugLoadingScreen::work() {
    // The set yields the names sorted, the same order the loader follows, so the number of reports
    // so far is the index of the type being loaded. With "beetle" and "snail", a failure after one
    // report names "snail"; a failure after the last report gives "?".
    const std::vector<std::string> names(job_.bug_names.begin(), job_.bug_names.end());
    std::size_t done = 0;
    try {
        loader_->load(job_.cancel, [this, &done](float share) {
            ++done;
            job_.progress.store(share);
        });
        job_.progress.store(1.0f);
    } catch (...) {
        const std::string type = done < names.size() ? names[done] : std::string("?");
        std::string reason = "an unknown error";
        // Rethrows the exception being handled to get at its message; one not derived from
        // std::exception keeps the general reason.
        try {
            throw;
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
        const std::string text = "The bug type '" + type + "' could not be loaded: " + reason;
        error_log.default_stream() << text << std::endl;
        // The text goes in before the flag is raised, so an update that sees the failure also
        // finds its message.
        job_.set_error_text(text);
        job_.failed.store(true);
        job_.progress.store(1.0f);
    }
}

void BugLoadingScreen::on_calculate() {
    if (run_) run_->step();
    const float target = job_.progress.load();
    // With an update step of 0.02 seconds this adds 0.004. The job's progress starts at 0.33, so
    // the bar climbs for about 1.65 seconds even before the first type is reported.
    if (target > shown_progress_) shown_progress_ += time_step_ / rise_period_;
    // Cuts off an overshoot, and also follows a lower target down: a reported share of 0.25 takes
    // a bar standing at 0.33 back to 0.25.
    if (target < shown_progress_) shown_progress_ = target;
    // The fade, the walker and its text move only on updates that follow a draw; the progress
    // and the end of the screen do not wait for one.
    if (drawn_) {
        fade_.advance(time_step_);
        if (walker_) {
            walker_->calculate(time_step_);
            // Maps progress to the way across the window, rounded to whole pixels: 0 gives 800,
            // 0.25 gives 600 and 1 gives 0.
            const int x = static_cast<int>((1.0f - shown_progress_) * static_cast<float>(bug_screen_width) + 0.5f);
            walker_->set_position(math::Point2I(x, walker_->position().y));
            update_percent_text();
        }
    }
    drawn_ = false;
    control()->invalidate();
    BasicScreen::on_calculate();
    // Tested before the normal end, because a failed job also reports full progress and would
    // otherwise close the screen as if it had succeeded.
    if (job_.failed.load()) {
        const std::string text = job_.error_text();
        if (!text.empty())
            throw_runtime_error(
                SourceLocation{"BugsLoadingScreen", 239, "tovek::harvora::`anonymous-namespace'::LS::on_calculate"},
                text.c_str());
    }
    // Both conditions count: the work may end while the bar is still climbing, which takes about
    // 3.35 seconds from 0.33, and a click may fill the bar before the run has finished.
    if (run_ && run_->finished() && shown_progress_ > 0.9999f) finish();
    if (run_)
        run_->pause(pause_ms);
    else
        platform::sleep_ms(pause_ms);
}

void BugLoadingScreen::on_select_press() { shown_progress_ = job_.progress.load(); }

// The flag lets the pop be asked for once; a later update could otherwise pop the screen
// underneath too. It also tells on_lose_top() that the screen has ended, and not just been covered
// by another.
void BugLoadingScreen::finish() {
    if (!active_) return;
    active_ = false;
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

void BugLoadingScreen::on_lose_top() {
    BasicScreen::on_lose_top();
    // Finished: this screen is destroyed as it leaves the holder, the last step here.
    if (!active_) session_.release_screen(bug_loading_holder);
}

void BugLoadingScreen::update_percent_text() {
    const std::map<std::wstring, std::wstring> percent = {
        {L"%percent%", std::to_wstring(static_cast<int>(std::lround(shown_progress_ * 100.0f)))}};
    percent_text_.set_text(tandry::skin()->text_substituted("root/loading/@text", percent));
    // Measured after the new text is set, since the place beside the walker depends on its size.
    // The number is rounded, so 0.336 shows as 34.
    const math::Dimensions2I size = percent_text_.text_dimensions();
    percent_text_.set_dimensions(size);
    if (walker_) {
        const math::Dimensions2I frame =
            walker_->frame_data() ? walker_->frame_data()->frame_size() : math::Dimensions2I(0, 0);
        percent_text_.set_position(text_beside_walker(walker_->position(), frame, size));
    }
}

void BugLoadingScreen::on_draw(Lumo::Graphics& graphics) {
    BasicScreen::on_draw(graphics);
    drawn_ = true;
    App& app = *session_.app();
    progress_bar_.set_time(shown_progress_);
    fade_.draw(graphics, app.width, app.height, LoadingParts{walker_.get(), progress_bar_, percent_text_});
}

std::shared_ptr<BugLoadingScreen> start_bug_loading(GameSession& session, std::set<std::string> names,
                                                     std::unique_ptr<BugTypeLoader> loader) {
    // Dropping the old screen first lets its destructor cancel and await its work before new work
    // begins, provided nobody else still holds it. The new one is held before the push, which gets
    // just a raw pointer.
    session.release_screen(bug_loading_holder);
    auto screen = std::make_shared<BugLoadingScreen>(session, std::move(names), std::move(loader));
    session.hold_screen(bug_loading_holder, screen);
    session.app()->zeda_screen_system().push_modal_screen(screen.get());
    return screen;
}

// The cast relies on nothing but a BugLoadingScreen being stored under this key.
BugLoadingScreen* bug_loading_screen(GameSession& session) {
    return static_cast<BugLoadingScreen*>(session.held_screen(bug_loading_holder));
}

bool bug_loading_active(GameSession& session) {
    const BugLoadingScreen* screen = bug_loading_screen(session);
    return screen != nullptr && screen->active();
}

void release_bug_loading_screen(GameSession& session) { session.release_screen(bug_loading_holder); }

}  // namespace tovek::harvora
