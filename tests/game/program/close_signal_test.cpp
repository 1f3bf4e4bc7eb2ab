// The program run headless ends on SIGTERM or SIGINT as on a close; a second signal while it
// is on its way out still ends it within a second, with its settings saved.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "program_launch.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

program_test::Launch headless_launch(const test_support::TempFolder& temp) {
    program_test::Launch launch;
    launch.folder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();
    launch.home = temp.path();
    launch.output = temp.file("output.txt");
    return launch;
}

TEST(CloseSignals, ASecondSignalOnTheWayOutEndsTheProgramWithinASecondWithItsSettings) {
    std::mt19937 random(std::random_device{}());
    for (const int number : {SIGTERM, SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        test_support::TempFolder temp("close-signals");
        const program_test::Launch launch = headless_launch(temp);
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        // The first signal is taken as a close; once the program has saved its settings on the
        // way out, the second one comes.
        const std::string settings_file = temp.path() + "/config/Tovek/Harvora/settings.ini";
        program.signal(number);
        for (int i = 0; i < 5000; ++i) {
            if (program_test::whole_file(settings_file).find("\"InProgress\"=dword:00000000") != std::string::npos) break;
            if (program.end_within(0ms)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
        const auto second = std::chrono::steady_clock::now();
        program.signal(number);
        const auto status = program.end_within(1000ms);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - second);
        ASSERT_TRUE(program_test::exited_with(status, 0))
            << program_test::exit_text(status) << " after " << took.count() << " ms\n"
            << program_test::whole_file(launch.output);
        const std::string settings = program_test::whole_file(settings_file);
        EXPECT_NE(settings.find("\"InProgress\"=dword:00000000"), std::string::npos) << settings;
    }
}

}  // namespace
