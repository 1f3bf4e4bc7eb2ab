// The program under the test suite's virtual display (test.sh names it in
// HARVORA_SMOKE_DISPLAY; without it the tests are skipped) loses its X connection: another
// client kills the connection, or the X server itself dies. Each time it must end as on a
// close: soon (see kEndLimit), exit code 0, its settings saved and no temporary file left.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "program_launch.h"
#include "x_windows.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// A player's program ends within two seconds. The sanitizer build ends far slower on a busy
// machine (1 to 4 s at a load of 36 with nothing else of the test suite running), so there
// the limit only tells an end from a hang.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kEndLimit = 20000ms;
#else
constexpr auto kEndLimit = 2000ms;
#endif

using program_test::ignore_x_error;
// Killing the client that made the program's window kills the program's connection.
using program_test::program_window;

// What every run must leave: its settings saved by a normal end (the start marks a run as in
// progress, the end clears the mark) and no temporary file beside them.
void expect_settings_saved(const std::string& home) {
    const std::string folder = home + "/config/Tovek/Harvora";
    const std::string settings = program_test::whole_file(folder + "/settings.ini");
    EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    for (const std::string& name : program_test::files_under(home + "/config"))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

class LostDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
        display_ = display;
        const unsigned seed = std::random_device{}();
        random_.seed(seed);
        std::printf("random moments from seed %u\n", seed);
    }

    program_test::Launch launch_in(const test_support::TempFolder& temp, const std::string& display) const {
        program_test::Launch launch;
        launch.folder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();
        launch.home = temp.path();
        launch.output = temp.file("output.txt");
        launch.headless = false;
        launch.display = display;
        // What these runs check is the end itself; the leak scan of a sanitizer build would
        // only lengthen it (the other tests of the program keep it).
        launch.more["ASAN_OPTIONS"] = "detect_leaks=0";
        return launch;
    }

    std::chrono::milliseconds random_moment(int most_ms) {
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, most_ms)(random_));
    }

    std::string display_;
    std::mt19937 random_;
};

// Another client kills the program's connection (as xkill does) at a random moment after its
// window appeared; now and then a close signal arrives just before or after, so that the loss
// also meets the program on its way out.
TEST_F(LostDisplay, KilledConnectionEndsLikeAClose) {
    Display* other = XOpenDisplay(display_.c_str());
    ASSERT_NE(other, nullptr);
    XSetErrorHandler(ignore_x_error);
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test_support::TempFolder temp("lost-connection");
        const program_test::Launch launch = launch_in(temp, display_);
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        Window window = 0;
        for (int tries = 0; tries < 500 && window == 0; ++tries) {
            window = program_window(other, program.pid());
            if (window == 0) std::this_thread::sleep_for(10ms);
        }
        ASSERT_NE(window, 0u);
        std::this_thread::sleep_for(random_moment(600));
        const bool with_close = run % 2 == 1;
        const bool close_first = run % 4 == 1;
        if (with_close && close_first) {
            program.signal(SIGTERM);
            std::this_thread::sleep_for(random_moment(40));
        }
        XKillClient(other, window);
        XSync(other, False);
        const auto killed = std::chrono::steady_clock::now();
        if (with_close && !close_first) {
            std::this_thread::sleep_for(random_moment(40));
            program.signal(SIGTERM);
        }
        const auto status = program.end_within(kEndLimit);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
        ASSERT_TRUE(program_test::exited_with(status, 0))
            << program_test::exit_text(status) << " after " << took.count() << " ms\n"
            << program_test::whole_file(launch.output);
        expect_settings_saved(temp.path());
    }
    XCloseDisplay(other);
}

// An X server of the test's own dies under the program at a random moment.
TEST_F(LostDisplay, DeadXServerEndsLikeAClose) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test_support::TempFolder temp("dead-server");
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        const pid_t server = ::fork();
        if (server == 0) {
            ::close(pipe_ends[0]);
            const std::string fd = std::to_string(pipe_ends[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe_ends[1]);
        program_test::Running xvfb(server);
        std::string number;
        char c = 0;
        while (::read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipe_ends[0]);
        if (number.empty()) GTEST_SKIP() << "no X server of the test's own could be started";

        const program_test::Launch launch = launch_in(temp, ":" + number);
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        std::this_thread::sleep_for(random_moment(600));
        xvfb.signal(SIGKILL);
        ASSERT_TRUE(xvfb.end_within(5000ms));
        const auto status = program.end_within(kEndLimit);
        ASSERT_TRUE(program_test::exited_with(status, 0))
            << program_test::exit_text(status) << "\n" << program_test::whole_file(launch.output);
        expect_settings_saved(temp.path());
    }
}

}  // namespace
