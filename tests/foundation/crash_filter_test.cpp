// Crashing children: each writes the call stack into the shared log file and a dump that the
// reader accepts, and the process ends with the crash's code.
#include <link.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/crash_dump.h"
#include "foundation/crash_filter.h"
#include "foundation/log.h"
#include "foundation_test_support.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "tests/support/opaque_function.h"

namespace {

using foundation_test::LogCapture;
using foundation_test::sandbox;

__attribute__((noinline, no_sanitize("undefined"))) void crash_null_write() {
    int* volatile nowhere = nullptr;
    *nowhere = 1;
    asm volatile("" ::: "memory");
}

__attribute__((noinline)) void crash_abort() {
    std::abort();
}

__attribute__((noinline)) void crash_uncaught() {
    std::thread([] { throw std::runtime_error("thrown by crash_uncaught"); }).join();
}

__attribute__((noinline)) int crash_deep_recursion(int depth) {
    volatile char block[512];
    block[0] = static_cast<char>(depth);
    const int deeper = depth < 1'000'000'000 ? crash_deep_recursion(depth + 1) : 0;
    return deeper + block[0];
}

void crash_overflow_main() { crash_deep_recursion(0); }

void crash_overflow_worker() {
    std::thread([] {
        platform::enable_crash_signal_stack();
        crash_deep_recursion(0);
    }).join();
}

// The quotient goes to a volatile, so no optimiser drops the division as unused.
HARVORA_OPAQUE_FUNCTION __attribute__((no_sanitize("undefined"))) int crash_divide_by_zero(int divisor) {
    volatile int dividend = 7;
    volatile int quotient = dividend / divisor;
    return quotient;
}

void crash_division() {
    volatile int zero = 0;
    crash_divide_by_zero(zero);
}

void crash_two_threads() {
    static std::atomic<int> ready{0};
    auto both = [] {
        platform::enable_crash_signal_stack();
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        crash_null_write();
    };
    std::thread first(both), second(both);
    first.join();
    second.join();
}

std::string dump_path(const char* name) { return sandbox().data() + "/foundation_test/" + name; }

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++count;
    return count;
}

class CrashFilterDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this process's log file
        tovek::info_log.default_stream() << "the log file exists" << std::endl;
        // Room for a slow walk on a busy machine (the children inherit it); only the timeout
        // test sets a limit of its own.
        platform::set_crash_time_limit_ms(60000);
    }
    void TearDown() override { platform::set_crash_time_limit_ms(5000); }
};

