// The program: the crash filter, the start-up milestones, the window system and the media
// services, then the game's entry (game/app/entry.h), whose result is the exit code: 0 after a
// normal end (the window closed; headless, SIGINT or SIGTERM), 1 when the installation is
// damaged or a failure ended the game. Without a display it runs headless and says so.
// "--help" and "--version" only print their text (game/app/program_usage.h) and end with 0.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/crash_filter.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/entry.h"
#include "game/app/program_usage.h"
#include "game/shell/app.h"
#include "platform/startup_times.h"
#include "platform/video.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto text = tovek::harvora::information_request(arguments, HARVORA_VERSION)) {
        std::fputs(text->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    platform::mark_startup("main");
    // A crash from here on writes the call stack into the log and a dump beside it.
    tovek::install_crash_filter();
    if (!platform::start_video()) {
        std::fprintf(stderr, "Harvora: the window system could not be started\n");
        return 1;
    }
    if (platform::running_headless()) {
        std::printf(platform::headless_forced_by_environment() ? "Harvora: running headless (HARVORA_HEADLESS=1)\n"
                                                            : "Harvora: no display found, running headless\n");
        std::fflush(stdout);
    }

    Lumo::MediaServices media;
    Lumo::SetAppMedia(&media);
    int result = 0;
    {
        // The game's front end comes first: the logos, the loading screen, the main menu.
        tovek::harvora::GameEntry entry(tovek::harvora::EntrySettings{});
        result = entry.run();
    }
    Lumo::SetAppMedia(nullptr);
    platform::stop_video();
    return result;
}
