// The window system's message box runs in a process of its own that the program starts. The
// program killed while its box is up (a session manager's SIGKILL after its SIGTERM, or the
// out-of-memory killer) takes the box with it, and the next start runs: the box held none of
// the program's locks. On an X server of the test's own, with the suite's virtual display as
// the sign that windows may be shown (without it the test is skipped).
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "box_on_screen.h"
#include "program_launch.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

program_test::Launch launch_with_box(const test_support::TempFolder& temp, const std::string& name) {
    program_test::Launch launch;
    launch.folder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();
    launch.home = temp.path();
    launch.output = temp.file(name + ".txt");
    // The leak scan of a sanitizer build would only lengthen the end of the second start.
    launch.more["ASAN_OPTIONS"] = "detect_leaks=0:malloc_context_size=8";
    return launch;
}

TEST(ProgramBoxes, AProgramKilledUnderItsBoxLeavesNoBoxAndTheNextStartRuns) {
    const char* suite_display = std::getenv("HARVORA_SMOKE_DISPLAY");
    if (!suite_display || !*suite_display) GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
    test_support::TempFolder temp("killed-under-box");
    program_test::OwnXServer xvfb(temp);
    if (xvfb.display().empty()) GTEST_SKIP() << "no X server of the test's own could be started";
    program_test::write_lost_player_list(temp);

    program_test::Launch first_launch = launch_with_box(temp, "first");
    first_launch.headless = false;
    first_launch.display = xvfb.display();
    program_test::Running first = program_test::start_program(first_launch);
    std::set<pid_t> boxes;
    {
        const std::unique_ptr<Display, decltype(&XCloseDisplay)> other(XOpenDisplay(xvfb.display().c_str()),
                                                                       &XCloseDisplay);
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(program_test::wait_for_box(other.get(), first)) << program_test::whole_file(first_launch.output);
        boxes = program_test::child_processes(first.pid());
    }
    ASSERT_FALSE(boxes.empty());
    first.signal(SIGKILL);
    const auto status = first.end_within(program_test::program_end_limit);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << program_test::exit_text(status);
    // A box that outlived the program goes when the test ends.
    std::set<pid_t> left;
    const std::unique_ptr<std::set<pid_t>, void (*)(std::set<pid_t>*)> end_left(&left, [](std::set<pid_t>* boxes) {
        for (const pid_t box : *boxes) ::kill(box, SIGKILL);
    });
    for (const pid_t box : boxes) {
        const bool ended = test_support::process_ended_within(box, std::chrono::seconds(5));
        EXPECT_TRUE(ended) << "the box's process " << box << " outlived the program";
        if (!ended) left.insert(box);
    }

    // The same player's next start, headless: it runs, and ends as asked.
    std::filesystem::remove(program_test::first_frame_file(first_launch));
    const program_test::Launch next_launch = launch_with_box(temp, "next");
    program_test::Running next = program_test::start_program(next_launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(next_launch, next)) << program_test::whole_file(next_launch.output);
    next.signal(SIGTERM);
    EXPECT_TRUE(program_test::exited_with(next.end_within(program_test::program_end_limit), 0));
}

}  // namespace
