// What the program tells a player on standard error, one line each: a crash names its log and
// dump, a damaged main.pak is named, a second start says the program is already running; and
// the box of the failure that ends a game whose own data is damaged or missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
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

// The files of the player's per-user folders under a home (its settings and its data), by
// their names relative to the home, with their bytes; the log's folder (every run writes its
// own log) left out.
std::map<std::string, std::string> player_files(const std::string& home) {
    std::map<std::string, std::string> files;
    for (const std::string& name : program_test::files_under(home)) {
        const bool players = name.rfind("config/", 0) == 0 || name.rfind("data/", 0) == 0;
        if (players && name.rfind("data/harvora/", 0) != 0) files[name] = program_test::whole_file(home + "/" + name);
    }
    return files;
}

// main.pak with one bit flipped where it stores the compressed pixels of a font's glyph
// picture: in the fifth byte of the picture's first "IDAT" chunk's data. The archive's
// directory stays sound.
std::string archive_with_a_flipped_bit(const std::string& whole, const std::string& picture_name) {
    Lumo::PakInterface reader;
    EXPECT_TRUE(reader.AddArchive(kGameFolder + "/main.pak"));
    const Lumo::PakFilePtr picture = reader.FOpen(picture_name, "rb");
    EXPECT_TRUE(picture && picture->entry != nullptr);
    if (!picture || picture->entry == nullptr) return whole;
    std::string bytes(static_cast<std::size_t>(picture->entry->size), '\0');
    EXPECT_EQ(reader.FRead(bytes.data(), 1, bytes.size(), picture.get()), bytes.size());
    const std::size_t data = bytes.find("IDAT");
    EXPECT_NE(data, std::string::npos);
    std::string flipped = whole;
    flipped[static_cast<std::size_t>(picture->entry->start) + data + 8] ^= 0x10;
    return flipped;
}

// A box the program showed: headless, each is written out as "[message box, <icon>]
// <caption>", its text, and "[answered: ...]".
struct ShownBox {
    std::string caption;
    std::string text;
};

std::vector<ShownBox> shown_boxes(const std::string& output) {
    std::vector<ShownBox> boxes;
    const std::string head = "[message box, error] ";
    for (std::size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
        const std::size_t caption_end = output.find('\n', at);
        const std::size_t text_end = output.find("\n[answered", caption_end);
        if (caption_end == std::string::npos || text_end == std::string::npos) break;
        boxes.push_back({output.substr(at + head.size(), caption_end - at - head.size()),
                         output.substr(caption_end + 1, text_end - caption_end - 1)});
    }
    return boxes;
}

