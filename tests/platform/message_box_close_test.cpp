// A close signal, or the window's close (its close button), while the window system's box is
// open: the box is dismissed as Escape would, and the request stays for the main loop, which
// closes the program's window as at any other time. The system's box runs in a process of its own; a stand-in box here does the same (a
// child process that waits, its parent waiting for it), without a display.
#include <locale.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/box_close_watch.h"
#include "platform/forked_children.h"
#include "platform/headless/headless_control.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "tests/support/process_end.h"
#include "tests/support/temp_folder.h"
#include "video_test_support.h"

namespace {

using namespace platform;

// What a child left waiting answers when nobody ends it: no button's code, so a box that was
// not dismissed shows.
constexpr int unanswered_code = 99;

// A child process that exits at once with the code, or else waits until it is ended (at most
// a few seconds, so a box that is never dismissed fails the test rather than hanging it). It
// keeps none of the test's files open: a test waiting for their end waits for the test alone.
// Returns once the child runs, past what the program does in every forked process.
pid_t start_child(std::optional<int> exit_code) {
    int running[2];
    if (::pipe(running) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const char byte = 1;
        if (::write(running[1], &byte, 1) != 1) ::_exit(unanswered_code);
        ::close_range(3, ~0U, 0);
        if (!exit_code) ::sleep(5);
        ::_exit(exit_code.value_or(unanswered_code));
    }
    ::close(running[1]);
    char byte = 0;
    while (child > 0 && ::read(running[0], &byte, 1) == -1 && errno == EINTR) {
    }
    ::close(running[0]);
    return child;
}

// Waits for the child as the system's box waits for its process, retrying when a signal
// interrupts the wait.
int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    return status;
}

// The child's status once it ends within five seconds; a child still running then is killed
// and gives nothing.
std::optional<int> status_within_five_seconds(pid_t child) {
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended == child) return status;
    ::kill(child, SIGKILL);
    wait_for(child);
    return std::nullopt;
}

// How the program is asked to close while its box is open.
enum class CloseBy { nothing, signal, window };

class BoxCloseSignals : public platform_test::HeadlessVideoTest {
protected:
    void TearDown() override {
        set_message_box_window_hook({});
        platform_test::HeadlessVideoTest::TearDown();
    }

    // The stand-in box: its process answers with the code, or waits until it is ended. The
    // close comes once the process runs, when asked for: a signal, or the window's close
    // among its events (which nobody reads while the box is open).
    void use_box(std::optional<int> answer_code, CloseBy close, WindowId window = 0) {
        set_message_box_window_hook([this, answer_code, close, window](const MessageBoxRequest&) {
            const pid_t child = start_child(answer_code);
            box_processes_.push_back(child);
            if (close == CloseBy::signal) ::kill(::getpid(), SIGTERM);
            if (close == CloseBy::window) {
                EXPECT_TRUE(headless::inject(window, RawClose{}));
            }
            const int status = wait_for(child);
            box_statuses_.push_back(status);
            return WIFEXITED(status) ? std::optional<MessageBoxResult>(static_cast<MessageBoxResult>(WEXITSTATUS(status)))
                                     : std::nullopt;
        });
    }

    std::vector<pid_t> box_processes_;
    std::vector<int> box_statuses_;
};

TEST_F(BoxCloseSignals, ACloseSignalDismissesTheOpenBoxAndStaysForTheMainLoop) {
    struct Case {
        MessageBoxButtons buttons;
        MessageBoxResult dismissed;
    };
    const Case cases[] = {
        {MessageBoxButtons::Ok, MessageBoxResult::Ok},
        {MessageBoxButtons::YesNo, MessageBoxResult::No},
        {MessageBoxButtons::OkCancel, MessageBoxResult::Cancel},
        {MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Abort},
    };
    const WindowId window = make_window();
    for (const CloseBy close : {CloseBy::signal, CloseBy::window}) {
        use_box(std::nullopt, close, window);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "buttons " << static_cast<int>(c.buttons) << ", closed by "
                                            << (close == CloseBy::signal ? "a signal" : "the window"));
            EXPECT_EQ(show_message_box("Harvora", "The file is damaged.", c.buttons, MessageBoxIcon::Warning),
                      c.dismissed);
            ASSERT_FALSE(box_statuses_.empty());
            EXPECT_TRUE(WIFSIGNALED(box_statuses_.back()) && WTERMSIG(box_statuses_.back()) == SIGKILL)
                << "the box's process was ended";
            EXPECT_EQ(platform_test::drain_without_timers(), (std::vector<Message>{{window, msg::Close, 0, 0}}));
        }
    }
}

