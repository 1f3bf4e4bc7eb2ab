/*
 * Answers the two informational options by building text, and leaves printing it and ending the
 * program to the caller. information_request scans the arguments and passes the version it was
 * given on to usage_text or version_text, so both show the version the caller supplied. Nothing is
 * remembered between calls, and an empty optional tells the caller that neither option was given.
 */
#include "game/app/program_usage.h"

namespace tovek::harvora {

std::optional<std::string> information_request(const std::vector<std::string>& arguments, const std::string& version) {
    // The scan follows the order of the command line and returns at the first match, so "--version
    // --help" gives the version text and the second argument is not looked at.
    for (const std::string& argument : arguments) {
        // The whole argument has to match, both dashes included: "-help" and "--help=x" are passed
        // over, as is any other option standing before a match.
        if (argument == "--help") return usage_text(version);
        if (argument == "--version") return version_text(version);
    }
    return std::nullopt;
}

std::string version_text(const std::string& version) { return "harvora " + version + "\n"; }

// The text is written by hand; nothing in it is derived from the code that takes the options or
// reads the variables, so a change of an option, a default or an exit code has to be repeated
// here.
std::string usage_text(const std::string& version) {
    // Neighbouring literals are joined at compile time into one piece before the version and one
    // after it. The line break after "play.url: the" is set by hand and suits a short version such
    // as "1.027".
    return "Usage: harvora [OPTION]...\n"
           "Harvora " +
           version +
           ", a casual farm game. It plays the game folder that holds play.url: the\n"
           "program's own folder, or ../share/harvora from it when installed.\n"
           "\n"
           "Options (one dash, a value after '='):\n"
           "  -record             record the run into the demo file (-demofile)\n"
           "  -play               play the demo file back\n"
           "  -demofile=FILE      the demo file; a relative name lies in the application data folder\n"
           "  -recnum=N           record into the next numbered demo and keep the N newest (5)\n"
           "  -playnum=K          play the K-th newest numbered demo\n"
           "  -changedir=FOLDER   work in FOLDER: main.pak and the loose data files are read there\n"
           "  -screensaver        run as a screen saver: no boxes (messages go to ScrError.txt),\n"
           "                      the first real input ends it\n"
           "  -crash              crash at once, to try the crash handling\n"
           "  --help              print this help and exit\n"
           "  --version           print the version and exit\n"
           "Any other option shows an error box and ends the program with exit code 1.\n"
           "\n"
           "Environment:\n"
           "  XDG_CONFIG_HOME              settings.ini below Tovek/Harvora (default ~/.config)\n"
           "  XDG_DATA_HOME                profiles, options, demos, screenshots and the log\n"
           "                               (default ~/.local/share)\n"
           "  XDG_RUNTIME_DIR              where the single-instance lock lies\n"
           "  TMPDIR                       the lock's folder without XDG_RUNTIME_DIR (default /tmp)\n"
           "  XDG_CACHE_HOME               the input method's parsed compose table below harvora\n"
           "                               (default ~/.cache)\n"
           "  XCOMPOSECACHE                where the input method keeps that table instead\n"
           "  HOME                         the default of the folders above\n"
           "  DISPLAY                      the X display; without it and WAYLAND_DISPLAY the\n"
           "  WAYLAND_DISPLAY              program runs headless\n"
           "  HARVORA_HEADLESS=1           run headless: no window, sound mixed into memory\n"
           "  HARVORA_DESKTOP_DEPTH=16     act as on a 16-bit desktop (15 and 32 too)\n"
           "  HARVORA_ALLOW_SOFTWARE_GL=1  use OpenGL windows on a software renderer too\n"
           "  HARVORA_GL_FRAME_OFFSCREEN=1 keep the 3-D frame off the window's back buffer\n"
           "  HARVORA_DEBUG_OUTPUT=1       send the debug output to standard error\n"
           "  HARVORA_STARTUP_TIMES=FILE   write the start-up milestones into FILE at the first frame\n"
           "  HARVORA_KEEP_FRAMES=1        keep a copy of every presented frame (for tests)\n"
           "\n"
           "Exit codes: 0 after a normal end, 1 when the installation is damaged, an option is\n"
           "unknown or a failure ended the game.\n";
}

}  // namespace tovek::harvora
