// Runs the log demo program the way the game starts: every level closed, a filter file
// beside the log under the application data opening some channels again, and checks the
// lines of the log file it leaves.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/foundation/foundation_test_support.h"
#include "tests/support/temp_folder.h"

// Starts the demo as a child process with its application data in a temporary folder, then judges
// it by the files it leaves there. One test writes a filter file first and runs the demo twice,
// which shows both the filtered lines and the moving aside of the earlier run's files. The other
// runs it without a filter. The tests exist only when HARVORA_LOG_DEMO, the path of the program to
// start, is defined.
extern char** environ;

namespace {

#ifdef HARVORA_LOG_DEMO

// Runs the demo with XDG_DATA_HOME set to the folder; returns its exit code.
int run_demo(const std::string& data_home, const std::string& argument) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        // An inherited entry is left out so that the variable appears only once, with the test's
        // folder. Searching backwards from position 0 matches only at the start of the entry.
        if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("XDG_DATA_HOME=" + data_home);
    std::vector<char*> envp;
    // The pointers are collected only once the list is complete: adding another string could move
    // the earlier ones and leave the pointers dangling.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = HARVORA_LOG_DEMO;
    // The argument array takes pointers to non-const characters, so the const argument is copied.
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t child = 0;
    // A failed start, a failed wait and an end by signal all give -1, which no normal exit code (0
    // to 255) can equal.
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LogDemo, WritesOnlyWhatTheFilterFileOpens) {
    test_support::TempFolder temp;
    const std::string data = temp.make_folder("data");
    // The filter has to be in place before the first run, as both runs are checked for what it
    // lets through.
    temp.write("data/harvora_log_demo/harvora_log_demo.log.ini",
               "; the demo's filter\n"
               "[!] +*\n"
               "[*] i=0            ; unnamed channels: information at level 0\n"
               "[Harvora.Main] i+1\n"
               "[tovek.io] error +3\n"
               "[exception] e=0\n");
    ASSERT_EQ(run_demo(data, "first run"), 0);
    ASSERT_EQ(run_demo(data, "second run"), 0);

    const std::vector<std::string> lines = lines_of(temp.read("data/harvora_log_demo/harvora_log_demo.log"));
    // All seven lines belong to the second run; the first run's log has moved to the ".prev" file
    // by then.
    ASSERT_EQ(lines.size(), 7u) << temp.read("data/harvora_log_demo/harvora_log_demo.log");
    EXPECT_EQ(lines[0], "[Harvora.Main] demo started");
    EXPECT_EQ(lines[1], "[] default info");
    EXPECT_EQ(lines[2], "[tovek.io] error: io error at level 2");
    EXPECT_EQ(lines[3], "[exception] error: class std::runtime_error");
    // As wide as the prefix "[exception] error: ": 11 characters for the bracketed name, 6 for
    // "error:" and 2 blanks.
    const std::string indent(19, ' ');
    EXPECT_EQ(lines[4].substr(0, indent.size() + 4), indent + "    ");
    EXPECT_NE(lines[4].find("main.cpp("), std::string::npos);
    // The expected ending is 11 characters long. The source line number before it is left
    // unchecked, so edits to the demo don't break the test.
    EXPECT_EQ(lines[4].substr(lines[4].size() - 11), ") : main : ");
    EXPECT_EQ(lines[5], indent + "    demo failure");
    EXPECT_EQ(lines[6], "[Harvora.Main] second run");

    const std::vector<std::string> previous = lines_of(temp.read("data/harvora_log_demo/harvora_log_demo.prev.log"));
    ASSERT_FALSE(previous.empty());
    EXPECT_EQ(previous.back(), "[Harvora.Main] first run");
    EXPECT_EQ(temp.read("data/harvora_log_demo/harvora_log_demo.txt"), "written by the log demo\n");
    EXPECT_TRUE(temp.exists("data/harvora_log_demo/harvora_log_demo.prev.txt"));
}

TEST(LogDemo, WithoutAFilterFileNothingIsLogged) {
    test_support::TempFolder temp;
    const std::string data = temp.make_folder("data");
    ASSERT_EQ(run_demo(data, "unseen"), 0);
    // The text file proves that the demo ran and could write here, so the missing log comes from
    // the closed levels and not from a failed start.
    EXPECT_TRUE(temp.exists("data/harvora_log_demo/harvora_log_demo.txt"));
    EXPECT_FALSE(temp.exists("data/harvora_log_demo/harvora_log_demo.log"));
}

#endif

}  // namespace
