// "harvora --help" and "harvora --version" answer on standard output and end with 0, as
// command-line programs on Linux do, before any window or file; any other unknown option
// still ends in the error box with 1.
#include <gtest/gtest.h>

#include <string>

#include "program_launch.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ProgramHelp, HelpAndVersionPrintAndEndWithZeroOtherOptionsKeepTheErrorBox) {
    const std::string game_folder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string output_begins;
        bool output_is_whole;
    } cases[] = {
        {{"--version"}, 0, std::string("harvora ") + HARVORA_EXPECTED_VERSION + "\n", true},
        {{"--help"}, 0, "Usage: harvora [OPTION]...\n", false},
        {{"-play", "--help"}, 0, "Usage: harvora [OPTION]...\n", false},
        {{"--helps"}, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        test_support::TempFolder temp("help");
        program_test::Launch launch;
        launch.folder = game_folder;
        launch.home = temp.path();
        launch.output = temp.file("output.txt");
        launch.arguments = c.arguments;
        program_test::Running program = program_test::start_program(launch);
        const auto status = program.end_within(program_test::program_end_limit);
        ASSERT_TRUE(program_test::exited_with(status, c.exit_code)) << program_test::exit_text(status);
        const std::string output = program_test::whole_file(launch.output);
        if (c.exit_code == 0) {
            EXPECT_EQ(output.substr(0, c.output_begins.size()), c.output_begins) << output;
            if (c.output_is_whole) {
                EXPECT_EQ(output, c.output_begins);
            }
            // Nothing of the game ran: no settings, no log, no lock.
            EXPECT_EQ(program_test::files_under(temp.path()), std::vector<std::string>{"output.txt"});
        } else {
            EXPECT_NE(output.find("Invalid command line parameter: --helps"), std::string::npos) << output;
        }
    }
}

}  // namespace