TEST_F(BoxCloseSignals, WithoutACloseTheBoxAnswersAsItsProcessDid) {
    const WindowId window = make_window();
    use_box(static_cast<int>(MessageBoxResult::Retry), CloseBy::nothing);
    EXPECT_EQ(show_message_box("Harvora", "Try again?", MessageBoxButtons::RetryCancel), MessageBoxResult::Retry);
    ASSERT_EQ(box_statuses_.size(), 1u);
    EXPECT_TRUE(WIFEXITED(box_statuses_[0]));
    EXPECT_TRUE(platform_test::drain_without_timers().empty());
    // A close after the box has gone is the main loop's as ever.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(platform_test::drain_without_timers(), (std::vector<Message>{{window, msg::Close, 0, 0}}));
}

TEST_F(BoxCloseSignals, OnlyTheBoxsProcessIsEndedNotOnesStartedBeforeIt) {
    make_window();
    const pid_t earlier = start_child(std::nullopt);
    ASSERT_GT(earlier, 0);
    use_box(std::nullopt, CloseBy::signal);
    EXPECT_EQ(show_message_box("Harvora", "The file is damaged."), MessageBoxResult::Ok);
    int status = 0;
    EXPECT_EQ(::waitpid(earlier, &status, WNOHANG), 0) << "the earlier process still runs";
    ::kill(earlier, SIGKILL);
    EXPECT_EQ(wait_for(earlier) & 0x7f, SIGKILL);
    platform_test::drain();
}

// On its way out the program ends at once on a close signal. A box open then (the exit save
// telling that it failed) ends with it: its process does not stay on the screen.
TEST_F(BoxCloseSignals, OnTheWayOutASignalEndsTheProgramWithTheOpenBoxsProcess) {
    make_window();
    test_support::TempFolder temp("box-on-the-way-out");
    const std::string pid_file = temp.file("box.pid");
    EXPECT_EXIT(
        {
            end_process_on_close_signal();
            set_message_box_window_hook([&](const MessageBoxRequest&) {
                const pid_t child = start_child(std::nullopt);
                std::ofstream(pid_file) << child << std::endl;
                ::kill(::getpid(), SIGTERM);
                wait_for(child);
                return std::optional<MessageBoxResult>(MessageBoxResult::Ok);
            });
            show_message_box("Harvora", "The file could not be saved.");
            std::fprintf(stderr, "still running\n");
            std::_Exit(9);
        },
        ::testing::ExitedWithCode(0), "^$");
    pid_t box = 0;
    std::ifstream(pid_file) >> box;
    ASSERT_GT(box, 0);
    EXPECT_TRUE(test_support::process_ended_within(box, std::chrono::seconds(1))) << "the box's process outlived the program";
    ::kill(box, SIGKILL);
}