TEST_F(CrashFilterDeathTest, EveryKindOfCrashLogsItsCallStackAndWritesADump) {
    const struct {
        const char* name;
        void (*crash)();
        int exit_code;
        const char* log_line;
        const char* function;  // a frame of the call stack
        int dump_signal;
    } cases[] = {
        {"null write", &crash_null_write, 128 + SIGSEGV, "Fatal signal: SIGSEGV\n", "crash_null_write()", SIGSEGV},
        {"abort", &crash_abort, 128 + SIGABRT, "Fatal signal: SIGABRT", "crash_abort()", SIGABRT},
        {"uncaught", &crash_uncaught, 3, "Unhandled exception: std::runtime_error: thrown by crash_uncaught",
         "std::terminate()", 0},
        {"overflow on main", &crash_overflow_main, 128 + SIGSEGV, "Fatal signal: SIGSEGV (stack overflow)\n",
         "crash_deep_recursion(int)", SIGSEGV},
        {"overflow on a worker", &crash_overflow_worker, 128 + SIGSEGV, "Fatal signal: SIGSEGV (stack overflow)\n",
         "crash_deep_recursion(int)", SIGSEGV},
        {"division", &crash_division, 128 + SIGFPE, "Fatal signal: SIGFPE", "crash_divide_by_zero(int)", SIGFPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::remove_file(dump_path("foundation_test.dmp"));
        LogCapture capture;
        EXPECT_EXIT(c.crash(), ::testing::ExitedWithCode(c.exit_code), "");
        const std::string log = capture.text();
        EXPECT_EQ(count_of(log, std::string("[] error: ") + c.log_line), 1u) << log;
        const std::size_t block = log.find("\nCallStack:\n\n");
        ASSERT_NE(block, std::string::npos) << log;
        EXPECT_NE(log.find(c.function, block), std::string::npos) << log;

        const std::string bytes = foundation_test::read_file(dump_path("foundation_test.dmp"));
        tovek::CrashDump dump;
        std::string error;
        ASSERT_TRUE(tovek::decode_crash_dump(bytes, dump, error)) << error;
        EXPECT_EQ(dump.signal, c.dump_signal);
        EXPECT_FALSE(dump.frames.empty());
        EXPECT_FALSE(dump.registers.empty());
        EXPECT_FALSE(dump.stack.empty());
        EXPECT_NE(dump.maps.find("[stack]"), std::string::npos);
    }
}

TEST_F(CrashFilterDeathTest, ASecondCrashKeepsTheFirstDumpAsPrev) {
    platform::remove_file(dump_path("foundation_test.dmp"));
    platform::remove_file(dump_path("foundation_test.prev.dmp"));
    EXPECT_EXIT(crash_abort(), ::testing::ExitedWithCode(128 + SIGABRT), "");
    EXPECT_EXIT(crash_division(), ::testing::ExitedWithCode(128 + SIGFPE), "");
    tovek::CrashDump first, second;
    std::string error;
    ASSERT_TRUE(tovek::decode_crash_dump(foundation_test::read_file(dump_path("foundation_test.prev.dmp")), first, error))
        << error;
    ASSERT_TRUE(tovek::decode_crash_dump(foundation_test::read_file(dump_path("foundation_test.dmp")), second, error))
        << error;
    EXPECT_EQ(first.signal, SIGABRT);
    EXPECT_EQ(second.signal, SIGFPE);
}

TEST_F(CrashFilterDeathTest, TwoThreadsCrashingAtOnceLogOneCallStack) {
    LogCapture capture;
    EXPECT_EXIT(crash_two_threads(), ::testing::ExitedWithCode(128 + SIGSEGV), "");
    const std::string log = capture.text();
    EXPECT_EQ(count_of(log, "\nCallStack:\n"), 1u) << log;
    EXPECT_EQ(count_of(log, "Fatal signal: SIGSEGV"), 1u) << log;
}

// Holds the dynamic loader's lock for ever from another thread, as a thread that is looking up
// a module when another one crashes does for a moment: in the copy of the crashed process the
// lock stays taken, and the stack walk, which asks the loader for the modules, never ends.
void hold_the_loaders_lock() {
    static std::atomic<bool> holding{false};
    std::thread([] {
        ::dl_iterate_phdr(
            [](dl_phdr_info*, std::size_t, void*) {
                holding.store(true);
                for (;;) ::pause();
                return 0;
            },
            nullptr);
    }).detach();
    while (!holding.load()) std::this_thread::yield();
}

TEST_F(CrashFilterDeathTest, ACopyStalledOnALockStillLeavesTheDumpAndSaysWhatIsMissing) {
    platform::remove_file(dump_path("foundation_test.dmp"));
    LogCapture capture;
    EXPECT_EXIT(
        {
            platform::set_crash_time_limit_ms(1000);
            hold_the_loaders_lock();
            crash_null_write();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "foundation_test: the program crashed; the log is .* and the dump .*/foundation_test/foundation_test\\.dmp "
        "\\(the report was cut off after 1000 ms; the log has no whole call stack; the dump has the registers and "
        "the stack but no call stack\\)\n");
    const std::string log = capture.text();
    EXPECT_EQ(count_of(log, "[] error: Fatal signal: SIGSEGV\n"), 1u) << log;
    EXPECT_NE(log.find("\nCallStack - log timeout error ( 1000 ms )\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[] error: The crash dump " + dump_path("foundation_test.dmp") +
                       " holds the registers and the stack but no call stack\n"),
              std::string::npos)
        << log;

    tovek::CrashDump dump;
    std::string error;
    ASSERT_TRUE(tovek::decode_crash_dump(foundation_test::read_file(dump_path("foundation_test.dmp")), dump, error))
        << error;
    EXPECT_EQ(dump.signal, SIGSEGV);
    EXPECT_EQ(dump.fault_address, 0u);
    std::uint64_t stopped_at = 0;
    for (const auto& [name, value] : dump.registers)
        if (name == "RIP") stopped_at = value;
    ASSERT_EQ(dump.frames.size(), 1u) << "where the thread stopped";
    EXPECT_EQ(dump.frames[0], stopped_at);
    EXPECT_FALSE(dump.stack.empty());
    EXPECT_NE(dump.maps.find("[stack]"), std::string::npos);
}

// Without a place for the dump (the data and temporary folders are below a file, the current
// folder is gone), the crash names the log only and says that no dump could be written.
TEST_F(CrashFilterDeathTest, ACrashThatCouldWriteNoDumpSaysSo) {
    const std::string blocker = sandbox().root() + "/not-a-folder";
    { std::ofstream(blocker) << "a file"; }
    const std::string gone = sandbox().root() + "/gone";
    EXPECT_EXIT(
        {
            ::setenv("XDG_DATA_HOME", (blocker + "/data").c_str(), 1);
            ::setenv("TMPDIR", (blocker + "/tmp").c_str(), 1);
            tovek::prepare_crash_texts();
            platform::make_directories(gone);
            if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) std::abort();
            crash_null_write();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "foundation_test: the program crashed; the log is [^ ]*; no dump could be written\n");
}

// A message box's process is a helper of the program: a crash there ends that process alone,
// by its signal. The program's log stays as it was (nothing appended, nothing moved aside), no
// dump is written, and the box, not shown, goes to standard error. The box's process here
// stands in for the window system's: forked to show the box, and taken as not shown when it
// does not end well, as the system's box takes it.
class BoxProcessCrash : public CrashFilterDeathTest {
protected:
    void SetUp() override {
        CrashFilterDeathTest::SetUp();
        platform::stop_video();
        ASSERT_TRUE(platform::start_video(platform::Backend::Headless));
    }
    void TearDown() override {
        platform::set_message_box_window_hook({});
        platform::stop_video();
        CrashFilterDeathTest::TearDown();
    }

    // The box's process runs `crash`; its status is kept in box_statuses_.
    void use_crashing_box(void (*crash)()) {
        platform::set_message_box_window_hook(
            [this, crash](const platform::MessageBoxRequest&) -> std::optional<platform::MessageBoxResult> {
                const pid_t box = ::fork();
                if (box == 0) {
                    crash();
                    ::_exit(0);
                }
                int status = 0;
                while (box > 0 && ::waitpid(box, &status, 0) == -1 && errno == EINTR) {
                }
                box_statuses_.push_back(status);
                if (box < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
                return platform::MessageBoxResult::Ok;
            });
    }

    std::vector<int> box_statuses_;
};

TEST_F(BoxProcessCrash, LeavesTheProgramsLogAndDumpAloneAndTheBoxGoesToStandardError) {
    const struct {
        const char* name;
        void (*crash)();
        int signal_number;
    } cases[] = {
        {"null write", &crash_null_write, SIGSEGV},
        {"abort", &crash_abort, SIGABRT},
        {"uncaught", &crash_uncaught, SIGABRT},
    };
    const std::string log_path = tovek::global_log_stream()->buffer().file_path();
    const std::string previous_log_path = log_path.substr(0, log_path.rfind(".log")) + ".prev.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::remove_file(dump_path("foundation_test.dmp"));
        const std::string log_before = foundation_test::global_log_text();
        const bool previous_log_there = platform::file_info(previous_log_path).has_value();
        const std::string previous_log_before = foundation_test::read_file(previous_log_path);
        box_statuses_.clear();
        use_crashing_box(c.crash);

        testing::internal::CaptureStderr();
        const platform::MessageBoxResult answer =
            platform::show_message_box("FATAL ERROR", "Font Descriptor Error in data/fonts/sans12.txt",
                                       platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(answer, platform::MessageBoxResult::Ok);
        EXPECT_NE(err.find("[message box, error] FATAL ERROR\nFont Descriptor Error in data/fonts/sans12.txt\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("crashed"), std::string::npos) << err;
        ASSERT_EQ(box_statuses_.size(), 1u);
        EXPECT_TRUE(WIFSIGNALED(box_statuses_[0]) && WTERMSIG(box_statuses_[0]) == c.signal_number)
            << "status " << box_statuses_[0];
        EXPECT_EQ(foundation_test::global_log_text(), log_before);
        EXPECT_EQ(platform::file_info(previous_log_path).has_value(), previous_log_there);
        EXPECT_EQ(foundation_test::read_file(previous_log_path), previous_log_before);
        EXPECT_FALSE(platform::file_info(dump_path("foundation_test.dmp")).has_value());
    }
}

}  // namespace
