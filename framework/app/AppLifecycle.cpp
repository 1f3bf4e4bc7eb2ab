// Start-up of the application, shutdown from any thread, and the loading thread.
#include <cstdio>
#include <cstdlib>

#include "foundation/game_random.h"
#include "framework/app/demo/DemoMusicInterface.h"
#include "framework/base/AppDataFolders.h"
#include "framework/display/AppDisplay.h"
#include "framework/media/AppMedia.h"
#include "framework/base/FormatString.h"
#include "framework/app/LumoAppBase.h"
#include "framework/base/MersenneRandom.h"
#include "framework/media/MusicInterface.h"
#include "framework/base/PathUtils.h"
#include "framework/media/SoundManager.h"
#include "framework/base/WindowsVersion.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/message_pump.h"
#include "platform/single_instance.h"
#include "platform/startup_times.h"
#include "platform/threads.h"
#include "platform/video.h"
#include "platform/window.h"

namespace Lumo {

namespace {

// Message-box flag of the error icon.
constexpr int kErrorIcon = 0x10;
// Exit code of a start-up that cannot go on.
constexpr int kFatalExitCode = 1;

}  // namespace

void LumoAppBase::Initialize()
{
    primaryThreadId = platform::current_thread_id();
    if (shutdown)
        return;
    // The platform's own lines to the player (no sound device, say) begin with the product's
    // name, as the application's do.
    platform::set_program_name(productName);

    StartVideoSystem();
    OnBeforeLoadSettings();
    LoadSettings();
    SetUpAppDataFolder();

    if (!commandLineParsed)
        ParseCommandLine();
    if (screenSaverMode)
        onlyOneInstance = false;

    if (!HandleWorkingDirectory(changeDirTo) && !changeDirTo.empty())
        platform::set_current_directory(changeDirTo);

    // A missing main archive is no error here: its files may lie on disk. A damaged one is
    // read as far as it can be, and the player hears of it.
    if (media_ != nullptr) {
        media_->AddArchive("main.pak");
        if (const std::string problem = media_->ArchiveProblem("main.pak"); !problem.empty())
            ReportProblem(problem);
    }

    ClaimSingleInstance();
    SeedRandomAndStartDemo();
    CreateInvisibleWindow();

    CreateBuiltInCursors();
    OnInitWindows();
    widgetManager->SetMouseRects(Rect(0, 0, width, height), Rect(0, 0, width, height));

    // A drawing area as large as the desktop cannot be shown in a framed window.
    const platform::Rect workArea = platform::desktop_work_area();
    if (windowed && (width >= workArea.width || height >= workArea.height)) {
        windowed = false;
        forcedFullScreen = true;
    }

    CreateMainWindow();
    platform::mark_startup("main_window");
    if (playingDemo)
        ReadDemoScreenMode();

    StartSound();
    platform::mark_startup("sound");
    if (screenSaverMode)
        SetCursor(kCursorNone);

    OnInitFinished();
    platform::mark_startup("scene");
    initialized = true;
}

void LumoAppBase::StartVideoSystem()
{
    // The program needs its window system; sound is optional (without an audio device the
    // program runs silent).
    if (platform::video_started())
        return;
    if (!platform::start_video()) {
        ShowMessageBoxW(GetTableText("APP_REQUIRES_DIRECTX",
                                     L"This application requires a working video system to run.  The window "
                                     L"system could not be started."),
                        GetTableText("YOU_NEED_DIRECTX", L"Video system unavailable"), kErrorIcon);
        ExitProgram(kFatalExitCode);
    }
    videoStartedHere_ = true;
}

void LumoAppBase::SetUpAppDataFolder()
{
    // The folder for the framework's own files (demos among them).
    if (!IsWindowsVistaOrLater())
        return;
    const std::string dataHome = RemoveTrailingSlash(platform::data_home());
    if (!dataHome.empty()) {
        std::string folder = dataHome;
        if (!companyName.empty())
            folder += "\\" + companyName;
        folder += "\\" + productName;
        platform::make_directories(folder);
        SetAppDataFolder(folder + "\\");
    }
    if (!IsAbsolutePath(demoFileName))
        demoFileName = GetAppDataFolder() + demoFileName;
}

void LumoAppBase::ClaimSingleInstance()
{
    activationMessage = platform::register_window_message("Notify" + productName);
    mutex = std::make_unique<platform::SingleInstance>();
    const auto status = mutex->acquire(SingleInstanceName(), [this] {
        // On the lock's listening thread: the window procedure does the rest.
        const platform::WindowId window = mainWindow;
        if (window != 0)
            platform::post_message(window, activationMessage, 0, 0);
    });
    if (status == platform::SingleInstance::Status::AlreadyRunning)
        OnAlreadyRunning();
}

void LumoAppBase::SeedRandomAndStartDemo()
{
    randomSeed = platform::tick_count();
    SeedRandom(randomSeed);
    if (playingDemo) {
        std::string errorText;
        if (!LoadDemoFile(errorText)) {
            playingDemo = false;
            ShowErrorBox(errorText);
            ExitProgram(kFatalExitCode);
        }
    }
    StartDemo();
    // The game draws from its own generator; a demo replays it from the recorded seed.
    tovek::game_random().seed(randomSeed);
    std::srand(platform::tick_count());
}

void LumoAppBase::CreateInvisibleWindow()
{
    platform::WindowDesc hidden;
    hidden.title = "InvisWindow";
    hidden.client = platform::Size{1, 1};
    hidden.style = platform::WindowStyle::Borderless;
    hidden.double_clicks = false;
    hidden.proc = &LumoAppBase::LumoWindowProc;
    invisibleWindow = platform::create_window(hidden);
    if (invisibleWindow != 0)
        platform::set_window_user_data(invisibleWindow, this);
}

void LumoAppBase::StartSound()
{
    if (soundManager == nullptr && media_ != nullptr)
        soundManager = media_->CreateSoundManager(noSound ? platform::WindowId{0} : mainWindow.load(), useFmod);
    SetSfxVolume(sfxVolume);
    if (musicInterface == nullptr)
        musicInterface = CreateMusicInterface(invisibleWindow);
    // Under a demo the songs' ends are logged and replayed like the rest of the outside.
    if (demoStarted && demoMusic_ == nullptr) {
        auto demoMusic = std::make_unique<DemoMusicInterface>(std::move(musicInterface));
        demoMusic_ = demoMusic.get();
        musicInterface = std::move(demoMusic);
    }
    SetMusicVolume(musicVolume);
}

std::unique_ptr<MusicInterface> LumoAppBase::CreateMusicInterface(platform::WindowId owner)
{
    if (!noSound && media_ != nullptr) {
        if (std::unique_ptr<MusicInterface> player = media_->CreateMusicInterface(owner, useFmod))
            return player;
    }
    return std::make_unique<MusicInterface>();
}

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
    // The settings are kept before anything that waits on the window system or a thread, and
    // from then on a further close signal ends the program at once.
    if (settingsLoaded)
        SaveSettings();
    platform::end_process_on_close_signal();
    // The cursor thread ends by itself once shutdown is set.
    JoinCursorThread();
    if (musicInterface != nullptr)
        musicInterface->StopAllSongs();
    if (!physicallyWindowed && display != nullptr)
        display->RestoreDisplayMode();
    if (mainWindow != 0)
        platform::hide_window(mainWindow);
}

void LumoAppBase::OnAlreadyRunning()
{
    if (!onlyOneInstance)
        return;
    // The running instance restores and raises its window.
    platform::request_activation(SingleInstanceName());
    std::fprintf(stderr, "%s: %s is already running; its window is brought to the front\n", productName.c_str(),
                 productName.c_str());
    std::fflush(stderr);
    ExitProgram(0);
}

bool LumoAppBase::HandleWorkingDirectory(const std::string&) { return false; }

void LumoAppBase::ExitProgram(int code) { std::exit(code); }

bool LumoAppBase::IsAbsolutePath(const std::string& path)
{
    if (path.empty())
        return false;
    if (path[0] == '/' || path[0] == '\\')
        return true;
    return path.size() >= 2 && path[1] == ':';
}

// --- Worker threads ------------------------------------------------------------------------------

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
    platform::enable_crash_signal_stack();  // a stack overflow here still reaches the crash hook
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
