// The program installed as Linux programs are: `cmake --install` of this build into a prefix of
// the test's own puts the program in bin/, its game folder in share/harvora/, the desktop entry,
// the AppStream metadata and the icons where a desktop looks. Started from there, in another
// working folder, the program finds its game folder from its own location, shows the main
// menu and writes only below the user's folders.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "program_launch.h"
#include "x_windows.h"
#include "tests/support/package_versions.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kBuildGameFolder = fs::path(HARVORA_PROGRAM).parent_path().string();
const char* const kAppId = "com.tovek.Harvora";

// Name -> size and modification time of every file below the folder: what a run may not change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> file_states(const std::string& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> states;
    for (const std::string& name : program_test::files_under(folder)) {
        const fs::path path = fs::path(folder) / name;
        states[name] = {fs::file_size(path), fs::last_write_time(path)};
    }
    return states;
}

bool executable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0;
}

// Width and height from a PNG file's header; 0 x 0 when it is none.
std::pair<int, int> png_size(const std::string& path) {
    const std::string bytes = program_test::whole_file(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto number = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {number(16), number(20)};
}

class ProgramInstall : public ::testing::Test {
protected:
    // One installation for the suite; its output is kept beside the prefix for a failure's message.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test_support::TempFolder>("install");
        const std::string command = std::string("'") + HARVORA_CMAKE_COMMAND + "' --install '" + HARVORA_BUILD_DIR +
                                    "' --prefix '" + prefix() + "' >'" + folder_->file("install.txt") + "' 2>&1";
        install_status_ = std::system(command.c_str());
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        ASSERT_EQ(install_status_, 0) << program_test::whole_file(folder_->file("install.txt"));
    }

    static std::string prefix() { return folder_->path() + "/usr"; }
    static std::string installed_game_folder() { return prefix() + "/share/harvora"; }

    // A start of the installed program in an empty working folder of its own.
    program_test::Launch installed_launch(const test_support::TempFolder& home) const {
        program_test::Launch launch;
        launch.program = prefix() + "/bin/harvora";
        launch.folder = home.make_folder("elsewhere");
        launch.home = home.path();
        launch.output = home.file("output.txt");
        return launch;
    }

    static std::unique_ptr<test_support::TempFolder> folder_;
    static int install_status_;
};

std::unique_ptr<test_support::TempFolder> ProgramInstall::folder_;
int ProgramInstall::install_status_ = -1;

