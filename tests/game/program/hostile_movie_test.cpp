// Hostile logo movies, each a few kilobytes, are refused with their reason in the log and on
// standard error, and the program goes on and ends on SIGTERM as it always does: a picture of
// 4096 x 4096 pixels at 1000 frames a second (one coded frame and 3000 empty ones), and a picture of 2048 x 2048 pixels in
// a coded frame of 262144 x 2288, which the decoder would take gigabytes and seconds a frame for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_launch.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_movie.h"

namespace {

using namespace std::chrono_literals;

const std::string kShippedFolder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();

TEST(ProgramMovies, AHostileLogoMovieIsRefusedAndTheProgramEndsOnSigterm) {
    const struct {
        const char* name;
        test_movie::MovieShape shape;
        const char* reason;
    } movies[] = {
        {"too large and too fast", {4096, 4096, 1000, 1, 1, 3000},
         "movies/logo.ogv: its picture of 4096 x 4096 pixels is larger than the player shows"},
        {"a coded frame far larger than its picture", {2048, 2048, 120, 1, 2, 0, 262144, 2288, 0, 0, true},
         "movies/logo.ogv: its coded frame of 262144 x 2288 pixels is larger than its picture of 2048 x 2048 needs"},
    };
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.name);
        test_support::TempFolder temp("hostile-movie");
        // The game's archive in a folder of the test's own, with the hostile movie where the logo
        // movie lies.
        const std::string folder = temp.make_folder("game");
        std::filesystem::copy_file(kShippedFolder + "/main.pak", folder + "/main.pak");
        std::filesystem::create_directories(folder + "/movies");
        ASSERT_TRUE(test_movie::make_movie(folder + "/movies/logo.ogv", movie.shape));
        // Warnings are logged in every build type.
        temp.write("data/harvora/harvora.log.ini", "[!] w +* [*] w +*\n");

        program_test::Launch launch;
        launch.folder = folder;
        launch.home = temp.path();
        launch.output = temp.file("output.txt");
        launch.arguments = {"-changedir=" + folder};
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);

        // The movie's turn comes after the logo pictures.
        const std::string log_file = temp.path() + "/data/harvora/harvora.log";
        const std::string told = "The logo movie cannot be played: ";
        const auto deadline = std::chrono::steady_clock::now() + program_test::program_end_limit;
        std::string log;
        while (std::chrono::steady_clock::now() < deadline && !program.end_within(0ms)) {
            log = program_test::whole_file(log_file);
            if (log.find(told) != std::string::npos) break;
            std::this_thread::sleep_for(50ms);
        }
        const std::size_t at = log.find(told);
        ASSERT_NE(at, std::string::npos) << program_test::whole_file(launch.output) << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find(movie.reason), std::string::npos) << line;

        program.signal(SIGTERM);
        const auto status = program.end_within(program_test::program_end_limit);
        EXPECT_TRUE(program_test::exited_with(status, 0)) << program_test::exit_text(status);
        // The player hears of it on standard error too, whatever the log keeps.
        std::vector<std::string> told_player;
        for (const std::string& output : program_test::output_lines(launch.output))
            if (output.rfind("Harvora: " + told, 0) == 0) told_player.push_back(output);
        ASSERT_EQ(told_player.size(), 1u) << program_test::whole_file(launch.output);
        EXPECT_EQ(told_player[0], "Harvora: " + line);
    }
}

}  // namespace
