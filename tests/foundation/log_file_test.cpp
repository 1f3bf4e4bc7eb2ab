// The log buffer's output: prefixes, continuation lines, blocks, the debugger mirror, the
// ".prev" rotation of the log file and the global log of the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/log.h"
#include "foundation/log_file_buf.h"
#include "platform/debug.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation_test::read_file;
using tovek::LogChannel;
using tovek::LogFileBuf;
using tovek::LogStream;

[[maybe_unused]] ::testing::Environment* const log_sandbox =
    ::testing::AddGlobalTestEnvironment(new foundation_test::SandboxEnvironment);

// Collects what goes to the debugger output while it lives.
class DebugSink {
public:
    DebugSink() {
        platform::set_debug_output_sink([this](std::string_view text) { text_.append(text); });
    }
    ~DebugSink() { platform::set_debug_output_sink({}); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class LogFileTest : public ::testing::Test {
protected:
    test_support::TempFolder temp;
    std::string path = temp.file("x.log");
};

TEST_F(LogFileTest, MessageWithoutTextWritesNothing) {
    LogFileBuf buffer(false);
    LogStream stream(buffer, path, tovek::io::mode_trunc);
    LogChannel channel(stream, 1, 0);
    channel.open_as("quiet") << std::flush;
    channel.open_as("quiet");
    EXPECT_FALSE(temp.exists("x.log"));
}

struct PrefixCase {
    const char* name;
    int kind_flags;
    const char* text;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const PrefixCase& c) {
    return out << '[' << c.name << "] kind " << c.kind_flags;
}

class LogPrefixTest : public LogFileTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(LogPrefixTest, LinesCarryThePrefixOrItsIndent) {
    const PrefixCase& c = GetParam();
    {
        LogFileBuf buffer(false);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel channel(stream, c.kind_flags, 0);
        channel.open_as(c.name) << c.text << std::endl;
    }
    EXPECT_EQ(read_file(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LogPrefixTest,
    ::testing::Values(
        PrefixCase{"tovek.io", 2, "first\nsecond", "[tovek.io] warning: first\n                    second\n"},
        PrefixCase{"tovek.io", 1, "one line", "[tovek.io] error: one line\n"},
        PrefixCase{"Harvora.Main", 4, "a\nb\n\nc", "[Harvora.Main] a\n               b\n               \n               c\n"},
        PrefixCase{"", 1, "unnamed", "[] error: unnamed\n"},
        PrefixCase{"", 4, "info", "[] info\n"}));

TEST_F(LogFileTest, MessagesOfOneChannelAndKindShareABlockUntilWrittenOut) {
    {
        LogFileBuf buffer(false);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel channel(stream, 4, 0);
        channel.open_as("a") << "one\n";       // no flush: stays pending
        channel.open_as("a") << "two\n";       // same channel and kind: the same block
        channel.open_as("a", 3) << "x" << std::endl;
        channel.open_as("b") << "three\n";     // another channel: the block is written first
        LogChannel errors(stream, 1, 0);
        errors.open_as("b") << "four" << std::endl;  // another kind
    }
    EXPECT_EQ(read_file(path), "[a] one\n    two\n    x\n[b] three\n[b] error: four\n");
}

TEST_F(LogFileTest, TextLongerThanAPageGoesOutInBlocksWithOnePrefix) {
    const std::string long_line(5000, 'x');
    {
        LogFileBuf buffer(false);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel channel(stream, 4, 0);
        channel.open_as("n") << long_line << "\nend" << std::endl;
    }
    EXPECT_EQ(read_file(path), "[n] " + long_line + "\n    end\n");
}

TEST_F(LogFileTest, ErrorsAndWarningsAreMirroredToTheDebuggerInfoIsNot) {
    DebugSink sink;
    {
        LogFileBuf buffer(true);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel info(stream, 4, 0);
        LogChannel error(stream, 1, 0);
        info.open_as("c") << "quiet" << std::endl;
        error.open_as("c") << "loud" << std::endl;
    }
    EXPECT_EQ(sink.text(), "[c] error: loud\n");
    EXPECT_EQ(read_file(path), "[c] quiet\n[c] error: loud\n");
}

// A write-out that nothing takes (the file cannot be made anywhere, an info message) must not
// silence the stream: the errors that follow still reach the debugger output.
TEST_F(LogFileTest, AWriteOutWithNowhereToGoDoesNotSilenceLaterMessages) {
    DebugSink sink;
    LogFileBuf buffer(true);
    // A name longer than any folder takes: every place of the search refuses it.
    LogStream stream(buffer, temp.file(std::string(300, 'x') + ".log"), tovek::io::mode_trunc);
    LogChannel info(stream, 4, 0);
    LogChannel error(stream, 1, 0);
    info.open_as("c") << "lost" << std::endl;
    EXPECT_TRUE(buffer.file_name().empty());  // not tried again
    error.open_as("c") << "kept" << std::endl;
    error.open_as("c") << "again" << std::endl;
    EXPECT_EQ(sink.text(), "[c] error: kept\n[c] error: again\n");
}

// The log's own failing writes are not logged: on the global log they would begin a message
// on the very buffer that is writing out, which writes out (and fails) again, without end.
// Here the log file is found only under a numbered name that leads to a full device.
TEST_F(LogFileTest, AFailingWriteOfTheLogFileIsNotLogged) {
    temp.make_folder("x.log");           // the plain name cannot be opened ...
    temp.write("x.prev.log/keep", "");   // ... nor moved aside
    ASSERT_EQ(::symlink("/dev/full", temp.file("x_1.log").c_str()), 0);
    DebugSink sink;
    foundation_test::LogCapture capture;
    {
        LogFileBuf buffer(true);
        LogStream stream(buffer, path, 0);
        LogChannel error(stream, 1, 0);
        tovek::LogMessage message = error.open_as("c");
        message << "lost" << std::endl;
        EXPECT_EQ(buffer.file_path(), temp.file("x_1.log"));
        message << "again" << std::endl;
    }
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(sink.text(), "[c] error: lost\n           again\n");
}

TEST_F(LogFileTest, ABufferWithoutFileTakesNoText) {
    LogFileBuf buffer(false);
    LogStream stream(buffer);
    LogChannel channel(stream, 4, 0);
    channel.open_as("n") << "dropped" << std::endl;
    EXPECT_TRUE(buffer.file_name().empty());
    EXPECT_TRUE(buffer.file_path().empty());
}

TEST_F(LogFileTest, ASecondRunKeepsTheFirstRunsLogAsPrev) {
    for (const char* run : {"first", "second", "third"}) {
        LogFileBuf buffer(false);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel channel(stream, 4, 0);
        channel.open_as("run") << run << std::endl;
        EXPECT_EQ(buffer.file_path(), path);
    }
    EXPECT_EQ(read_file(path), "[run] third\n");
    EXPECT_EQ(read_file(temp.file("x.prev.log")), "[run] second\n");
}

// The log's locks are always taken in one order: the channels' lock, then the buffer's. A
// message that creates the log file on its first write-out holds the buffer's lock, so it must
// not wait for the channels' lock, which another thread may hold while it waits to begin a
// message on the same buffer. Here another thread holds the channels' lock until the write-out
// is done; a write-out that waits for that lock is only let go by the helper's watchdog,
// which the test then sees.
TEST_F(LogFileTest, CreatingTheLogFileDoesNotWaitForTheChannelsLock) {
    LogFileBuf buffer(false);
    LogStream stream(buffer, path, tovek::io::mode_trunc);
    LogChannel channel(stream, 4, 0);
    tovek::LogMessage message = channel.open_as("first");  // holds the buffer's lock

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool written = false;
    std::atomic<bool> released_by_watchdog{false};
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> channels(tovek::log_lock());
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return written; })) {
            released_by_watchdog = true;
        }
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    message << "text" << std::endl;  // the first write-out creates the file
    {
        std::lock_guard<std::mutex> lock(mutex);
        written = true;
    }
    changed.notify_all();
    holder.join();
    message = tovek::LogMessage();
    EXPECT_FALSE(released_by_watchdog);
    EXPECT_EQ(read_file(path), "[first] text\n");
}

// "t0", "t1"...: appended, as GCC 12 at -O3 takes `"t" + std::string&&` for an oversized copy
// (-Wstringop-overflow, a false alarm of its string code) and the build treats warnings as errors.
std::string thread_name(int thread) {
    std::string name = "t";
    name += std::to_string(thread);
    return name;
}

// Messages of several threads on one buffer never interleave: every message's lines come out
// together under its own prefix.
TEST_F(LogFileTest, MessagesOfSeveralThreadsNeverInterleave) {
    constexpr int threads = 4;
    constexpr int messages = 50;
    {
        LogFileBuf buffer(false);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel channel(stream, 4, 0);
        channel.open_as("start") << "start" << std::endl;  // the file exists before the threads run
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&channel, t] {
                const std::string name = thread_name(t);
                for (int m = 0; m < messages; ++m) {
                    tovek::LogMessage message = channel.open_as(name);
                    message << name << " m" << m << " a";
                    message << "\n" << name << " m" << m << " b";
                    message << "\n" << name << " m" << m << " c" << std::endl;
                }
            });
        }
        for (std::thread& writer : writers) writer.join();
    }
    const std::string text = read_file(path);
    std::vector<int> next(threads, 0);
    const std::string start = "[start] start\n";
    ASSERT_EQ(text.compare(0, start.size(), start), 0);
    std::size_t at = start.size();
    for (int block = 0; block < threads * messages; ++block) {
        ASSERT_LT(at, text.size());
        ASSERT_EQ(text.compare(at, 2, "[t"), 0) << "block " << block << " at " << at;
        const int t = text[at + 2] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        const std::string name = thread_name(t);
        const std::string m = std::to_string(next[t]++);
        const std::string indent(name.size() + 3, ' ');
        const std::string expected = "[" + name + "] " + name + " m" + m + " a\n" + indent + name + " m" + m +
                                     " b\n" + indent + name + " m" + m + " c\n";
        ASSERT_EQ(text.compare(at, expected.size(), expected), 0) << "block " << block << ": " << text.substr(at, 80);
        at += expected.size();
    }
    EXPECT_EQ(at, text.size());
}

