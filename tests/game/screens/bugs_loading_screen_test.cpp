// The bug loading screen with loaders made by the test: the work on the main thread at the
// first update and on a worker, the shown progress and its pace, a click, the walking bug and
// its text, a failed load raised with the type's name, cancel with the wait at the end, and
// the pause of each update, which a worker's end cuts short.
#include "game/screens/bugs_loading_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/exception.h"
#include "foundation/math_types.h"
#include "game/base/job_run.h"
#include "game/screens/screen_helpers.h"
#include "platform/clock.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/animation_spot.h"
#include "tests/game/screens/loading_frames.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/game/screens/walker_sheet.h"

namespace {

using namespace tovek::harvora;

// Loads nothing: tells the share of each type in turn, raising at the named type.
class ScriptedLoader : public BugTypeLoader {
public:
    explicit ScriptedLoader(std::string failing = std::string()) : failing_(std::move(failing)) {}
    void prepare(const std::set<std::string>& types) override {
        prepared.assign(types.begin(), types.end());
        prepared_on = std::this_thread::get_id();
    }
    void load(const std::atomic<bool>& cancel, const Progress& progress) override {
        loaded_on = std::this_thread::get_id();
        for (std::size_t i = 0; i < prepared.size(); ++i) {
            if (prepared[i] == failing_) throw tovek::Exception("the sheet is damaged");
            progress(static_cast<float>(i + 1) / static_cast<float>(prepared.size()));
            if (cancel.load()) return;
        }
    }
    std::vector<std::string> prepared;
    std::thread::id prepared_on;
    std::thread::id loaded_on;

private:
    std::string failing_;
};

// Waits for the cancel flag, as a long load would.
class EndlessLoader : public BugTypeLoader {
public:
    explicit EndlessLoader(std::atomic<bool>& saw_cancel) : saw_cancel_(saw_cancel) {}
    void prepare(const std::set<std::string>&) override {}
    void load(const std::atomic<bool>& cancel, const Progress& progress) override {
        progress(0.5f);
        started.store(true);
        while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        saw_cancel_.store(true);
    }
    std::atomic<bool> started{false};

private:
    std::atomic<bool>& saw_cancel_;
};

// Tells a quarter when let go, then waits to be let finish.
class SteppedLoader : public BugTypeLoader {
public:
    void prepare(const std::set<std::string>&) override {}
    void load(const std::atomic<bool>& cancel, const Progress& progress) override {
        while (!go.load() && !cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        progress(0.25f);
        while (!finish.load() && !cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> go{false};
    std::atomic<bool> finish{false};
};

// Reads the time from the clock it was made over, but lets the test's work go as a wait begins
// and then waits as the machine's clock does, far longer than asked: only the work's end can
// end such a wait in good time. Each wait's result (whether the work had ended) is kept.
class WorkReleasingClock : public platform::Clock {
public:
    WorkReleasingClock(platform::Clock& base, std::function<void()> release)
        : base_(base), release_(std::move(release)) {}
    std::uint32_t tick_count() override { return base_.tick_count(); }
    std::int64_t counter() override { return base_.counter(); }
    std::int64_t counter_frequency() override { return base_.counter_frequency(); }
    std::uint64_t cpu_timestamp() override { return base_.cpu_timestamp(); }
    void sleep(std::uint32_t milliseconds) override { base_.sleep(milliseconds); }
    bool wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, std::uint32_t,
              const std::function<bool()>& done) override {
        release_();
        const bool ended = machine_.wait(condition, lock, 120'000, done);
        waits.push_back(ended);
        return ended;
    }
    std::vector<bool> waits;

private:
    platform::Clock& base_;
    std::function<void()> release_;
    platform::SystemClock machine_;
};

class BugsLoadingScreenTest : public screens_test::ShippedGameScreens {
protected:
    BugLoadingScreen& start(std::set<std::string> names, std::unique_ptr<BugTypeLoader> loader) {
        // Kept alive here beyond its release, to be looked at after it closed.
        kept_ = start_bug_loading(session(), std::move(names), std::move(loader));
        BugLoadingScreen* screen = bug_loading_screen(session());
        EXPECT_EQ(screen, kept_.get());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // A walking bug of two frames, 40 x 20 each, of a type the sample does not ship.
    void write_walker() {
        game_screens_test::GameDriver::set_language_property("root/loading", "bugs", "test_walker");
        tovek::tandry::TandryPropertyHolder move("root/bugs/test_walker/anims/move", false);
        move.get_int("anim_cols", 2);
        game_.write_png("data/bugs/test_walker/move/right.png", game_app_test::solid(80, 20, 0xFF20C020u));
    }
    void TearDown() override { kept_.reset(); }

    std::shared_ptr<BugLoadingScreen> kept_;
};

TEST_F(BugsLoadingScreenTest, OnTheMainThreadTheWorkRunsAtTheFirstUpdate) {
    auto* loader = new ScriptedLoader;
    BugLoadingScreen& screen = start({"snail"}, std::unique_ptr<BugTypeLoader>(loader));
    EXPECT_EQ(loader->prepared, std::vector<std::string>{"snail"}) << "prepared before the work";
    EXPECT_TRUE(bug_loading_active(session()));
    EXPECT_NEAR(screen.job().progress.load(), 0.33f, 1e-6f);
    ASSERT_NE(screen.run(), nullptr);
    EXPECT_FALSE(screen.run()->on_worker());
    update();
    EXPECT_EQ(loader->loaded_on, std::this_thread::get_id());
    EXPECT_EQ(screen.job().progress.load(), 1.0f);
    // The bar rises at most 0.2 a second: the screen stays until it is full.
    int updates = 1;
    for (; bug_loading_active(session()) && updates < 2000; ++updates) {
        EXPECT_LE(screen.shown_progress(), 1.0f);
        update();
    }
    EXPECT_FALSE(bug_loading_active(session()));
    EXPECT_GT(screen.shown_progress(), 0.9999f);
    // 500 steps of 10 ms; the screen's 3 ms pauses add a step now and then.
    EXPECT_GT(updates, 250);
    update();
    EXPECT_EQ(bug_loading_screen(session()), nullptr) << "released once popped";
    EXPECT_TRUE(only_first_screen());
}

TEST_F(BugsLoadingScreenTest, OnAWorkerTheScreenWaitsForIt) {
    app().set_jobs_on_main_thread(false);
    auto* loader = new ScriptedLoader;
    BugLoadingScreen& screen = start({"beetle", "snail"}, std::unique_ptr<BugTypeLoader>(loader));
    EXPECT_EQ(loader->prepared_on, std::this_thread::get_id()) << "properties on the main thread";
    ASSERT_TRUE(screen.run()->on_worker());
    for (int i = 0; i < 10000 && !screen.run()->finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(screen.run()->finished());
    EXPECT_NE(loader->loaded_on, std::this_thread::get_id());
    screen.on_select_press();
    EXPECT_EQ(screen.shown_progress(), 1.0f) << "a click shows the real progress";
    update();
    EXPECT_FALSE(bug_loading_active(session()));
}

TEST_F(BugsLoadingScreenTest, TheShownProgressStepsDownToALowerTarget) {
    app().set_jobs_on_main_thread(false);
    auto* loader = new SteppedLoader;
    BugLoadingScreen& screen = start({"a", "b", "c", "d"}, std::unique_ptr<BugTypeLoader>(loader));
    screen.on_select_press();
    EXPECT_NEAR(screen.shown_progress(), 0.33f, 1e-6f) << "the target before the first type";
    loader->go.store(true);
    for (int i = 0; i < 10000 && screen.job().progress.load() != 0.25f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    update();
    EXPECT_EQ(screen.shown_progress(), 0.25f) << "never above the real progress";
    update();
    EXPECT_EQ(screen.shown_progress(), 0.25f) << "and holds there";
    loader->finish.store(true);
}

TEST_F(BugsLoadingScreenTest, OnAWorkerTheUpdatesPauseEndsWhenTheLoadEnds) {
    app().set_jobs_on_main_thread(false);
    auto* loader = new SteppedLoader;
    loader->go.store(true);
    BugLoadingScreen& screen = start({"snail"}, std::unique_ptr<BugTypeLoader>(loader));
    WorkReleasingClock clock(platform::clock(), [loader] { loader->finish.store(true); });
    platform::ScopedClock use_clock(clock);
    ASSERT_FALSE(screen.run()->finished());
    update();
    ASSERT_EQ(clock.waits, std::vector<bool>{true}) << "one pause, ended by the load's end";
    EXPECT_TRUE(screen.run()->finished());
    screen.on_select_press();
    update();
    EXPECT_FALSE(bug_loading_active(session()));
    EXPECT_EQ(clock.waits.size(), 1u) << "the load had ended: a plain pause";
}

TEST_F(BugsLoadingScreenTest, AFailedLoadIsRaisedWithTheTypesName) {
    BugLoadingScreen& screen = start({"ant", "beetle", "snail"}, std::make_unique<ScriptedLoader>("beetle"));
    try {
        update();
        ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The bug type 'beetle' could not be loaded: the sheet is damaged");
    }
    EXPECT_TRUE(screen.job().failed.load());
    EXPECT_EQ(screen.job().progress.load(), 1.0f);
}

TEST_F(BugsLoadingScreenTest, WithoutAnOpenGameTheGamesLoaderRefusesClearly) {
    try {
        start_bug_loading(session(), {"snail"}, nullptr);
        FAIL() << "started without a game";
    } catch (const tovek::Exception& e) {
        EXPECT_STREQ(e.what(), "Bug types cannot be loaded: no game is open");
    }
    EXPECT_FALSE(bug_loading_active(session()));
}

TEST_F(BugsLoadingScreenTest, LeavingEarlyCancelsAndWaits) {
    app().set_jobs_on_main_thread(false);
    std::atomic<bool> saw_cancel{false};
    auto* loader = new EndlessLoader(saw_cancel);
    start({"snail"}, std::unique_ptr<BugTypeLoader>(loader));
    for (int i = 0; i < 10000 && !loader->started.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(loader->started.load());
    update(10);
    EXPECT_TRUE(bug_loading_active(session())) << "the worker has not ended";
    release_bug_loading_screen(session());
    EXPECT_FALSE(saw_cancel.load()) << "still held here";
    kept_.reset();
    EXPECT_TRUE(saw_cancel.load()) << "the destructor waited for the worker";
}

// The text's rectangle and the walker's frame share no pixel.
bool apart(const tovek::math::Point2I& text_at, const tovek::math::Dimensions2I& text, const tovek::math::Point2I& bug,
           const tovek::math::Dimensions2I& frame) {
    return tovek::math::Rect2(text_at, text).intersection(tovek::math::Rect2(bug, frame)).is_empty();
}

TEST_F(BugsLoadingScreenTest, TheWalkerCrossesTheWindowAfterDrawsWithItsTextOnItsRight) {
    write_walker();
    BugLoadingScreen& screen = start({"snail"}, std::make_unique<ScriptedLoader>());
    const tovek::tandry::AnimationSpot* walker = screen.walker();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->position(), tovek::math::Point2I(800, 300 - 10)) << "from the right edge, centred on pos_y";
    EXPECT_EQ(walker->frame_data()->frame_size(), tovek::math::Dimensions2I(40, 20));
    const tovek::tandry::StringSpot& percent = screen.percent_text();
    EXPECT_EQ(percent.text(), L"Loading... 0%") << "filled in with the walker";
    EXPECT_EQ(percent.position().x, 800 + 40) << "right of the bug, also while it walks in";
    EXPECT_EQ(percent.position().y, 290 + (20 - percent.dimensions().height) / 2);
    // Updates without draws move the progress only: the walker, its text and the fade wait
    // (the first ones may follow a picture of the screen drawn as it came up).
    game_.run_undrawn(5);
    const int walked_to = walker->position().x;
    const std::wstring counted = percent.text();
    const float faded_to = screen.alpha();
    const float shown_before = screen.shown_progress();
    game_.run_undrawn(30);
    EXPECT_GT(screen.shown_progress(), shown_before + 0.05f);
    EXPECT_EQ(walker->position().x, walked_to);
    EXPECT_EQ(percent.text(), counted);
    EXPECT_EQ(screen.alpha(), faded_to);
    // Drawn, each update that follows a draw moves them to the shown progress (a step of the
    // driver may hold a second update, which follows no draw).
    update();  // the update of this step followed no draw
    EXPECT_EQ(walker->position().x, walked_to);
    std::set<std::wstring> shown;
    for (int i = 0; i < 40; ++i) {
        update();
        const int x = static_cast<int>((1.0f - screen.shown_progress()) * 800.0f + 0.5f);
        ASSERT_NEAR(walker->position().x, x, 2);
        ASSERT_EQ(percent.position().x, walker->position().x + 40) << "right of the bug";
        ASSERT_TRUE(apart(percent.position(), percent.dimensions(), walker->position(), {40, 20}));
        shown.insert(percent.text());
    }
    EXPECT_GT(screen.alpha(), faded_to);
    EXPECT_GT(shown.size(), 5u) << "the percentage counts with the drawn updates";
    screen.on_select_press();
    update();
    EXPECT_EQ(walker->position().x, 0) << "full progress: the left edge";
    const tovek::math::Point2I text = screen.percent_text().position();
    EXPECT_EQ(text.x, 40) << "right of the bug";
    EXPECT_EQ(text.y, 290 + (20 - screen.percent_text().dimensions().height) / 2);
    EXPECT_EQ(screen.percent_text().text(), L"Loading... 100%");
}

TEST_F(BugsLoadingScreenTest, WhileThePictureFadesInTheBarLiesOverTheText) {
    // The walker's line laid across the middle of the sample's bar, the bar about half full
    // (updates without draws move the bar, not the fade): the percentage text rides over the
    // bar's empty trough.
    write_walker();
    const tovek::math::Point2I bar_at = tovek::tandry::skin()->position("root/loading/progress");
    game_screens_test::GameDriver::set_language_property("root/loading", "pos_y", std::to_string(bar_at.y + 14));
    BugLoadingScreen& screen = start({"snail"}, std::make_unique<ScriptedLoader>());
    for (int i = 0; i < 1000 && screen.shown_progress() < 0.48f; ++i)
        game_.run_undrawn(1);
    update(2);
    ASSERT_NEAR(screen.walker()->position().x, 400, 20);
    const tovek::math::Rect2 bar(screen.progress_bar().position(), screen.progress_bar().dimensions());
    const tovek::tandry::StringSpot& text = screen.percent_text();
    const tovek::math::Rect2 overlap = loading_frames::text_over_bar(tovek::math::Rect2(text.position(), text.dimensions()), bar);
    ASSERT_GE(overlap.width(), 60);
    ASSERT_GE(overlap.height(), 10);
    ASSERT_GT(screen.alpha(), 0.0f);
    ASSERT_LT(screen.alpha(), 0.5f);
    const std::set<std::uint32_t> fading = loading_frames::colours(frame(), overlap);
    ASSERT_EQ(fading.size(), 1u) << "the bar's trough alone, the text under it";
    EXPECT_NE(*fading.begin(), 0u) << "the bar shows, faded";
    update(30);
    ASSERT_EQ(screen.alpha(), 1.0f);
    EXPECT_GT(loading_frames::colours(frame(), overlap).size(), 1u) << "faded in, the text lies over the bar";
}

// The walker faces left on the whole picture mirrored: its first frame is the picture's last
// one turned, drawn as the copy holds it.
TEST_F(BugsLoadingScreenTest, TheWalkerWalksOnTheWholePictureMirrored) {
    walker_sheet::make_the_loading_walker(game_);
    BugLoadingScreen& screen = start({"snail"}, std::make_unique<ScriptedLoader>());
    update(40);
    const tovek::tandry::AnimationSpot* walker = screen.walker();
    ASSERT_NE(walker, nullptr);
    ASSERT_EQ(screen.alpha(), 1.0f);
    ASSERT_LT(walker->position().x, 800 - walker_sheet::frame_width) << "inside the window";
    EXPECT_EQ(walker->current_frame(), 0);
    EXPECT_FALSE(walker->is_mirrored()) << "the copy is drawn as it is";
    EXPECT_EQ(walker_sheet::edges_at(frame(), walker->position()), walker_sheet::first_frame_facing_left);
}

TEST_F(BugsLoadingScreenTest, WithoutABugPictureThereIsNoWalker) {
    game_screens_test::GameDriver::set_language_property("root/loading", "bugs", "no_such_bug");
    BugLoadingScreen& screen = start({"snail"}, std::make_unique<ScriptedLoader>());
    EXPECT_EQ(screen.walker(), nullptr);
    game_screens_test::GameDriver::set_language_property("root/loading", "bugs", "");
    BugLoadingScreen& without_bugs = start({"snail"}, std::make_unique<ScriptedLoader>());
    EXPECT_EQ(without_bugs.walker(), nullptr) << "an empty list of bugs";
    update();
    without_bugs.on_select_press();
    update(3);
    EXPECT_GT(without_bugs.shown_progress(), 0.9f);
    EXPECT_TRUE(without_bugs.percent_text().text().empty()) << "without a walker the text is never filled in";
}

TEST(JobRun, AWorkerThatCannotStartRunsTheWorkOnTheMainThread) {
    int runs = 0;
    auto run = start_worker_job([&] { ++runs; },
                                [](JobRun::Work) -> std::thread { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
    EXPECT_FALSE(run->on_worker());
    EXPECT_FALSE(run->finished());
    EXPECT_EQ(runs, 0);
    run->step();
    run->step();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(run->finished());
}

TEST(JobRun, AWorkersEndEndsThePauseOfTheMainThread) {
    std::atomic<bool> go{false};
    auto run = start_worker_job([&] {
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(run->on_worker());
    WorkReleasingClock clock(platform::clock(), [&] { go.store(true); });
    platform::ScopedClock use_clock(clock);
    run->pause(3);
    EXPECT_EQ(clock.waits, std::vector<bool>{true});
    EXPECT_TRUE(run->finished());
    go.store(true);
}

TEST(JobRun, OnAManualClockEveryPauseTakesItsWholeTime) {
    struct Case {
        const char* name;
        bool worker;
        bool finished;
    } cases[] = {
        {"main thread, before its step", false, false},
        {"main thread, done", false, true},
        {"worker, running", true, false},
        {"worker, done", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> go{c.finished};
        const JobRun::Work work = [&] {
            while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        auto run = c.worker ? start_worker_job(work) : start_main_thread_job(work);
        ASSERT_EQ(run->on_worker(), c.worker);
        if (c.finished) {
            run->step();
            for (int i = 0; i < 10000 && !run->finished(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(run->finished(), c.finished);
        platform::ManualClock clock(5'000'000);
        platform::ScopedClock use_clock(clock);
        run->pause(3);
        EXPECT_EQ(clock.now_us(), 5'003'000u);
        go.store(true);
    }
}

}  // namespace

namespace {

class BugsLoadingScreenFrame : public screens_test::ShippedGameScreens {};

TEST_F(BugsLoadingScreenFrame, LooksAsItsGoldenPictureWithItsWalker) {
    // The sample's own snail walks.
    game_screens_test::GameDriver::set_language_property("root/loading", "bugs", "snail");
    const std::shared_ptr<BugLoadingScreen> screen =
        start_bug_loading(session(), {"snail"}, std::make_unique<ScriptedLoader>());
    // Fading in, with the bar, the walker and its text moved since the frames before (the first
    // update comes before any draw).
    update(8);
    ASSERT_GT(screen->alpha(), 0.3f);
    ASSERT_LT(screen->alpha(), 0.5f);
    expect_golden("bug_loading_fading");
    update(142);
    expect_golden("bug_loading");
}

}  // namespace