// The game's own data fails it while a player's game is in the home (the first steps played
// from their demo: a player with a saved game, the high scores, the options and the settings):
// main.pak emptied, cut in half, overwritten with zeros, with one bit flipped in a font's glyph
// picture, or missing; with the loading screen, and without it (the resources then load at
// the start). The failure that ended the game is shown in the error report box, captioned
// with its class name; a font descriptor that cannot load its picture shows its own error box
// first. The game shuts down as after a normal end, with exit code 1: it does not crash, and
// every file of the player's is still there, the profiles and the options as they were. The
// failure is said on standard error too; the log, closed, has it only where the skin that
// could not load its resources wrote the loader's error there.
TEST(ProgramMessages, DamagedOrMissingGameDataEndsTheGameWithTheFailuresBox) {
    test_support::TempFolder temp("damaged-data");
    const std::string played = temp.make_folder("played");
    {
        program_test::Launch launch = launch_at(temp, "played");
        launch.home = played;
        launch.arguments.push_back("-play");
        launch.arguments.push_back(std::string("-demofile=") + HARVORA_TEST_FIXTURES + "/game/demos/first_steps.dmo");
        program_test::Running program = program_test::start_program(launch);
        ASSERT_TRUE(program_test::exited_with(program.end_within(program_test::program_end_limit), 0))
            << program_test::whole_file(launch.output);
    }
    const std::map<std::string, std::string> before = player_files(played);
    ASSERT_EQ(before.count("data/Tovek/Harvora/sample/profiles/0/adventure.game"), 1u) << "the player's saved game";

    const std::string whole = program_test::whole_file(kGameFolder + "/main.pak");
    ASSERT_GT(whole.size(), 1000u);
    const std::string flipped = archive_with_a_flipped_bit(whole, "data/fonts/sans12.png");
    const std::string loading_bar = "Failed to load image: data/images/loading/progress\n\n";
    const std::string first_font = "Failed to load font: data/fonts/sans12.txt\n\n";
    const struct {
        const char* what;
        std::optional<std::string> archive;  // none: no main.pak
        bool load_progress;
        std::vector<ShownBox> boxes;  // each box's caption and the start of its text
        // The failure came from a skin that could not load its group, which writes the loader's
        // error into the log file whatever the log's levels let through; else (the loading
        // screen's own loading) nothing writes it there.
        bool skin_logged;
    } cases[] = {
        {"emptied", std::string(), true, {{"class std::runtime_error", loading_bar}}, true},
        {"cut in half", whole.substr(0, whole.size() / 2), true, {{"class std::runtime_error", loading_bar}}, true},
        {"zeroed", std::string(whole.size(), '\0'), true, {{"class std::runtime_error", loading_bar}}, true},
        {"zeroed, without the loading screen", std::string(whole.size(), '\0'), false,
         {{"class std::runtime_error", first_font}}, true},
        {"a bit flipped in a font's picture", flipped, true,
         {{"FATAL ERROR", "Font Descriptor Error in data/fonts/sans12.txt\r\nFailed to Load Image on Line "},
          {"class std::runtime_error", "Can't load resourcesFailed to load font: data/fonts/sans12.txt\n\n"}},
         false},
        {"no main.pak", std::nullopt, true, {{"class std::runtime_error", loading_bar}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = temp.make_folder(c.what);
        if (c.archive) temp.write(std::string(c.what) + "/main.pak", *c.archive);
        const std::string home = temp.make_folder(std::string(c.what) + " home");
        std::filesystem::copy(played, home, std::filesystem::copy_options::recursive);
        // Every channel closed, in every build type (a debug build keeps its errors open).
        temp.write(std::string(c.what) + " home/data/harvora/harvora.log.ini", "[!] -*\n");
        if (!c.load_progress) {
            // The application configuration's writable copy (below the per-user data's product
            // folder, under the shipped file's own path), read instead of the shipped one.
            temp.write(std::string(c.what) + " home/data/Tovek/Harvora/sample" + kGameFolder + "/config/config.cfg.xml",
                       "<root><app dt=\"0.01\"/><debug show_load_progress=\"false\"/></root>\n");
        }
        program_test::Launch launch = launch_at(temp, std::string(c.what) + " output", folder);
        launch.home = home;
        program_test::Running program = program_test::start_program(launch);
        const auto status = program.end_within(program_test::program_end_limit);
        const std::string output = program_test::whole_file(launch.output);
        EXPECT_TRUE(program_test::exited_with(status, 1)) << program_test::exit_text(status) << "\n" << output;
        EXPECT_EQ(output.find("crashed"), std::string::npos) << output;
        const std::vector<ShownBox> boxes = shown_boxes(output);
        ASSERT_EQ(boxes.size(), c.boxes.size()) << output;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, c.boxes[i].caption) << output;
            EXPECT_EQ(boxes[i].text.rfind(c.boxes[i].text, 0), 0u) << boxes[i].text;
        }
        // The failure that ended the game is on a line of its own on standard error, whatever
        // was loading when it came (a box in a window shows nothing there). The closed log has
        // it, and the box's recent log entries show it, only where the skin wrote it there.
        const ShownBox& ended = boxes.back();
        const std::string failure = ended.text.substr(0, ended.text.find("\n\n"));
        EXPECT_EQ(lines_with(launch.output, "Harvora: " + failure).size(), 1u) << output;
        const std::string log = program_test::whole_file(home + "/data/harvora/harvora.log");
        EXPECT_EQ(log.find(failure) != std::string::npos, c.skin_logged) << "the log: " << log;
        const std::size_t recent = ended.text.find("Recent log entries");
        ASSERT_NE(recent, std::string::npos) << ended.text;
        EXPECT_EQ(ended.text.find(failure, recent) != std::string::npos, c.skin_logged) << ended.text;
        const std::map<std::string, std::string> after = player_files(home);
        for (const auto& [name, bytes] : before) {
            ASSERT_EQ(after.count(name), 1u) << name << " is gone";
            // The settings are saved at every end and the options at every start and end, their
            // previous versions kept as ".bak".
            if (name.rfind("config/", 0) != 0 && name.find("/config/") == std::string::npos) {
                EXPECT_EQ(after.at(name), bytes) << name;
            }
        }
    }
}

// A line of the player's log filter file that the reader cannot take ("+=" or "-=") ends its
// reading there, and the program starts all the same: the lines before it applied (every
// channel opened, so the path manager's information lines are in the log; the closing line
// after it is not read), and one line on standard error names the file and the line.
TEST(ProgramMessages, AFilterLineThatIsNotUnderstoodIsNamedAndTheGameStarts) {
    test_support::TempFolder temp("filter-line");
    const std::string filter =
        temp.write("data/harvora/harvora.log.ini", "[!] +* [*] +*\n; every channel open\n i += 2\n[*] -*\n");
    const program_test::Launch launch = launch_at(temp, "filter");
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
    program.signal(SIGTERM);
    const auto status = program.end_within(program_test::program_end_limit);
    EXPECT_TRUE(program_test::exited_with(status, 0)) << program_test::exit_text(status);
    EXPECT_EQ(lines_with(launch.output, "log filter"),
              std::vector<std::string>{"Harvora: line 3 of the log filter file \"" + filter +
                                       "\" is not understood (\"+=\" or \"-=\"): the filter is applied up to it"});
    const std::string log = program_test::whole_file(temp.path() + "/data/harvora/harvora.log");
    EXPECT_NE(log.find("[TandryWrapper.PathManager] Postfix: Tovek/Harvora/sample"), std::string::npos) << log;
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
