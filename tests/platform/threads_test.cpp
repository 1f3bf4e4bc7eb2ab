/*
 * Checks thread ids, names and priorities against what the kernel and pthreads report, and that
 * the critical section can be entered twice by its owner. Names and priorities belong to the
 * calling thread, so the tests that change them do so on a short-lived thread and pass results
 * back through captured variables. The refused raise needs a process without privileges: it runs
 * in a forked child that reports through its exit status.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/error.h"

namespace {

using platform::ThreadPriority;

// Runs a check on a thread of its own, so the test program's main thread keeps its name and
// priority.
template <typename Check>
void on_new_thread(Check check) {
    std::thread thread(check);
    // Joining before the return keeps variables captured by reference alive for the thread, and
    // lets the caller read them afterwards without a lock.
    thread.join();
}

TEST(ThreadsTest, ThreadIdsAreTheKernelsAndDiffer) {
    const std::uint32_t main_id = platform::current_thread_id();
    EXPECT_EQ(main_id, static_cast<std::uint32_t>(::gettid()));
    // Holds on Linux for the first thread of a process, so this test must run on it.
    EXPECT_EQ(main_id, static_cast<std::uint32_t>(::getpid())) << "the main thread's id is the process id";
    std::uint32_t other_id = 0;
    on_new_thread([&] { other_id = platform::current_thread_id(); });
    EXPECT_NE(other_id, 0u);
    EXPECT_NE(other_id, main_id);
}

TEST(ThreadsTest, NamesAreCutTo15Bytes) {
    // Linux keeps 16 bytes for a thread name, the last one for the terminator. The case with a
    // zero byte passes its length, 5, since a plain literal would already end at "ab".
    struct Case {
        std::string given;
        std::string kept;
    } cases[] = {
        {"worker", "worker"},
        {"exactly15bytes!", "exactly15bytes!"},
        {"resource loader thread", "resource loader"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        std::string seen;
        on_new_thread([&] {
            platform::set_current_thread_name(c.given);
            // Far larger than the 15 bytes kept, so a cut seen here comes from setting the name
            // and not from reading it.
            char name[64] = {};
            ::pthread_getname_np(::pthread_self(), name, sizeof name);
            seen = name;
        });
        EXPECT_EQ(seen, c.kept);
    }
}

TEST(ThreadsTest, PrioritiesRoundTripWhereAllowed) {
    const ThreadPriority main_priority = platform::current_thread_priority();
    on_new_thread([&] {
        EXPECT_EQ(platform::current_thread_priority(), main_priority) << "a new thread starts like its creator";
        // Lowering is always allowed; raising only with the right to, else nothing changes.
        for (ThreadPriority priority : {ThreadPriority::Lowest, ThreadPriority::BelowNormal, ThreadPriority::Normal,
                                        ThreadPriority::AboveNormal, ThreadPriority::Highest}) {
            SCOPED_TRACE(static_cast<int>(priority));
            const ThreadPriority before = platform::current_thread_priority();
            if (platform::set_current_thread_priority(priority)) {
                EXPECT_EQ(platform::current_thread_priority(), priority);
            } else {
                EXPECT_EQ(platform::last_error(), EACCES);
                EXPECT_EQ(platform::current_thread_priority(), before);
            }
        }
        // Whatever level the loop reached, going back to Lowest is no raise and must succeed.
        EXPECT_TRUE(platform::set_current_thread_priority(ThreadPriority::Lowest));
        EXPECT_EQ(platform::current_thread_priority(), ThreadPriority::Lowest);
    });
    EXPECT_EQ(platform::current_thread_priority(), main_priority) << "other threads keep theirs";
}

TEST(ThreadsTest, OtherNiceValuesFallIntoTheNearestBand) {
    // The pairs 2 and 3, and 7 and 8, stand on either side of the band limits.
    struct Case {
        int nice;
        ThreadPriority priority;
    } cases[] = {{19, ThreadPriority::Lowest}, {8, ThreadPriority::Lowest}, {7, ThreadPriority::BelowNormal},
                 {3, ThreadPriority::BelowNormal}, {2, ThreadPriority::Normal}, {0, ThreadPriority::Normal}};
    on_new_thread([&] {
        // Only ever lowered, so this works without privileges.
        for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
            SCOPED_TRACE(it->nice);
            // Given a thread id, Linux changes that thread alone. A refusal, as when the program
            // itself was started with a higher nice value, skips the case.
            if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), it->nice) != 0) continue;
            EXPECT_EQ(platform::current_thread_priority(), it->priority);
        }
    });
}

TEST(ThreadsTest, RefusedRaiseLeavesThePriorityAlone) {
    // A child process without privileges: as root, become "nobody" first.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        // A limit of 0 allows no nice value below 19, so a system that grants users some raising
        // does not spoil the check.
        rlimit no_raising {0, 0};
        ::setrlimit(RLIMIT_NICE, &no_raising);
        // Each check has an exit code of its own, which the parent prints. _exit leaves without
        // running the exit handlers copied from the test program.
        if (!platform::set_current_thread_priority(ThreadPriority::Lowest)) ::_exit(3);
        if (platform::set_current_thread_priority(ThreadPriority::Highest)) ::_exit(4);
        if (platform::last_error() != EACCES) ::_exit(5);
        // Even one step up from Lowest counts as a raise.
        if (platform::set_current_thread_priority(ThreadPriority::BelowNormal)) ::_exit(6);
        if (platform::current_thread_priority() != ThreadPriority::Lowest) ::_exit(7);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child exited by itself and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check number " << WEXITSTATUS(status);
}

TEST(ThreadsTest, CriticalSectionIsRecursive) {
    platform::CriticalSection section;
    int entered = 0;
    {
        // A lock that is not recursive would hang or fail at the second line. The block ends
        // before the other thread tries, so both entries must have been undone by then.
        platform::CriticalSectionLock outer(section);
        platform::CriticalSectionLock inner(section);
        ++entered;
    }
    bool other_got_it = false;
    on_new_thread([&] {
        // Tried from another thread because the owner could enter again even if one entry were
        // still held.
        other_got_it = section.try_lock();
        if (other_got_it) section.unlock();
    });
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(other_got_it);
}

}  // namespace
