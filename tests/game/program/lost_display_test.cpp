// The program under the test suite's virtual display (test.sh names it in
// HARVORA_SMOKE_DISPLAY; without it the tests are skipped) loses its X connection: another
// client kills the connection, the X server itself dies, or the connection stops taking what
// the program writes. Each time it must end as on a close: soon (see kEndLimit), exit code 0,
// its settings saved and no temporary file left.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "box_on_screen.h"
#include "program_launch.h"
#include "x_windows.h"
#include "tests/support/process_end.h"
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
        launch.more["ASAN_OPTIONS"] = "detect_leaks=0:malloc_context_size=8";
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
        program_test::OwnXServer xvfb(temp);
        if (xvfb.display().empty()) GTEST_SKIP() << "no X server of the test's own could be started";

        const program_test::Launch launch = launch_in(temp, xvfb.display());
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        std::this_thread::sleep_for(random_moment(600));
        xvfb.process().signal(SIGKILL);
        ASSERT_TRUE(xvfb.process().end_within(5000ms));
        const auto status = program.end_within(kEndLimit);
        ASSERT_TRUE(program_test::exited_with(status, 0))
            << program_test::exit_text(status) << "\n" << program_test::whole_file(launch.output);
        expect_settings_saved(temp.path());
    }
}

// The window system's message box is up (the start tells that a player's file is damaged, or
// that the list of players was made again) when the program's display goes: the X server
// dies, or another client kills the program's connection. The program ends as on a close all
// the same, and the box's process with it.
TEST_F(LostDisplay, ALossUnderAnOpenBoxEndsLikeAClose) {
    const struct {
        const char* what;
        bool server_dies;
        void (*make_home)(const test_support::TempFolder&);
    } cases[] = {
        // The box over the window, which SDL raises again once the box has gone.
        {"the X server dies under the damaged profile's box", true, program_test::write_damaged_player_file},
        // The box as the window is made: the box's own connection lives on.
        {"the connection is killed under the lost list's box", false, program_test::write_lost_player_list},
    };
    for (const auto& c : cases) {
        const bool server_dies = c.server_dies;
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp("loss-under-box");
        program_test::OwnXServer xvfb(temp);
        if (xvfb.display().empty()) GTEST_SKIP() << "no X server of the test's own could be started";
        c.make_home(temp);
        const program_test::Launch launch = launch_in(temp, xvfb.display());
        program_test::Running program = program_test::start_program(launch);
        // The test's own connection goes before the server does.
        std::unique_ptr<Display, decltype(&XCloseDisplay)> other(XOpenDisplay(xvfb.display().c_str()), &XCloseDisplay);
        ASSERT_NE(other, nullptr);
        XSetErrorHandler(ignore_x_error);
        ASSERT_TRUE(program_test::wait_for_box(other.get(), program)) << program_test::whole_file(launch.output);
        const std::set<pid_t> box_processes = program_test::child_processes(program.pid());
        EXPECT_FALSE(box_processes.empty());
        if (server_dies) {
            other.reset();
            xvfb.process().signal(SIGKILL);
            ASSERT_TRUE(xvfb.process().end_within(5000ms));
        } else {
            XKillClient(other.get(), program_window(other.get(), program.pid()));
            XSync(other.get(), False);
        }
        const auto status = program.end_within(kEndLimit);
        ASSERT_TRUE(program_test::exited_with(status, 0))
            << program_test::exit_text(status) << "\n" << program_test::whole_file(launch.output);
        expect_settings_saved(temp.path());
        for (const pid_t box : box_processes) EXPECT_TRUE(test_support::process_ended_within(box, std::chrono::seconds(5))) << box;
    }
}

// A display of the test's own in front of the real one: it passes every byte both ways until
// told to take nothing more from the program, after which a write of the program's finds the
// connection closed for writing (EPIPE) while every read still waits as before, so that the
// loss meets the program on its write path.
class StallingDisplay {
public:
    explicit StallingDisplay(const std::string& real_display) {
        real_socket_ = "/tmp/.X11-unix/X" + real_display.substr(real_display.find(':') + 1);
        for (int n = 300; n < 400 && listener_ < 0; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(path) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0) {
                listener_ = fd;
                path_ = path;
                display_ = ":" + std::to_string(n);
            } else {
                ::close(fd);
            }
        }
        if (listener_ >= 0) thread_ = std::thread([this] { pass_bytes(); });
    }
    ~StallingDisplay() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        for (const Pair& pair : pairs_) {
            ::close(pair.program);
            ::close(pair.server);
        }
        if (listener_ >= 0) ::close(listener_);
        if (!path_.empty()) std::filesystem::remove(path_);
    }
    StallingDisplay(const StallingDisplay&) = delete;
    StallingDisplay& operator=(const StallingDisplay&) = delete;

    bool ready() const { return listener_ >= 0; }
    const std::string& display() const { return display_; }
    void stop_taking() { stop_taking_ = true; }

private:
    struct Pair {
        int program;
        int server;
        bool taking = true;
    };

    int connect_real() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, real_socket_.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static bool pass(int from, int to) {
        char buffer[65536];
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }

    void pass_bytes() {
        while (!done_) {
            if (stop_taking_) {
                for (Pair& pair : pairs_) {
                    if (!pair.taking) continue;
                    // What the program wrote before still reaches the server (a request it
                    // waits on is answered); only later writes fail.
                    ::shutdown(pair.program, SHUT_RD);
                    while (pass(pair.program, pair.server)) {
                    }
                    pair.taking = false;
                }
            }
            std::vector<pollfd> polled{{listener_, POLLIN, 0}};
            for (const Pair& pair : pairs_) {
                polled.push_back({pair.server, POLLIN, 0});
                polled.push_back({pair.taking ? pair.program : -1, POLLIN, 0});
            }
            if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
            const std::size_t polled_pairs = pairs_.size();
            if (polled[0].revents & POLLIN) {
                const int program = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = program >= 0 ? connect_real() : -1;
                if (server >= 0) pairs_.push_back({program, server});
                else if (program >= 0) ::close(program);
            }
            for (std::size_t i = 0; i < polled_pairs; ++i) {
                Pair& pair = pairs_[i];
                if (polled[1 + 2 * i].revents & (POLLIN | POLLHUP)) pass(pair.server, pair.program);
                if (pair.taking && (polled[2 + 2 * i].revents & (POLLIN | POLLHUP)) && !pass(pair.program, pair.server))
                    pair.taking = false;
            }
        }
    }

    std::string real_socket_;
    std::string path_;
    std::string display_;
    int listener_ = -1;
    std::vector<Pair> pairs_;
    std::atomic<bool> stop_taking_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The connection stops taking the program's requests at a random moment after its window
// appeared: the next request the program writes fails. That is a loss like any other, never a
// death by SIGPIPE before the settings are saved.
TEST_F(LostDisplay, AConnectionThatTakesNoMoreEndsLikeAClose) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        StallingDisplay stalling(display_);
        if (!stalling.ready()) GTEST_SKIP() << "no display of the test's own could be made in /tmp/.X11-unix";
        test_support::TempFolder temp("stalled-connection");
        const program_test::Launch launch = launch_in(temp, stalling.display());
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        std::this_thread::sleep_for(random_moment(600));
        stalling.stop_taking();
        const auto status = program.end_within(kEndLimit);
        ASSERT_TRUE(program_test::exited_with(status, 0))
            << program_test::exit_text(status) << "\n" << program_test::whole_file(launch.output);
        expect_settings_saved(temp.path());
    }
}

}  // namespace
