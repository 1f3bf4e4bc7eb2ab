/*
 * Checks which targets open_url and open_file accept, what they hand on, and which error a refusal
 * leaves behind. The ShellTest cases put a hook in place of the launcher, so each accepted target
 * lands in a vector and nothing is started. The LauncherTest cases install no hook and instead
 * change PATH, so the calls find either a small script named xdg-open or no launcher. That script
 * runs in another process, so its results come back through a log file that the test polls for,
 * and /proc shows whether ended children were collected.
 */
#include "platform/shell.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/scoped_env.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this fixture and copies the target, since a string_view need not
        // outlive the call.
        platform::set_shell_open_hook([this](std::string_view target) {
            targets.emplace_back(target);
            return hook_result;
        });
    }
    // An empty hook replaces the one that points into this fixture, which is about to be
    // destroyed; LauncherTest also depends on no hook being left behind.
    void TearDown() override { platform::set_shell_open_hook({}); }

    std::vector<std::string> targets;
    bool hook_result = true;
};

TEST_F(ShellTest, WebAddressesTable) {
    struct Case {
        // A std::string, not a char pointer, so the row with an embedded NUL keeps its 20 bytes:
        // 18 for the address, then the NUL and the x. A pointer would end at the NUL and look like
        // the valid first row.
        std::string url;
        bool opened;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1&x=%20#top", true},
        {"HTTPS://Example.com", true},
        {"http://user@host:8080/", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"http://", false},
        {"https://", false},
        {"http:///path", false},
        {"http:/example.com", false},
        {"http://exa mple.com", false},
        {"http://example.com\n--help", false},
        {std::string("http://example.com\0x", 20), false},
        {"http://example.com\x7f", false},
        {"http://example.com\t", false},
        {" http://example.com", false},
        {"-http://example.com", false},
        {"--version", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        targets.clear();
        // Cleared for each row, so an EINVAL seen below was set by this call and not left by the
        // row before.
        platform::set_last_error(0);
        EXPECT_EQ(platform::open_url(c.url), c.opened);
        if (c.opened) {
            EXPECT_EQ(targets, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(targets.empty()) << "a refused address never reaches the launcher";
            EXPECT_EQ(platform::last_error(), EINVAL);
        }
    }
}

TEST_F(ShellTest, FilesMustExistAndBeRegular) {
    test_support::TempFolder temp;
    const std::string file = temp.write("docs/read me.txt", "x");
    temp.make_folder("folder");
    ASSERT_EQ(::symlink(file.c_str(), temp.file("link.txt").c_str()), 0);
    // A pipe exists but is not a regular file, so it is refused with EINVAL, while a missing path
    // gives ENOENT.
    ASSERT_EQ(::mkfifo(temp.file("pipe").c_str(), 0600), 0);

    struct Case {
        std::string path;
        // Backslashes come out as slashes, but a symbolic link is passed on under its own name,
        // not that of the file it points to.
        std::optional<std::string> target;  // nothing: refused
        // Compared for refused rows; the 0 in accepted rows is not looked at.
        int error;
    } cases[] = {
        {file, file, 0},
        {temp.path() + "\\docs\\read me.txt", file, 0},
        {temp.file("link.txt"), temp.file("link.txt"), 0},
        {temp.file("folder"), std::nullopt, EINVAL},
        {temp.file("pipe"), std::nullopt, EINVAL},
        {"/dev/null", std::nullopt, EINVAL},
        {temp.file("missing.txt"), std::nullopt, ENOENT},
        {"", std::nullopt, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        targets.clear();
        EXPECT_EQ(platform::open_file(c.path), c.target.has_value());
        if (c.target) {
            EXPECT_EQ(targets, std::vector<std::string>{*c.target});
        } else {
            EXPECT_TRUE(targets.empty());
            EXPECT_EQ(platform::last_error(), c.error);
        }
    }
}

TEST_F(ShellTest, RelativeFilesBecomeAbsoluteSoTheyAreNeverTakenForOptions) {
    test_support::TempFolder temp;
    temp.write("--help", "not an option");
    // The working directory belongs to the whole process, so the results are stored first and
    // checked after it is restored; a failed check then cannot leave later tests in a folder that
    // is gone.
    const std::string before = platform::current_directory();
    ASSERT_TRUE(platform::set_current_directory(temp.path()));
    const bool opened = platform::open_file("--help");
    // Read back while still inside, as the system may spell the folder differently from
    // temp.path(), for example when a symbolic link is part of it.
    const std::string folder = platform::current_directory();
    ASSERT_TRUE(platform::set_current_directory(before));
    EXPECT_TRUE(opened);
    EXPECT_EQ(targets, std::vector<std::string>{folder + "/--help"});
}

TEST_F(ShellTest, TheHooksAnswerIsReturned) {
    hook_result = false;
    EXPECT_FALSE(platform::open_url("https://example.com"));
    // One recorded target shows that the false came from the hook and not from the address being
    // refused.
    EXPECT_EQ(targets.size(), 1u);
}

// ----- the real launcher, with a stand-in "xdg-open" on the search path --------------------

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
        saved_path_ = path ? std::optional<std::string>(path) : std::nullopt;
        env_.keep("PATH");
        env_.keep("HARVORA_TEST_LAUNCH_LOG");
    }

    std::optional<std::string> saved_path_;
    test_support::ScopedEnv env_;
};

// Waits for something that happens in another process; the test asserts the outcome, not
// how long it took.
template <typename Condition>
bool eventually(Condition condition) {
    // 3000 rounds of 10 ms allow at least 30 seconds, and the condition is tried once more after
    // the last sleep.
    for (int i = 0; i < 3000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Child processes of this process that have ended but were not collected.
int zombie_children() {
    int zombies = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return 0;
    while (dirent* task = ::readdir(tasks)) {
        // The kernel lists children under the thread that created them, so each thread's list is
        // read. The "." and ".." entries lead to no such list, and the stream then yields nothing.
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        int pid = 0;
        while (children >> pid) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The program name stands in parentheses and may itself contain ")" or spaces, so the
            // last ")" is the one that counts. In "42 (a) b) Z" it is at index 8, and the state
            // letter at 10. If the process has gone meanwhile, the line is empty and nothing is
            // counted.
            auto close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') ++zombies;
        }
    }
    ::closedir(tasks);
    return zombies;
}

TEST_F(LauncherTest, StartsXdgOpenWithTheTargetAsOneArgument) {
    test_support::TempFolder temp;
    // The script writes the argument count and the first argument to a .part file, then renames
    // it, so once the log exists it is complete.
    const std::string script = temp.write("bin/xdg-open",
                                          "#!/bin/sh\n"
                                          "printf '%s\\n' \"$#\" \"$1\" > \"$HARVORA_TEST_LAUNCH_LOG.part\"\n"
                                          "mv \"$HARVORA_TEST_LAUNCH_LOG.part\" \"$HARVORA_TEST_LAUNCH_LOG\"\n");
    // The search along PATH needs the script to be executable.
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // The stand-in comes first; the rest of the path still gives the script its tools.
    ::setenv("PATH", (temp.file("bin") + ":" + saved_path_.value_or("/usr/bin:/bin")).c_str(), 1);
    // A name that a shell would split and expand.
    const std::string file = temp.write("a file; $(touch pwned) 'q' \"d\".txt", "x");

    ::setenv("HARVORA_TEST_LAUNCH_LOG", temp.file("launch1.log").c_str(), 1);
    ASSERT_TRUE(platform::open_file(file));
    ASSERT_TRUE(eventually([&] { return temp.exists("launch1.log"); }));
    EXPECT_EQ(temp.read("launch1.log"), "1\n" + file + "\n");
    EXPECT_FALSE(temp.exists("pwned"));

    ::setenv("HARVORA_TEST_LAUNCH_LOG", temp.file("launch2.log").c_str(), 1);
    ASSERT_TRUE(platform::open_url("https://example.com/?a=1&b=$(x)"));
    // The second launch has its own log name; with the first one this wait would end at once on
    // the old file.
    ASSERT_TRUE(eventually([&] { return temp.exists("launch2.log"); }));
    EXPECT_EQ(temp.read("launch2.log"), "1\nhttps://example.com/?a=1&b=$(x)\n");

    // Polled, because the log can appear before the script has exited and been collected.
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; })) << "finished launchers are collected";
}

TEST_F(LauncherTest, MissingLauncherIsAFailure) {
    test_support::TempFolder temp;
    // With an empty folder as the whole search path, no xdg-open can be found, and open_url itself
    // has to report that.
    temp.make_folder("empty");
    ::setenv("PATH", temp.file("empty").c_str(), 1);
    EXPECT_FALSE(platform::open_url("https://example.com"));
    EXPECT_EQ(platform::last_error(), ENOENT);
}

}  // namespace
