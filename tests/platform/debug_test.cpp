/*
 * Checks the debug output channel and the debugger query from the outside. Text written with
 * debug_output is observed either through an installed sink or by pointing descriptor 2 at a
 * temporary file and reading that back. The sink and the HARVORA_DEBUG_OUTPUT variable are
 * process-wide state, so the fixture resets both after a test. The debugger query needs a traced
 * process, so it runs in a forked child that reports through its exit code.
 */
#include "platform/debug.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace {

// Catches everything written to standard error while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& file) : file_(file) {
        ::fflush(stderr);
        // Keeps the old target open under a second descriptor, because dup2 below replaces
        // descriptor 2. The flush comes first so that text buffered earlier does not land in the
        // file.
        saved_ = ::dup(STDERR_FILENO);
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    void restore() {
        // An explicit restore() leaves -1 here, so the destructor's second call does nothing.
        if (saved_ < 0) return;
        ::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    std::string file_;
    int saved_ = -1;
};

class DebugOutputTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::set_debug_output_sink({});
        ::unsetenv("HARVORA_DEBUG_OUTPUT");
    }
};

TEST_F(DebugOutputTest, SinkReceivesTheTextAsGiven) {
    std::vector<std::string> seen;
    platform::set_debug_output_sink([&](std::string_view text) { seen.emplace_back(text); });
    platform::debug_output("first line\n");
    platform::debug_output("no line end");
    // The length is explicit because a plain C string would end at the zero byte: 4 + 1 + 4 = 9
    // characters.
    platform::debug_output(std::string_view("with\0zero", 9));
    platform::debug_output("");
    EXPECT_EQ(seen, (std::vector<std::string>{"first line\n", "no line end", std::string("with\0zero", 9), ""}));

    platform::set_debug_output_sink({});
    platform::debug_output("nobody listens");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(DebugOutputTest, StandardErrorOnlyWhenAskedFor) {
    test_support::TempFolder temp;
    const std::string file = temp.file("stderr.txt");
    {
        StderrCapture capture(file);
        platform::debug_output("hidden\n");
        ::setenv("HARVORA_DEBUG_OUTPUT", "1", 1);
        // Two calls must join into one line, which shows that nothing is added between texts.
        platform::debug_output("shown ");
        platform::debug_output("twice\n");
        ::unsetenv("HARVORA_DEBUG_OUTPUT");
        platform::debug_output("hidden again\n");
    }
    EXPECT_EQ(temp.read("stderr.txt"), "shown twice\n");
}

TEST_F(DebugOutputTest, ThreadsNeverInterleaveInsideAText) {
    std::mutex mutex;
    std::map<std::string, int> counts;
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    platform::set_debug_output_sink([&](std::string_view text) {
        // The flag is tested outside the mutex, since locking first would hide an overlap; the
        // mutex only protects the map should one happen.
        if (inside) overlapped = true;  // the channel must serialise its callers
        inside = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++counts[std::string(text)];
        }
        inside = false;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const std::string text = "thread " + std::to_string(t) + " says hello\n";
            for (int i = 0; i < 200; ++i) platform::debug_output(text);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(counts.size(), 4u);
    for (const auto& [text, count] : counts) EXPECT_EQ(count, 200) << text;
}

TEST_F(DebugOutputTest, SinkMayWriteDebugOutputItself) {
    std::vector<std::string> seen;
    platform::set_debug_output_sink([&](std::string_view text) {
        seen.emplace_back(text);
        // Answers only "outer", so the nesting stops after one level.
        if (text == "outer") platform::debug_output("inner");
    });
    platform::debug_output("outer");
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
}

TEST(DebuggerTest, TracedProcessSeesItsDebugger) {
    EXPECT_FALSE(platform::debugger_attached()) << "tests do not run under a debugger";

    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Code 2 means tracing was refused, apart from 0 and 1 for the answer. _exit skips the
        // exit handlers and stdio buffers inherited from the test runner.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        ::_exit(platform::debugger_attached() ? 0 : 1);
    }
    int status = 0;
    // A traced child stops on a signal; this passes the signal on and resumes it until it ends.
    while (::waitpid(child, &status, 0) == child && WIFSTOPPED(status))
        ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "tracing is not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the traced child did not see its tracer";
}

}  // namespace