TEST_F(ProgramInstall, TheProgramItsGameFolderTheDesktopEntryAndTheIconsLieWhereLinuxLooksForThem) {
    EXPECT_TRUE(executable(prefix() + "/bin/harvora"));
    EXPECT_TRUE(executable(installed_game_folder() + "/harvora-crash-window"));

    // The game folder holds what the build's does, byte for byte, but the program itself and
    // what CMake keeps there (the build's game folder is also the game's build folder).
    std::vector<std::string> built;
    for (const std::string& name : program_test::files_under(kBuildGameFolder)) {
        const std::string top = name.substr(0, name.find('/'));
        const std::string extension = fs::path(name).extension().string();
        if (name == "harvora" || top == "CMakeFiles" || top == "demo" || extension == ".cmake" || extension == ".a")
            continue;
        built.push_back(name);
    }
    std::vector<std::string> installed = program_test::files_under(installed_game_folder());
    std::sort(built.begin(), built.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, built);
    for (const char* name : {"play.url", "main.pak", "xml.pak", "config/config.cfg.xml"})
        EXPECT_NE(std::find(installed.begin(), installed.end(), name), installed.end()) << name;
    for (const std::string& name : installed) {
        if (name == "harvora-crash-window") continue;
        EXPECT_TRUE(program_test::whole_file(kBuildGameFolder + "/" + name) ==
                    program_test::whole_file(installed_game_folder() + "/" + name))
            << name;
    }

    const std::string entry = program_test::whole_file(prefix() + "/share/applications/" + kAppId + ".desktop");
    EXPECT_NE(entry.find("\nExec=harvora\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find(std::string("\nIcon=") + kAppId + "\n"), std::string::npos) << entry;
    EXPECT_TRUE(fs::exists(prefix() + "/share/metainfo/" + kAppId + ".metainfo.xml"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(png_size(prefix() + "/share/icons/hicolor/" + folder + "/apps/" + kAppId + ".png"),
                  std::make_pair(size, size))
            << folder;
    }
    EXPECT_TRUE(fs::exists(prefix() + "/share/icons/hicolor/scalable/apps/" + std::string(kAppId) + ".svg"));

    // Nothing else anywhere in the prefix.
    for (const std::string& name : program_test::files_under(prefix())) {
        const bool known = name == "bin/harvora" || name.rfind("share/harvora/", 0) == 0 ||
                           name.rfind("share/applications/", 0) == 0 || name.rfind("share/metainfo/", 0) == 0 ||
                           name.rfind("share/icons/hicolor/", 0) == 0;
        EXPECT_TRUE(known) << name;
    }
}

TEST_F(ProgramInstall, StartedHeadlessFromAnotherFolderItRunsAndWritesOnlyBelowTheUsersFolders) {
    test_support::TempFolder home("installed-run");
    const program_test::Launch launch = installed_launch(home);
    const auto before = file_states(prefix());
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);
    program.signal(SIGTERM);
    const auto status = program.end_within(program_test::program_end_limit);
    ASSERT_TRUE(program_test::exited_with(status, 0))
        << program_test::exit_text(status) << "\n"
        << program_test::whole_file(launch.output);

    EXPECT_EQ(file_states(prefix()), before) << "the installation is never written";
    EXPECT_TRUE(program_test::files_under(launch.folder).empty()) << "nor the working folder";
    EXPECT_TRUE(fs::exists(home.file("config/Tovek/Harvora/settings.ini")));
    for (const std::string& name : program_test::files_under(home.path())) {
        const bool below_the_users_folders = name.rfind("config/", 0) == 0 || name.rfind("data/", 0) == 0 ||
                                             name.rfind("run/", 0) == 0 || name == "output.txt" ||
                                             name == "first-frame.txt";
        EXPECT_TRUE(below_the_users_folders) << name;
    }
    EXPECT_EQ(program_test::whole_file(launch.output).find("corrupt"), std::string::npos)
        << program_test::whole_file(launch.output);
}

// The window's 800 x 600 picture as 0x00RRGGBB pixels; empty when it cannot be read.
displaytest::Picture window_picture(Display* display, Window window) {
    displaytest::Picture picture;
    XImage* image = XGetImage(display, window, 0, 0, 800, 600, AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    picture.width = 800;
    picture.height = 600;
    picture.argb.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture.argb[static_cast<std::size_t>(y * 800 + x)] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return picture;
}

struct Area {
    const char* what;
    int x, y, width, height;
};

// The pixels of the area that differ from the golden picture's.
int differing_pixels(const displaytest::Picture& frame, const displaytest::Picture& golden, const Area& area) {
    int differing = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * 800 + x);
            if ((frame.argb[at] & 0xFFFFFFu) != (golden.argb[at] & 0xFFFFFFu)) ++differing;
        }
    return differing;
}

// The first start of the installed program shows the main menu with the name box of a new
// player over it. The parts of the box that stay as they are while no name is typed (its title
// and its Cancel button) are those of the front-end walk's golden picture; the rest of the
// frame moves (the sky) or shows the name the walk typed.
TEST_F(ProgramInstall, StartedInAWindowItShowsTheMainMenu) {
    const char* display_name = std::getenv("HARVORA_SMOKE_DISPLAY");
    if (!display_name || !*display_name) GTEST_SKIP() << "HARVORA_SMOKE_DISPLAY is not set";
    const std::string fixtures = std::string(HARVORA_TEST_FIXTURES) + "/game/screens/";
    test_support::TempFolder home("installed-window");
    const std::string missing =
        test_support::missing_version_lines(fixtures + "versions.txt", test_support::content_version_lines(home));
    if (!missing.empty()) GTEST_SKIP() << "the golden pictures were made with other versions than\n" << missing;
    displaytest::Picture golden;
    ASSERT_TRUE(displaytest::ReadPng(fixtures + "walk_new_user.png", golden));

    program_test::Launch launch = installed_launch(home);
    launch.headless = false;
    launch.display = display_name;
    // The menu at once, without the logos and the loading bar: the application configuration's
    // writable copy, read instead of the shipped one.
    home.write("data/Tovek/Harvora/sample/config/config.cfg.xml",
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n  <app dt=\"0.01\" mouse_hover_time=\"-1\" "
               "use_visual_property_holders=\"false\"/>\n  <debug cheats_enabled=\"false\" debug_quests=\"false\" "
               "product_placement=\"false\" show_load_progress=\"false\"/>\n</root>\n");
    program_test::Running program = program_test::start_program(launch);
    ASSERT_TRUE(program_test::wait_for_first_frame(launch, program)) << program_test::whole_file(launch.output);

    Display* display = XOpenDisplay(display_name);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(program_test::ignore_x_error);
    const Area areas[] = {
        {"the name box's title", 300, 168, 165, 44},
        {"the name box's Cancel button", 445, 415, 90, 30},
    };
    // Other tests' windows may come and go over the window on the shared display, and the box
    // slides in: the frame is read until it shows the menu, or the limit passes.
    std::string last;
    displaytest::Picture last_frame;
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200ms);
        const Window window = program_test::program_window(display, program.pid());
        if (window == 0) continue;
        XRaiseWindow(display, window);
        XSync(display, False);
        const displaytest::Picture frame = window_picture(display, window);
        if (frame.argb.empty()) continue;
        last.clear();
        for (const Area& area : areas)
            if (const int differing = differing_pixels(frame, golden, area); differing != 0)
                last += std::string(area.what) + ": " + std::to_string(differing) + " pixels differ\n";
        shown = last.empty();
        last_frame = frame;
    }
    XCloseDisplay(display);
    if (!shown && !last_frame.argb.empty()) {
        const std::string kept = (fs::temp_directory_path() / "harvora-installed-main-menu.png").string();
        displaytest::WritePng(kept, last_frame);
        last += "the last frame read: " + kept + "\n";
    }
    EXPECT_TRUE(shown) << last << program_test::whole_file(launch.output);
    program.signal(SIGTERM);
    const auto status = program.end_within(program_test::program_end_limit);
    EXPECT_TRUE(program_test::exited_with(status, 0)) << program_test::exit_text(status);
}

}  // namespace
