// Start-up of the windows, shutdown from any thread, and the loading thread.
#include <cstdlib>

#include "framework/app/AppDisplay.h"
#include "framework/app/FormatString.h"
#include "framework/app/LumoAppBase.h"
#include "framework/app/MersenneRandom.h"
#include "framework/app/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/threads.h"
#include "platform/window.h"

namespace Lumo {

void LumoAppBase::Initialize()
{
    primaryThreadId = platform::current_thread_id();
    if (shutdown)
        return;

    OnBeforeLoadSettings();
    LoadSettings();
    if (!commandLineParsed)
        ParseCommandLine();
    if (screenSaverMode)
        onlyOneInstance = false;

    randomSeed = platform::tick_count();
    SeedRandom(randomSeed);
    std::srand(platform::tick_count());

    platform::WindowDesc hidden;
    hidden.title = "InvisWindow";
    hidden.client = platform::Size{1, 1};
    hidden.style = platform::WindowStyle::Borderless;
    hidden.double_clicks = false;
    hidden.proc = &LumoAppBase::LumoWindowProc;
    invisibleWindow = platform::create_window(hidden);
    if (invisibleWindow != 0)
        platform::set_window_user_data(invisibleWindow, this);

    OnInitWindows();
    widgetManager->SetMouseRects(Rect(0, 0, width, height), Rect(0, 0, width, height));

    // A drawing area as large as the desktop cannot be shown in a framed window.
    const platform::Rect workArea = platform::desktop_work_area();
    if (windowed && (width >= workArea.width || height >= workArea.height)) {
        windowed = false;
        forcedFullScreen = true;
    }

    CreateMainWindow();

    SetSfxVolume(sfxVolume);
    musicInterface = CreateMusicInterface(invisibleWindow);
    SetMusicVolume(musicVolume);
    if (screenSaverMode)
        SetCursor(kCursorNone);

    OnInitFinished();
    initialized = true;
}

MusicInterface* LumoAppBase::CreateMusicInterface(platform::WindowId) { return new MusicInterface(); }

void LumoAppBase::Shutdown()
{
    // Only the main thread shuts down; another thread asks, and the loop obliges.
    if (primaryThreadId != 0 && platform::current_thread_id() != primaryThreadId) {
        shutdownRequested = true;
        return;
    }
    if (shutdown)
        return;
    leaveUpdateLoop = true;
    shutdown = true;
    OnBeforeShutdown();

    if (playingDemo) {
        SetMusicVolume(savedMusicVolume);
        SetSfxVolume(savedSfxVolume);
    }
    // The cursor thread ends by itself once shutdown is set.
    while (cursorThreadRunning)
        platform::sleep_ms(10);
    if (musicInterface != nullptr)
        musicInterface->StopAllSongs();
    if (!physicallyWindowed && display != nullptr)
        display->RestoreDisplayMode();
    if (mainWindow != 0)
        platform::hide_window(mainWindow);
    if (settingsLoaded)
        SaveSettings();
}

void LumoAppBase::OnAlreadyRunning() {}

bool LumoAppBase::HandleWorkingDirectory(const std::string&) { return false; }

void LumoAppBase::ExitProgram(int code) { std::exit(code); }

// --- Worker threads ------------------------------------------------------------------------------

void LumoAppBase::LaunchCursorThread() {}

void LumoAppBase::LaunchLoadingThread()
{
    if (loadingThreadStarted)
        return;
    loadingInProgress = true;
    // Refused without privileges; the loop's explicit yielding does the work then.
    platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
    loadingThreadStarted = true;
    loadingThread_ = std::thread([this] { LoadingThreadMain(); });
}

void LumoAppBase::LoadingThreadMain()
{
    platform::set_current_thread_name("loading");
    LoadingThreadProc();
    platform::debug_output(
        FormatToString("Resource Loading Time: %d\r\n", static_cast<int>(platform::tick_count() - timeLoaded)));
    loadingThreadDone = true;
}

void LumoAppBase::JoinLoadingThread()
{
    if (loadingThread_.joinable())
        loadingThread_.join();
}

double LumoAppBase::GetLoadingProgress()
{
    if (loadingCompleted)
        return 1.0;
    const int total = loadingTotal;
    if (!loadingThreadStarted || total == 0)
        return 0.0;
    const double progress = static_cast<double>(loadingDone) / total;
    return progress < 1.0 ? progress : 1.0;
}

}  // namespace Lumo