// The thread that creates the log file suspends its own logging meanwhile (its file
// operations log); the messages other threads open at that time wait for the buffer and are
// all written.
TEST_F(LogFileTest, NoMessageIsLostWhileAnotherThreadCreatesTheLogFile) {
    constexpr int threads = 4;
    constexpr int messages = 50;
    {
        LogFileBuf buffer(false);
        LogStream stream(buffer, path, tovek::io::mode_trunc);
        LogChannel channel(stream, 4, 0);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&channel, t] {
                for (int m = 0; m < messages; ++m) channel.open_as("t") << t << ' ' << m << std::endl;
            });
        }
        for (std::thread& writer : writers) writer.join();
    }
    const std::string text = read_file(path);
    for (int t = 0; t < threads; ++t) {
        for (int m = 0; m < messages; ++m) {
            const std::string line = "[t] " + std::to_string(t) + ' ' + std::to_string(m) + "\n";
            EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line;
        }
    }
}

TEST(LogSuspension, SuspendsOnlyTheCallingThread) {
    tovek::LogSuspension suspended;
    EXPECT_FALSE(tovek::io_error_log.open(0));
    EXPECT_FALSE(tovek::info_log.open_as("any.name", 0));
    bool other_thread_logs = false;
    bool other_thread_allowed = false;
    std::thread other([&] {
        other_thread_allowed = tovek::global_allows(tovek::log_error, 0) &&
                               tovek::levels_allow_name("any.name", tovek::log_info, 0);
        foundation_test::LogCapture capture;
        tovek::io_error_log.open(0) << "from another thread" << std::endl;
        other_thread_logs = capture.text() == "[tovek.io] error: from another thread\n";
    });
    other.join();
    EXPECT_TRUE(other_thread_allowed);
    EXPECT_TRUE(other_thread_logs);
    {
        tovek::LogSuspension nested;
        EXPECT_FALSE(tovek::global_allows(tovek::log_error, 0));
    }
    EXPECT_FALSE(tovek::global_allows(tovek::log_error, 0));  // the outer suspension still holds
}

