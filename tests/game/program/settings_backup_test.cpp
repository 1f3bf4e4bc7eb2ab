// The settings a player keeps: after a second run, the backup beside the settings file is the
// file the first run left.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

}  // namespace
