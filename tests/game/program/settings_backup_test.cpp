// The files a player keeps across runs: after a second run, the backup beside the settings
// file is the file the first run left; a pipe in the place of the settings file holds up no
// start; a start removes the temporary files that saves of ended runs left behind; and a run
// leaves a log as the README's table of files says.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_launch.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// One headless run from start to a close signal, in the home of `temp`.
void run_once(const test_support::TempFolder& temp) {
    program_test::Launch launch;
    launch.folder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();
    launch.home = temp.path();
    launch.output = temp.file("output.txt");
    std::filesystem::remove(program_test::first_frame_file(launch));
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
    program.signal(SIGTERM);
    const auto status = program.end_within(program_test::program_end_limit);
    ASSERT_TRUE(program_test::exited_with(status, 0)) << program_test::exit_text(status);
}

TEST(SettingsBackup, TheSecondRunsBackupIsTheFirstRunsFile) {
    test_support::TempFolder temp("settings-backup");
    const std::string settings = temp.path() + "/config/Tovek/Harvora/settings.ini";
    ASSERT_NO_FATAL_FAILURE(run_once(temp));
    const std::string first = program_test::whole_file(settings);
    ASSERT_NE(first.find("\"InProgress\"=dword:00000000"), std::string::npos) << first;
    ASSERT_NO_FATAL_FAILURE(run_once(temp));
    EXPECT_EQ(program_test::whole_file(settings + ".bak"), first);
}

// A pipe in the place of the settings file never holds up the start, which would wait in its
// opening for a writer that never comes: it is told on standard error and kept aside, and the
// game reaches its first frame and writes a settings file of its own.
TEST(SettingsBackup, APipeAsTheSettingsFileIsToldAndTheGameStarts) {
    test_support::TempFolder temp("settings-pipe");
    const std::string settings = temp.path() + "/config/Tovek/Harvora/settings.ini";
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(run_once(temp));
    const std::string output = program_test::whole_file(temp.file("output.txt"));
    EXPECT_NE(output.find("The settings file \"" + settings + "\" is damaged (it is a pipe, not a file)"),
              std::string::npos)
        << output;
    struct stat kept {};
    ASSERT_EQ(::lstat((settings + ".broken").c_str(), &kept), 0);
    EXPECT_TRUE(S_ISFIFO(kept.st_mode)) << "the pipe is kept aside as it was";
    EXPECT_NE(program_test::whole_file(settings).find("\"InProgress\"=dword:00000000"), std::string::npos);
}

// Saves cut short by a kill leave "<file>.tmp-<process>-<n>" beside the file they were to
// replace; the next start removes those of processes that have ended, in the settings' folder
// and in every folder of the per-user data (the profiles and each player's folder).
TEST(SettingsBackup, AStartRemovesTheTemporaryFilesOfEndedRuns) {
    test_support::TempFolder temp("stale-temporaries");
    ASSERT_NO_FATAL_FAILURE(run_once(temp));
    // The publisher's folder of the per-user data holds the options' folder and the profiles.
    std::string profiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path() + "/data"))
        if (entry.is_directory() && entry.path().filename() == "config")
            profiles = entry.path().parent_path().string() + "/profiles";
    ASSERT_FALSE(profiles.empty()) << "the first run made the folder of the options";
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string ended = std::to_string(child);
    const std::vector<std::string> stale = {
        temp.path() + "/config/Tovek/Harvora/settings.ini.tmp-" + ended + "-0",
        profiles + "/users.id.tmp-" + ended + "-1",
        profiles + "/0/adventure.game.tmp-" + ended + "-2",
        profiles + "/0/adventure.game.check.tmp-" + ended + "-3",
    };
    const std::string running = profiles + "/users.id.tmp-" + std::to_string(::getpid()) + "-4";
    for (const std::string& file : stale) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << "cut short";
    }
    std::ofstream(running) << "a save under way";
    ASSERT_NO_FATAL_FAILURE(run_once(temp));
    for (const std::string& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(running)) << "a running process's file stays";
}

// The row of the README's table of files that names the log.
std::string readme_log_row() {
    std::ifstream in(std::string(HARVORA_SOURCE_ROOT) + "/README.md");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("|", 0) == 0 && line.find("harvora.log") != std::string::npos) return line;
    return "";
}

TEST(ProgramLog, APlainRunLeavesTheLogTheReadmeSays) {
    test_support::TempFolder temp("plain-run-log");
    ASSERT_NO_FATAL_FAILURE(run_once(temp));
    const std::string log = temp.path() + "/data/harvora/harvora.log";
    const std::string row = readme_log_row();
    ASSERT_FALSE(row.empty()) << "the README names no log";
#ifdef NDEBUG
    // An optimised game closes every log kind at its start: without a crash it writes no log.
    EXPECT_FALSE(std::filesystem::exists(log)) << program_test::whole_file(log);
    EXPECT_NE(row.find("a Release game writes no other log"), std::string::npos) << row;
#else
    // A debug build keeps its errors and warnings, and nothing else.
    std::istringstream lines(std::filesystem::exists(log) ? program_test::whole_file(log) : std::string());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[", 0) != 0) continue;  // a message's further lines
        EXPECT_TRUE(line.find("] error:") != std::string::npos || line.find("] warning:") != std::string::npos)
            << line;
    }
    EXPECT_NE(row.find("a debug build also logs its errors and warnings"), std::string::npos) << row;
#endif
}

}  // namespace
