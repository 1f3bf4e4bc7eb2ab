#pragma once
// The full-window screen shown while the bug types a farm needs are loaded: a progress bar
// that follows the loaded share smoothly (at most 0.2 a second; a click jumps to the real
// share), a percentage text riding right of a bug of the "root/loading" types that walks from
// the right edge to the left as the bar fills, all fading in over a black window. The fade,
// the bug and its text move only on updates that follow a draw; without a bug the text stays
// empty. The types load beside the main loop (App::start_job): the
// loader reads their properties on the main thread first, then only loads pictures. The screen
// closes itself when the work has ended and the bar is full. A failed load ends the screen
// with a runtime error that names the bug type; leaving it early (the program's end) cancels
// the work after the type in hand and waits for it.
//
//     start_bug_loading(session, {"snail", "beetle"});
//     ... while (bug_loading_active(session)) the farm screen leaves the farm alone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "game/screens/screen_fade.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/spots/text_spot.h"

namespace Lumo {
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

class GameSession;
class JobRun;

// Loads bug types in two parts.
class BugTypeLoader {
public:
    using Progress = std::function<void(float share)>;
    virtual ~BugTypeLoader() = default;
    // Main thread, before the work starts: reads what the types need from the properties.
    virtual void prepare(const std::set<std::string>& types) = 0;
    // Any thread: loads the prepared types in name order, telling the loaded share after each;
    // stops early once cancel is set. Raises for a type that cannot be loaded.
    virtual void load(const std::atomic<bool>& cancel, const Progress& progress) = 0;
};

// The loader of the game's bug types.
std::unique_ptr<BugTypeLoader> game_bug_type_loader(GameSession& session);

// What the screen and its work share.
struct BugLoadJob {
    std::atomic<float> progress{0.33f};
    std::atomic<bool> failed{false};
    std::atomic<bool> cancel{false};
    std::set<std::string> bug_names;

    void set_error_text(std::string text);
    std::string error_text() const;

private:
    mutable std::mutex lock_;
    std::string error_text_;
};

class BugLoadingScreen : public tandry::BasicScreen {
public:
    // The pause at the end of each update, which leaves the processor to the work (JobRun::pause).
    static constexpr std::uint32_t pause_ms = 3;

    BugLoadingScreen(GameSession& session, std::set<std::string> names, std::unique_ptr<BugTypeLoader> loader);
    // Cancels the work and waits for it.
    ~BugLoadingScreen() override;

    void on_lose_top() override;
    void on_calculate() override;
    // A click shows the real progress at once.
    void on_select_press() override;
    void on_draw(Lumo::Graphics& graphics) override;

    // Queues the pop; the farm may go on.
    void finish();
    bool active() const { return active_; }

    const BugLoadJob& job() const { return job_; }
    float shown_progress() const { return shown_progress_; }
    float alpha() const { return fade_.alpha(); }
    const tandry::AnimationSpot* walker() const { return walker_.get(); }
    tandry::StringSpot& percent_text() { return percent_text_; }
    const tandry::AnimationSpot& progress_bar() const { return progress_bar_; }
    const JobRun* run() const { return run_.get(); }

private:
    void update_percent_text();
    void work();

    GameSession& session_;
    float time_step_;
    ScreenFade fade_;
    float shown_progress_ = 0.0f;
    tandry::AnimationSpot progress_bar_;
    float rise_period_ = 5.0f;
    // A draw happened since the last update.
    bool drawn_ = false;
    tandry::StringSpot percent_text_;
    std::shared_ptr<tandry::AnimationSpot> walker_;
    // The mirrored copy of the bug's picture that the walker walks on.
    std::shared_ptr<Lumo::MemoryImage> walker_image_;
    bool active_ = true;
    BugLoadJob job_;
    std::unique_ptr<BugTypeLoader> loader_;
    std::unique_ptr<JobRun> run_;
};

// Pushes a new loading screen for the types (modal) into the session's holder, replacing one
// still held, and returns it. Without a loader the game's own loads the types.
std::shared_ptr<BugLoadingScreen> start_bug_loading(GameSession& session, std::set<std::string> names,
                                                    std::unique_ptr<BugTypeLoader> loader = nullptr);
// Whether a loading screen is up and not finished.
bool bug_loading_active(GameSession& session);
// The held screen (null when none).
BugLoadingScreen* bug_loading_screen(GameSession& session);
// Empties the holder (the program's shutdown).
void release_bug_loading_screen(GameSession& session);

}  // namespace tovek::harvora
