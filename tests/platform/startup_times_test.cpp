// The start-up milestones a program writes at its first presented frame when
// HARVORA_STARTUP_TIMES names a file. The milestones are per process, so the suites that present
// run in processes of their own (OWN_PROCESS): one headless, one in a window on the virtual
// display of HARVORA_SMOKE_DISPLAY (skipped without it).
#include "platform/startup_times.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/presentation.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace platform;

std::string startup_file() { return ::testing::TempDir() + "startup_times_" + std::to_string(::getpid()) + ".txt"; }

std::vector<std::string> names_of(const std::vector<StartupMilestone>& milestones)
{
    std::vector<std::string> names;
    for (const auto& m : milestones) names.push_back(m.name);
    return names;
}

// Starts the backend with the variable set, presents twice and checks what the first present
// wrote: the milestones in the order they happened, each later than the one before.
void present_and_check(Backend backend)
{
    const std::string path = startup_file();
    std::remove(path.c_str());
    test_support::ScopedEnv env("HARVORA_STARTUP_TIMES", path.c_str());
    mark_startup("main");
    if (names_of(startup_milestones()) != std::vector<std::string>{"process_start", "main"})
        GTEST_SKIP() << "the milestones were taken before this test: run the suite in a fresh process";

    bool started = false;
    // On a busy machine a connection to the virtual display is now and then refused.
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        started = start_video(backend);
    }
    ASSERT_TRUE(started);
    WindowDesc desc;
    desc.title = "startup times";
    desc.client = Size{64, 48};
    desc.visible = true;
    const WindowId window = create_window(desc);
    ASSERT_NE(window, 0u);
    mark_startup("main");  // again: only the first mark of a name counts
    auto surface = Surface::create(64, 48, PixelFormat::xrgb8888());
    ASSERT_TRUE(surface);
    ASSERT_TRUE(present(window, *surface));

    const auto written = read_startup_times(path);
    ASSERT_TRUE(written) << path;
    EXPECT_EQ(names_of(*written), (std::vector<std::string>{"process_start", "main", "video", "first_present"}));
    EXPECT_EQ(written->front().wall_ms, 0.0);
    for (std::size_t i = 1; i < written->size(); ++i) {
        EXPECT_GE((*written)[i].wall_ms, (*written)[i - 1].wall_ms) << (*written)[i].name;
        EXPECT_GE((*written)[i].cpu_ms, (*written)[i - 1].cpu_ms) << (*written)[i].name;
    }
    // The process started before this test did anything, and has used processor time since.
    EXPECT_GT(written->back().wall_ms, 0.0);
    EXPECT_GT(written->back().cpu_ms, 0.0);

    // Later presents leave the file alone.
    std::ofstream(path) << "left alone\n";
    ASSERT_TRUE(present(window, *surface));
    std::ifstream again(path);
    std::string line;
    std::getline(again, line);
    EXPECT_EQ(line, "left alone");
    // A milestone after the first frame goes into the file at once, after the others.
    mark_startup("menu");
    const auto later = read_startup_times(path);
    ASSERT_TRUE(later) << path;
    EXPECT_EQ(names_of(*later), (std::vector<std::string>{"process_start", "main", "video", "first_present", "menu"}));
    EXPECT_GE(later->back().wall_ms, (*later)[later->size() - 2].wall_ms);
    stop_video();
    std::remove(path.c_str());
    std::remove((path + ".bak").c_str());
}

TEST(StartupTimesHeadless, FirstPresentWritesTheMilestonesInOrder) { present_and_check(Backend::Headless); }

TEST(StartupTimesWindow, FirstPresentWritesTheMilestonesInOrder)
{
    const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
    stop_video();
    test_support::ScopedEnv env({{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "x11"}});
    // The leak check at exit must still see the window system's libraries as the owners of
    // what they keep.
    pin_libraries_at_video_stop(true);
    present_and_check(Backend::Sdl);
}

TEST(StartupTimesFile, ReadsOnlyWholeMilestoneLines)
{
    const std::string path = startup_file();
    struct Case {
        const char* text;
        bool readable;
    };
    for (const Case& c : {Case{"process_start 0.0 0.0\nfirst_present 212.5 140.0\n", true}, Case{"", true},
                          Case{"first_present 212.5\n", false}, Case{"first_present soon 1.0\n", false},
                          Case{"first_present 1.0 2.0 3.0\n", false}}) {
        std::ofstream(path) << c.text;
        EXPECT_EQ(read_startup_times(path).has_value(), c.readable) << c.text;
    }
    const auto read = read_startup_times(path.substr(0, path.size() - 4) + "_missing.txt");
    EXPECT_FALSE(read);
    std::remove(path.c_str());
}

}  // namespace