// A thread that holds a message may open another one, also while a second thread waits to
// begin a message on the same buffer: the waiting thread must not hold the channels' lock
// that the nested opening needs. A nested opening that cannot get on is only let go by the
// watchdog, which the test then sees.
TEST_F(LogFileTest, ANestedMessageIsNotBlockedByAThreadWaitingForTheBuffer) {
    LogFileBuf buffer(false);
    LogStream stream(buffer, path, tovek::io::mode_trunc);
    LogChannel outer(stream, 4, 0);
    tovek::LogMessage held = outer.open_as("outer");  // holds the buffer's lock
    held << "outer text\n";

    std::atomic<bool> waiter_started{false};
    std::thread waiter([&] {
        waiter_started = true;
        outer.open_as("waiter") << "waiter text" << std::endl;
    });
    while (!waiter_started) std::this_thread::yield();
    // Give the waiter every chance to get as far as the buffer's lock: stop as soon as the
    // channels' lock is seen taken by it.
    for (int tries = 0; tries < 200000; ++tries) {
        if (!tovek::log_lock().try_lock()) break;
        tovek::log_lock().unlock();
        std::this_thread::yield();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool nested_done = false;
    std::thread nested([&] {
        // What a nested opening needs besides the buffer's lock, which its thread already
        // holds: the channels' lock. (Opened on this thread itself, a failing case would hang.)
        std::lock_guard<std::recursive_mutex> channels(tovek::log_lock());
        std::lock_guard<std::mutex> lock(mutex);
        nested_done = true;
        changed.notify_all();
    });
    bool released_by_watchdog = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        released_by_watchdog = !changed.wait_for(lock, std::chrono::seconds(30), [&] { return nested_done; });
    }
    held << "more" << std::endl;
    held = tovek::LogMessage();  // lets the waiter begin
    nested.join();
    waiter.join();
    EXPECT_FALSE(released_by_watchdog);
    EXPECT_EQ(read_file(path), "[outer] outer text\n        more\n[waiter] waiter text\n");
}