// A box's process ends with the thread that showed the box (the program killed at once, or
// the thread gone), however the box's own waiting would have ended; a process forked outside
// a box keeps its own life.
TEST(BoxProcessScope, ABoxsProcessEndsWithTheThreadThatShowedIt) {
    for (const bool for_a_box : {true, false}) {
        SCOPED_TRACE(for_a_box ? "a box's process" : "another process");
        pid_t child = 0;
        std::thread showing([&] {
            std::optional<detail::BoxProcessScope> scope;
            if (for_a_box) scope.emplace();
            child = start_child(std::nullopt);
        });
        showing.join();
        ASSERT_GT(child, 0);
        if (for_a_box) {
            const int status = wait_for(child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        } else {
            int status = 0;
            EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "it still runs";
            ::kill(child, SIGKILL);
            wait_for(child);
        }
    }
}

// The program's close handler means nothing in the copy that shows a box: SIGTERM (and SIGINT)
// end the box's process as they end any process, where the handler would have it run on.
TEST(BoxProcessScope, ACloseSignalEndsTheBoxsProcessTheDefaultWay) {
    struct sigaction handler {};
    handler.sa_handler = [](int) {};
    sigemptyset(&handler.sa_mask);
    struct sigaction previous_term {};
    struct sigaction previous_int {};
    ASSERT_EQ(::sigaction(SIGTERM, &handler, &previous_term), 0);
    ASSERT_EQ(::sigaction(SIGINT, &handler, &previous_int), 0);
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        pid_t child = 0;
        {
            const detail::BoxProcessScope scope;
            child = start_child(std::nullopt);
        }
        ASSERT_GT(child, 0);
        ::kill(child, signal_number);
        const int status = wait_for(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
    }
    ::sigaction(SIGTERM, &previous_term, nullptr);
    ::sigaction(SIGINT, &previous_int, nullptr);
}

// The box's process is forked while its watch's thread runs: the copy, whose one thread is
// the forking one, must never find a lock taken that the watch's thread held at that moment
// (an allocator's, a library's) and wait for it for ever. One that still runs after seconds
// (it needs a moment) waits for such a lock.
TEST(BoxCloseWatchFork, ABoxsProcessForkedWhileItsWatchLooksRuns) {
    for (int box = 0; box < 20; ++box) {
        SCOPED_TRACE(box);
        // The probe allocates (as Xlib does reading the connection), here for half of the
        // watch's period and so many blocks at a time that the thread's own store of them runs
        // out and the allocator's shared one, under its lock, is used again and again; the box
        // is forked at some moment of the first periods, and allocates as much.
        const auto allocate_much = [] {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int i = 0; i < 4000; ++i) blocks.emplace_back(new char[16 + 16 * (i % 8)]);
        };
        const detail::BoxCloseWatch watch([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
            while (std::chrono::steady_clock::now() < until) allocate_much();
            return false;
        });
        std::this_thread::sleep_for(std::chrono::microseconds(8000 + 300 * box));
        const pid_t child = ::fork();
        if (child == 0) {
            allocate_much();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        const std::optional<int> status = status_within_five_seconds(child);
        ASSERT_TRUE(status.has_value()) << "the box's process waits for ever";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    }
}

// A box's process is a copy of the program that runs library code: SDL sets the locale there
// first. Copied while the sound device opens on its worker, whose library work takes the C
// library's locale lock again and again (as the sound system's libraries do), it would find
// that lock taken for good and wait for ever. A box shown while the device opens gets its
// process once the opening is done. Here the stand-in device's opening starts its work once
// the box is being shown, and the box's process tells whether the opening was done when it was
// forked; one that still runs after seconds (it needs a moment) waits for the lock.
TEST_F(BoxCloseSignals, ABoxShownWhileTheSoundDeviceOpensGetsItsProcessOnceTheOpeningIsDone) {
    struct OpenerReset {
        ~OpenerReset() { set_audio_device_opener({}); }
    } opener_reset;
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE(box);
        std::atomic<bool> box_showing{false};
        std::atomic<bool> opening_done{false};
        set_audio_device_opener([&](Mixer&) -> std::unique_ptr<AudioDevice> {
            while (!box_showing) std::this_thread::yield();
            for (int i = 0; i < 1000; ++i)
                if (const locale_t named = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{}); named != locale_t{})
                    ::freelocale(named);
            opening_done = true;
            return nullptr;
        });
        std::shared_ptr<Mixer> output = open_audio_output();
        ASSERT_NE(output, nullptr);
        int status = -1;
        set_message_box_window_hook([&](const MessageBoxRequest&) -> std::optional<MessageBoxResult> {
            box_showing = true;
            const pid_t child = ::fork();
            if (child == 0) {
                ::setlocale(LC_ALL, "C");
                ::_exit(opening_done ? 0 : unanswered_code);
            }
            if (child < 0) return std::nullopt;
            const std::optional<int> ended = status_within_five_seconds(child);
            if (!ended) {
                ADD_FAILURE() << "the box's process waits for ever";
                return std::nullopt;
            }
            status = *ended;
            return MessageBoxResult::Ok;
        });
        EXPECT_EQ(show_message_box("FATAL ERROR", "Font Descriptor Error in data/fonts/sans12.txt"), MessageBoxResult::Ok);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << ": forked before the opening was done";
        output.reset();
    }
}

// The box's waiter sees the box's process gone the moment the watch kills it, and asks the
// watch at once whether the box was dismissed. Here the watch is held between its kill and its
// record until the waiter has its answer (or a short deadline has passed, which an answer that
// waits for the record waits out): the answer must already say dismissed, else the box would
// take its default button.
TEST(BoxCloseWatchOrder, TheWaiterThatSeesTheBoxEndedIsToldItWasDismissed) {
    std::mutex answer_mutex;
    std::condition_variable answer_given;
    bool answered = false;
    std::atomic<bool> close_requested{false};
    const detail::BoxCloseWatch watch([&] { return close_requested.load(); },
                                      [&] {
                                          std::unique_lock<std::mutex> lock(answer_mutex);
                                          answer_given.wait_for(lock, std::chrono::milliseconds(300),
                                                                [&] { return answered; });
                                      });
    const pid_t box = start_child(std::nullopt);
    ASSERT_GT(box, 0);
    close_requested = true;
    const int status = wait_for(box);
    const bool dismissed = watch.dismissed();
    {
        std::lock_guard<std::mutex> lock(answer_mutex);
        answered = true;
    }
    answer_given.notify_all();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the box's process was ended";
    EXPECT_TRUE(dismissed);
}

}  // namespace
