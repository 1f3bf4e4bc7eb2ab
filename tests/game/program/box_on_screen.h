#pragma once
// The program with the window system's message box on the screen, on an X server of the
// test's own: the server, a start that shows a box at once, and the box's window and process
// as another client and the test see them.
#include <X11/Xlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "program_launch.h"
#include "tests/support/temp_folder.h"
#include "x_windows.h"

namespace program_test {

// An X server of the test's own (Xvfb), which the test may kill. SDL draws its message boxes
// with the server's core fonts, of which a bare Xvfb has only "fixed" (of another shape than
// the box asks for), and without one shows no box at all: the server's font path holds a font
// of the test's own, one blank glyph in the shape the box asks for, written as BDF.
class OwnXServer {
public:
    explicit OwnXServer(const test_support::TempFolder& temp) {
        const std::string fonts = temp.make_folder("x-fonts");
        const std::string name = "-harvora-boxtest-medium-r-normal--13-120-75-75-c-80-iso8859-1";
        std::string bdf = "STARTFONT 2.1\nFONT " + name +
                          "\nSIZE 12 75 75\nFONTBOUNDINGBOX 8 13 0 -3\nSTARTPROPERTIES 2\nFONT_ASCENT 10\n"
                          "FONT_DESCENT 3\nENDPROPERTIES\nCHARS 1\nSTARTCHAR space\nENCODING 32\nSWIDTH 600 0\n"
                          "DWIDTH 8 0\nBBX 8 13 0 -3\nBITMAP\n";
        for (int row = 0; row < 13; ++row) bdf += "00\n";
        bdf += "ENDCHAR\nENDFONT\n";
        temp.write("x-fonts/box.bdf", bdf);
        temp.write("x-fonts/fonts.dir", "1\nbox.bdf " + name + "\n");

        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) return;
        const pid_t server = ::fork();
        if (server == 0) {
            ::close(pipe_ends[0]);
            const std::string fd = std::to_string(pipe_ends[1]);
            const std::string font_path = "built-ins," + fonts + "/";
            // No screen saver: nobody gives this display input, and the game stops before a
            // saver would start.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-s",
                     "0", "-fp", font_path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe_ends[1]);
        process_ = Running(server);
        std::string number;
        char c = 0;
        while (::read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipe_ends[0]);
        if (!number.empty()) display_ = ":" + number;
    }

    // A server still running ends as asked, leaving no lock of its display behind.
    ~OwnXServer() {
        process_.signal(SIGTERM);
        process_.end_within(std::chrono::seconds(10));
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // Empty when no server could be started.
    const std::string& display() const { return display_; }
    Running& process() { return process_; }

private:
    Running process_;
    std::string display_;
};

// The program starts without its loading screen, so that a box it shows at the start comes soon.
inline void write_fast_start(const test_support::TempFolder& home) {
    home.write("data/Tovek/Harvora/sample/config/config.cfg.xml",
               "<root><app dt=\"0.01\"/><debug show_load_progress=\"false\"/></root>\n");
}

// A home where the start tells in a box, as soon as its window is made, that the list of
// players was lost (a player's folder is there without it) and made again.
inline void write_lost_player_list(const test_support::TempFolder& home) {
    write_fast_start(home);
    home.write("data/Tovek/Harvora/sample/profiles/0/user.dat", "a player's profile");
}

// A home where the start tells, in a box over the program's window, that a player's
// file is damaged: the player chosen last has a profile whose check is emptied. The player
// list and the last player's name are written as the program writes them (without a check,
// as older versions did, so they are read as they are). The box comes once the game's data
// is loaded.
inline void write_damaged_player_file(const test_support::TempFolder& home) {
    const auto number = [](std::uint32_t value) {
        std::string bytes;
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const auto text = [&](const std::string& value) { return number(static_cast<std::uint32_t>(value.size())) + value; };
    const std::string stream = "tovek::io::Stream" + number(2);
    const std::string publisher = "data/Tovek/Harvora/sample/";
    write_fast_start(home);
    // The next folder's number, then one player and their folder.
    home.write(publisher + "profiles/users.id", stream + number(1) + number(1) + text("ANN") + text("0"));
    home.write(publisher + "profiles/last_logged_user.dat", stream + text("ANN"));
    home.write(publisher + "profiles/0/user.dat", "not a profile");
    home.write(publisher + "profiles/0/user.dat.check", "");
}

// The processes the program has started that still run (or are not yet waited for).
inline std::set<pid_t> child_processes(pid_t program) {
    std::set<pid_t> children;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/task", error)) {
        std::ifstream list(task.path() / "children");
        pid_t child = 0;
        while (list >> child) children.insert(child);
    }
    return children;
}

// A top-level window on the display that shows and is not the program's own: the message
// box's, drawn by a process of its own.
inline Window box_window(Display* display, pid_t program) {
    for (const Window window : top_level_windows(display)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            window_process(display, window) != program)
            return window;
    }
    return 0;
}

// Waits until the program's box shows (or the program ended, or a minute passed, which a
// sanitizer build's start on a busy machine stays well within).
inline bool wait_for_box(Display* display, Running& program) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (box_window(display, program.pid()) != 0) return true;
        if (program.end_within(std::chrono::milliseconds(0))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace program_test