TEST(GlobalLog, NamedChannelsWriteTheModulesLogUnderTheApplicationData) {
    EXPECT_EQ(tovek::log_file_name(), "foundation_test.log");
    tovek::io_error_log.default_stream() << "global marker" << std::endl;
    const std::string log_path = tovek::global_log_stream()->buffer().file_path();
    EXPECT_EQ(log_path, foundation_test::sandbox().data() + "/foundation_test/foundation_test.log");
    EXPECT_NE(foundation_test::global_log_text().find("[tovek.io] error: global marker\n"), std::string::npos);
}

TEST(GlobalLog, OpenAsPrintsTheGivenNameAndTestsItsRecord) {
    foundation_test::LogCapture capture;
    tovek::info_log.open_as("animationA3d") << "cache" << std::endl;
    tovek::warning_log.default_stream() << "unnamed" << std::endl;
    tovek::log_text(tovek::error_log, "text") << std::endl;
    EXPECT_EQ(capture.text(), "[animationA3d] cache\n[] warning: unnamed\n[] error: text\n");
}

TEST(GlobalLog, FilteredMessagesAreEmpty) {
    foundation_test::LogCapture capture;
    tovek::LogLevels& levels = tovek::find_or_create_levels("closed.channel");
    levels.lower_levels(tovek::all_log_kinds, 0);
    const LogChannel channel("closed.channel", 4, 0);
    tovek::LogMessage message = channel.open(0);
    EXPECT_FALSE(message);
    message << "nothing" << std::endl;
    EXPECT_TRUE(channel.open(-1));
    EXPECT_EQ(capture.text(), "");
    {
        tovek::LogSuspension suspended;
        EXPECT_FALSE(tovek::io_error_log.open(-100));
        EXPECT_FALSE(tovek::global_allows(tovek::log_error, 0));
    }
    EXPECT_TRUE(tovek::global_allows(tovek::log_error, 0));
    EXPECT_FALSE(tovek::levels_allow_name("closed.channel", tovek::log_info, 0));
    EXPECT_TRUE(tovek::levels_allow_name("no.such.channel", tovek::log_info, 0));
}

}  // namespace
