// What the program tells a player on standard error, one line each: a crash names its log and
// dump, a damaged main.pak is named, a game file that cannot be loaded ends the game with one
// box that names it, a second start says the program is already running.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "foundation/crash_dump.h"
#include "framework/media/PakInterface.h"
#include "program_launch.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

const std::string kGameFolder = std::filesystem::path(HARVORA_PROGRAM).parent_path().string();

program_test::Launch launch_at(const test_support::TempFolder& temp, const std::string& name,
                               const std::string& folder = kGameFolder) {
    program_test::Launch launch;
    launch.folder = folder;
    launch.home = temp.path();
    launch.output = temp.file(name + ".txt");
    // The program reads its data from its own folder unless told another.
    launch.arguments = {"-changedir=" + folder};
    return launch;
}

// The output lines that contain the text.
std::vector<std::string> lines_with(const std::string& output_file, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : program_test::output_lines(output_file))
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

// The captions of the boxes the program showed (headless, each is written out as
// "[message box, <icon>] <caption>", its text, and the answer).
std::vector<std::string> box_captions(const std::string& output_file) {
    std::vector<std::string> captions;
    for (const std::string& line : program_test::output_lines(output_file)) {
        if (line.rfind("[message box", 0) != 0) continue;
        const std::size_t end = line.find("] ");
        captions.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return captions;
}

// The text of the first box the output shows, up to its answer.
std::string first_box_text(const std::string& output) {
    const std::size_t box = output.find("[message box");
    if (box == std::string::npos) return std::string();
    const std::size_t text = output.find('\n', box) + 1;
    return output.substr(text, output.find("\n[answered", text) - text);
}

// The line names the log and the dump, and both are there: the dump reads back. (A copy of
// the crashed process that is cut off at the time limit, as one stalled on a lock that
// another thread held at the crash is, adds what is missing in brackets; the crash filter's
// own tests bring that about on purpose.)
TEST(ProgramMessages, ACrashNamesTheLogAndTheDump) {
    test_support::TempFolder temp("crash-line");
    const program_test::Launch launch = launch_at(temp, "crash");
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
    program.signal(SIGSEGV);
    const auto status = program.end_within(program_test::program_end_limit);
    ASSERT_TRUE(program_test::exited_with(status, 128 + SIGSEGV)) << program_test::exit_text(status);
    const std::string folder = temp.path() + "/data/harvora/";
    const std::vector<std::string> lines = lines_with(launch.output, "crashed");
    ASSERT_EQ(lines.size(), 1u) << program_test::whole_file(launch.output);
    const std::string named =
        "harvora: the program crashed; the log is " + folder + "harvora.log and the dump " + folder + "harvora.dmp";
    EXPECT_EQ(lines[0].substr(0, named.size()), named);
    EXPECT_TRUE(lines[0].size() == named.size() || lines[0].substr(named.size(), 2) == " (") << lines[0];
    EXPECT_NE(program_test::whole_file(folder + "harvora.log").find("Fatal signal: SIGSEGV"), std::string::npos);
    tovek::CrashDump dump;
    std::string error;
    ASSERT_TRUE(tovek::decode_crash_dump(program_test::whole_file(folder + "harvora.dmp"), dump, error)) << error;
    EXPECT_EQ(dump.signal, SIGSEGV);
    EXPECT_FALSE(dump.frames.empty());
    EXPECT_FALSE(dump.registers.empty());
}

TEST(ProgramMessages, ADamagedMainArchiveIsNamed) {
    test_support::TempFolder temp("damaged-pak");
    const std::string whole = program_test::whole_file(kGameFolder + "/main.pak");
    ASSERT_GT(whole.size(), 1000u);
    // With the logos in the part of the archive that is left the program runs on (they show
    // for seconds) until it is ended; without them the loading screen that follows at once
    // cannot load its pictures and the game ends with its failure report. The archive's data
    // is cut at its very end, so that the logos stay however much data comes after them.
    const struct {
        const char* what;
        std::string bytes;
        const char* problem;
        bool runs_on;
    } cases[] = {
        {"cut in its data", whole.substr(0, whole.size() - 64), "Harvora: main.pak is damaged: the data of ", true},
        {"cut in its directory", whole.substr(0, 30), "Harvora: main.pak is damaged: its directory is cut short",
         false},
        {"no archive at all", std::string(64, 'x'), "Harvora: main.pak is damaged: it is not an archive", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = temp.make_folder(c.what);
        temp.write(std::string(c.what) + "/main.pak", c.bytes);
        // A release build closes every log kind at the start; the filter file beside the log
        // opens the errors again, so the log can be compared in every build type.
        temp.write("data/harvora/harvora.log.ini", "[!] e +* [*] e +*\n");
        const program_test::Launch launch = launch_at(temp, c.what, folder);
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
        if (c.runs_on) program.signal(SIGTERM);
        const auto status = program.end_within(program_test::program_end_limit);
        EXPECT_TRUE(program_test::exited_with(status, c.runs_on ? 0 : 1)) << program_test::exit_text(status);
        // The player's line (the failure report that follows quotes the log, which has it too).
        const std::vector<std::string> lines = lines_with(launch.output, "Harvora: main.pak");
        ASSERT_EQ(lines.size(), 1u) << program_test::whole_file(launch.output);
        EXPECT_EQ(lines[0].rfind(c.problem, 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find('\\'), std::string::npos) << "a name inside the archive is given with /: " << lines[0];
        EXPECT_NE(program_test::whole_file(temp.path() + "/data/harvora/harvora.log").find(lines[0].substr(9)),
                  std::string::npos)
            << "the log has the same text";
        std::filesystem::remove(first_frame_file(launch));
    }
}

// A main.pak emptied, cut in half or overwritten with zeros: whether the fonts of the first
// skins (without the loading screen) or the loading screen's pictures (with it) are the first
// to fail, the game ends with one box that names the archive and says to install the game
// again, and exit code 1; it does not crash.
TEST(ProgramMessages, ADamagedMainArchiveEndsTheGameWithABoxThatNamesIt) {
    test_support::TempFolder temp("damaged-pak-box");
    const std::string whole = program_test::whole_file(kGameFolder + "/main.pak");
    ASSERT_GT(whole.size(), 1000u);
    const struct {
        const char* what;
        std::string bytes;
    } archives[] = {
        {"emptied", ""},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"zeroed", std::string(whole.size(), '\0')},
    };
    for (const auto& archive : archives) {
        for (const bool load_progress : {false, true}) {
            const std::string name = std::string(archive.what) + (load_progress ? " with" : " without") + " progress";
            SCOPED_TRACE(name);
            test_support::TempFolder home("damaged-pak-box-home");
            const std::string folder = temp.make_folder(name);
            temp.write(name + "/main.pak", archive.bytes);
            // The application configuration's writable copy, read instead of the shipped one.
            home.write("data/Tovek/Harvora/sample/config/config.cfg.xml",
                       std::string("<root><app dt=\"0.01\"/><debug show_load_progress=\"") +
                           (load_progress ? "true" : "false") + "\"/></root>\n");
            program_test::Launch launch = launch_at(home, "output", folder);
            program_test::Running program = program_test::start_program(launch);
            const auto status = program.end_within(program_test::program_end_limit);
            const std::string output = program_test::whole_file(launch.output);
            EXPECT_TRUE(program_test::exited_with(status, 1)) << program_test::exit_text(status) << "\n" << output;
            EXPECT_EQ(output.find("crashed"), std::string::npos) << output;
            // One box, the archive's.
            const std::size_t box = output.find("[message box, error] Error\nmain.pak ");
            ASSERT_NE(box, std::string::npos) << output;
            const std::string text = output.substr(box, output.find("[answered", box) - box);
            EXPECT_NE(text.find("Please install the game again."), std::string::npos) << text;
            std::size_t boxes = 0;
            for (std::size_t at = output.find("[message box"); at != std::string::npos;
                 at = output.find("[message box", at + 1))
                ++boxes;
            EXPECT_EQ(boxes, 1u) << output;
            // Standard error has why, whatever the log keeps.
            const std::vector<std::string> told = lines_with(launch.output, "Harvora: The game cannot go on: ");
            ASSERT_EQ(told.size(), 1u) << output;
            EXPECT_EQ(told[0].rfind("Harvora: The game cannot go on: main.pak is damaged: ", 0), 0u) << told[0];
        }
    }
}

// A bit flipped in the data of a picture inside an archive whose directory is sound (a font's
// glyphs, the first the loading screen needs after the logos), or an archive that is not there
// at all (no logos: the loading screen fails at once): the game ends with one box, captioned
// "Error", that names the file and says to install the game again, exit code 1, and says on
// standard error what failed. No box comes before it (the font's own descriptor error is part
// of the failure) and none is captioned with a type's name.
TEST(ProgramMessages, AGameFileThatCannotBeLoadedEndsTheGameWithOneBoxThatNamesIt) {
    test_support::TempFolder temp("unloadable-file");
    const std::string whole = program_test::whole_file(kGameFolder + "/main.pak");
    std::string flipped = whole;
    {
        // One bit flipped where the archive stores the glyph picture's compressed pixels: in
        // the fifth byte of its first "IDAT" chunk's data.
        Lumo::PakInterface reader;
        ASSERT_TRUE(reader.AddArchive(kGameFolder + "/main.pak"));
        const Lumo::PakFilePtr picture = reader.FOpen("data/fonts/sans12.png", "rb");
        ASSERT_TRUE(picture && picture->entry != nullptr);
        std::string bytes(static_cast<std::size_t>(picture->entry->size), '\0');
        ASSERT_EQ(reader.FRead(bytes.data(), 1, bytes.size(), picture.get()), bytes.size());
        const std::size_t data = bytes.find("IDAT");
        ASSERT_NE(data, std::string::npos);
        flipped[static_cast<std::size_t>(picture->entry->start) + data + 8] ^= 0x10;
    }
    const struct {
        const char* what;
        const std::string* archive;  // none: no main.pak
        const char* named;           // the start of the box's text
    } cases[] = {
        {"a bit flipped in a picture", &flipped, "data/fonts/sans12.png in main.pak cannot be loaded."},
        {"no main.pak", nullptr, "data/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = temp.make_folder(c.what);
        if (c.archive != nullptr) temp.write(std::string(c.what) + "/main.pak", *c.archive);
        test_support::TempFolder home("unloadable-file-home");
        const program_test::Launch launch = launch_at(home, "output", folder);
        program_test::Running program = program_test::start_program(launch);
        const auto status = program.end_within(program_test::program_end_limit);
        const std::string output = program_test::whole_file(launch.output);
        EXPECT_TRUE(program_test::exited_with(status, 1)) << program_test::exit_text(status) << "\n" << output;
        EXPECT_EQ(box_captions(launch.output), std::vector<std::string>{"Error"}) << output;
        const std::string text = first_box_text(output);
        EXPECT_EQ(text.rfind(c.named, 0), 0u) << text;
        if (c.archive == nullptr) {
            EXPECT_NE(text.find(" cannot be loaded: main.pak is missing.\n\n"), std::string::npos) << text;
        }
        EXPECT_NE(text.find("The game cannot go on. Please install the game again."), std::string::npos) << text;
        const std::vector<std::string> told = lines_with(launch.output, "Harvora: The game cannot go on: ");
        ASSERT_EQ(told.size(), 1u) << output;
        const std::string problem = text.substr(0, text.find(".\n\n"));
        EXPECT_EQ(told[0].rfind("Harvora: The game cannot go on: " + problem + " (", 0), 0u) << told[0];
    }
}

TEST(ProgramMessages, ASecondStartSaysTheProgramRunsAndEnds) {
    test_support::TempFolder temp("second-start");
    const program_test::Launch first_launch = launch_at(temp, "first");
    program_test::Running first = program_test::start_program(first_launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(first_launch, first)) << program_test::whole_file(first_launch.output);

    const program_test::Launch second_launch = launch_at(temp, "second");
    program_test::Running second = program_test::start_program(second_launch);
    const auto status = second.end_within(program_test::program_end_limit);
    EXPECT_TRUE(program_test::exited_with(status, 0)) << program_test::exit_text(status);
    EXPECT_EQ(lines_with(second_launch.output, "already running"),
              std::vector<std::string>{"Harvora: Harvora is already running; its window is brought to the front"});
    EXPECT_FALSE(first.end_within(0ms)) << "the first one runs on";
    first.signal(SIGTERM);
    EXPECT_TRUE(program_test::exited_with(first.end_within(program_test::program_end_limit), 0));
}

// In a window (the SDL backend opens the real sound device): without a sound card the audio
// library's own probing says nothing, and the program says once that it runs without sound.
TEST(ProgramMessages, WithoutASoundCardOneLineSaysSo) {
    const char* display = std::getenv("HARVORA_SMOKE_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
    test_support::TempFolder temp("no-sound");
    program_test::Launch launch = launch_at(temp, "window");
    launch.headless = false;
    launch.display = display;
    launch.more["SDL_AUDIODRIVER"] = "alsa";
    launch.more["ALSA_CONFIG_PATH"] = temp.write("asound.conf", "pcm.!default { type hw card 9 }\n");
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
    program.signal(SIGTERM);
    EXPECT_TRUE(program_test::exited_with(program.end_within(program_test::program_end_limit), 0));
    EXPECT_EQ(lines_with(launch.output, "ALSA lib"), std::vector<std::string>{});
    EXPECT_EQ(lines_with(launch.output, "without sound"),
              std::vector<std::string>{"Harvora: no sound device could be opened; it runs without sound"});
}

}  // namespace
