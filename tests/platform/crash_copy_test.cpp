// The crash handler runs in a copy of the crashed process: the walk from the signal's
// context, the registers and stack bytes it sees, the time limit, stack overflows on the
// main thread and on a worker, and two threads crashing together.
#include "platform/crash.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <time.h>

#include <gtest/gtest.h>

namespace {

using platform::CrashInfo;

__attribute__((noinline)) void write_through_null() {
    volatile std::uintptr_t where = 8;  // not null itself, so only the processor objects
    *reinterpret_cast<volatile int*>(where) = 1;
    asm volatile("" ::: "memory");
}

// Each call holds a 1 KB volatile block and reads it after the deeper call returns, so the
// recursion cannot be turned into a loop that reuses one frame. The depth bound would need about a
// terabyte of stack, so the stack runs out long before it is reached.
__attribute__((noinline)) int overflow_the_stack(int depth) {
    volatile char block[1024];
    block[0] = static_cast<char>(depth);
    const int deeper = depth < 1'000'000'000 ? overflow_the_stack(depth + 1) : 0;
    return deeper + block[0];
}

// Prints yes-or-no results instead of raw addresses, which differ from run to run, so that one
// fixed pattern can match the line. The first frame must have the very address of the instruction
// pointer at the crash, and the stack bytes must begin at the stack pointer.
void report_walk(const CrashInfo& info) {
    const auto frames = platform::capture_crash_stack(info);
    std::uint64_t rip = 0, rsp = 0;
    for (const auto& [name, value] : platform::crash_registers(info)) {
        if (name == "RIP") rip = value;
        if (name == "RSP") rsp = value;
    }
    const auto stack = platform::crash_stack_bytes(info, 65536);
    std::fprintf(stderr, "first=[%s] rip-matches=%d stack-from-rsp=%d stack-bytes=%d overflow=%d code=%d\n",
                 frames.empty() ? "" : frames[0].function.c_str(),
                 !frames.empty() && frames[0].address == rip, stack.first == rsp && rsp != 0,
                 !stack.bytes.empty() && stack.bytes.size() <= 65536, info.stack_overflow, info.signal_code);
    std::fflush(stderr);
}

void report_overflow(const CrashInfo& info) {
    std::fprintf(stderr, "overflow=%d signal=%d\n", info.stack_overflow, info.signal_number);
    std::fflush(stderr);
}

void crash_together() {
    // A meeting point for the two threads: each counts itself in and spins until both have
    // arrived, so that their faults come as close together as possible.
    static std::atomic<int> ready{0};
    platform::enable_crash_signal_stack();
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    write_through_null();
}

void hang(const CrashInfo&) {
    // pause returns whenever a signal handler has run, so the loop is what makes this hang for
    // good.
    for (;;) ::pause();
}

void note_timeout(unsigned limit) {
    char line[] = "timed out after XXXX ms\n";
    // Fills the four X places, which start at index 16, from the last digit to the first: 300
    // becomes 0300. A limit above 9999 would lose its leading digits.
    for (int i = 3; i >= 0; --i) {
        line[16 + i] = static_cast<char>('0' + limit % 10);
        limit /= 10;
    }
    platform::crash_write(2, line);
}

void report_once(const CrashInfo& info) {
    std::fprintf(stderr, "handled signal=%d\n", info.signal_number);
    std::fflush(stderr);
}

class CrashCopyDeathTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test program anew for each death test instead of continuing
    // in a plain fork, so threads of the parent cannot disturb the child.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashCopyDeathTest, TheWalkStartsWhereTheThreadStopped) {
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_walk);
            write_through_null();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "first=\\[\\(anonymous namespace\\)::write_through_null\\(\\)\\] rip-matches=1 stack-from-rsp=1 "
        "stack-bytes=1 overflow=0 code=1\n");
}

TEST_F(CrashCopyDeathTest, AStackOverflowIsReportedOnTheMainThreadAndOnAWorker) {
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_overflow);
            overflow_the_stack(0);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "overflow=1 signal=11\n");
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_overflow);
            std::thread([] {
                // An alternate signal stack belongs to one thread, so the worker has to ask for
                // its own. Without one the signal handler would have no room to run on the stack
                // that has just been used up.
                platform::enable_crash_signal_stack();
                overflow_the_stack(0);
            }).join();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "overflow=1 signal=11\n");
}

TEST_F(CrashCopyDeathTest, AHandlerThatHangsIsCutOffAtTheTimeLimit) {
    EXPECT_EXIT(
        {
            platform::set_crash_time_limit_ms(300);
            platform::set_crash_timeout_handler(&note_timeout);
            platform::install_crash_hook(&hang);
            ::raise(SIGBUS);
        },
        ::testing::ExitedWithCode(128 + SIGBUS), "^timed out after 0300 ms\n$");
}

void wait_for_the_user(const CrashInfo&) {
    platform::crash_wait_without_limit();
    // One and a half seconds, longer than the 1000 ms limit that the test sets. If the limit still
    // applied, the timeout line would appear instead of the answer.
    const timespec longer_than_the_limit {1, 500 * 1000 * 1000};
    ::nanosleep(&longer_than_the_limit, nullptr);
    std::fputs("answered\n", stderr);
    std::fflush(stderr);
}

TEST_F(CrashCopyDeathTest, AHandlerWaitingForTheUserIsNotCutOff) {
    EXPECT_EXIT(
        {
            platform::set_crash_time_limit_ms(1000);
            platform::set_crash_timeout_handler(&note_timeout);
            platform::install_crash_hook(&wait_for_the_user);
            ::raise(SIGILL);
        },
        ::testing::ExitedWithCode(128 + SIGILL), "^answered\n$");
}

TEST_F(CrashCopyDeathTest, TwoThreadsCrashingTogetherAreHandledOnce) {
    // The anchored pattern allows exactly one report. A second one from the other thread would add
    // a line and fail the match.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_once);
            std::thread first(&crash_together);
            std::thread second(&crash_together);
            first.join();
            second.join();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^handled signal=11\n$");
}

TEST(CrashSignalStack, AThreadMayAskMoreThanOnce) {
    std::thread([] {
        platform::enable_crash_signal_stack();
        platform::enable_crash_signal_stack();
        stack_t current {};
        // With a null first argument this only queries the calling thread's signal stack and
        // changes nothing.
        ASSERT_EQ(::sigaltstack(nullptr, &current), 0);
        EXPECT_FALSE(current.ss_flags & SS_DISABLE);
        EXPECT_GE(current.ss_size, 65536u);
    }).join();
}

// A default CrashInfo carries no signal context, so there is no stack pointer to read from and
// both results are empty. The memory map does not depend on a crash; Linux labels the main
// thread's stack in it as [stack].
TEST(CrashRegisters, NoneWithoutAContext) {
    CrashInfo info;
    EXPECT_TRUE(platform::crash_registers(info).empty());
    EXPECT_TRUE(platform::crash_stack_bytes(info, 1024).bytes.empty());
    EXPECT_NE(platform::memory_maps_text().find("[stack]"), std::string::npos);
}

}  // namespace
