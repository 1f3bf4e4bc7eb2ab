#include "framework/app/crash/CrashCatcher.h"

#include <atomic>

#include "framework/app/crash/ConnectionFailedBox.h"
#include "framework/app/crash/CrashWindowCommandLine.h"
#include "framework/base/AppDataFolders.h"
#include "framework/app/net/BugReportUpload.h"
#include "framework/app/net/HTTPTransfer.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/video.h"

namespace Lumo {

namespace {

std::atomic<CrashCatcherHost*> gCatcherHost{nullptr};

// Installed at static initialisation when nothing else handles crashes yet; the in-house
// filter installed afterwards takes over. At exit the catcher lets go only of its own hook.
struct CatcherInstallation {
    CatcherInstallation()
    {
        previous = platform::current_crash_hook();
        if (previous == nullptr)
            platform::install_crash_hook(&CrashCatcherFilter, &SilenceCrashedProcess);
    }
    ~CatcherInstallation()
    {
        if (platform::current_crash_hook() == &CrashCatcherFilter)
            platform::install_crash_hook(previous);
    }
    platform::CrashHandler previous = nullptr;
};

CatcherInstallation gInstallation;

void UploadReport(HTTPTransfer& transfer)
{
    CrashCatcherState& catcher = GetCrashCatcher();
    BugReportForm form;
    if (CrashCatcherHost* host = GetCrashCatcherHost())
        host->FillCrashReportForm(form);
    form.userText = catcher.userText;
    form.title = catcher.reportTitle;
    form.text = catcher.reportText;
    form.attachFile = catcher.attachFile;
    SendBugReport(transfer, catcher.reportServer, std::move(form), catcher.attachmentPath);
}

}  // namespace

CrashCatcherState& GetCrashCatcher()
{
    static CrashCatcherState state;
    return state;
}

void SetCrashCatcherHost(CrashCatcherHost* host) { gCatcherHost.store(host); }

CrashCatcherHost* GetCrashCatcherHost() { return gCatcherHost.load(); }

void CrashCatcherFilter(const platform::CrashInfo& info)
{
    // First, within the handler's time limit: a window system that no longer answers then
    // cannot hold the crash for ever.
    if (CrashCatcherHost* host = GetCrashCatcherHost())
        host->HideMainWindow();
    CrashRecord record = MakeCrashRecord(info);
    // The walk is done; the boxes wait for the user, as long as the user takes.
    platform::crash_wait_without_limit();
    HandleCrash(std::move(record));
}

void SilenceCrashedProcess(const platform::CrashInfo&)
{
    if (gCatcherHost.load() != nullptr)
        platform::silence_sound_for_good();
}

void HandleCrash(CrashRecord record)
{
    CrashCatcherHost* host = GetCrashCatcherHost();
    CrashCatcherState& catcher = GetCrashCatcher();
    if (host != nullptr)
        record.programState = host->CrashProgramState();
    const std::string title = CrashReportTitle(record);
    // The clipboard gets the report as it stands before its addresses are looked up.
    if (host != nullptr)
        host->CopyCrashReport(BuildCrashReport(record));
    const std::string report = BuildCrashReport(record, true);

    std::string folder = GetAppDataFolder();
    if (folder.empty()) {
        folder = platform::data_home();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
    }
    catcher.reportFile = WriteCrashFile(folder, report);

    if (host != nullptr) {
        const std::optional<std::string> attachment = host->EndForCrashReport();
        if (attachment)
            catcher.attachmentPath = *attachment;
        catcher.attachFile = attachment.has_value();
    }
    ShowCrashWindow(title, report);
}

std::string WriteCrashFile(const std::string& folder, const std::string& report)
{
    const std::string path = folder + "crash.txt";
    return platform::write_file_atomic(path, report + "\r\n") ? path : std::string();
}

std::vector<std::string> CrashWindowArguments()
{
    const CrashCatcherState& catcher = GetCrashCatcher();
    CrashWindowRequest request;
    request.title = catcher.reportTitle;
    request.server = catcher.reportServer;
    if (CrashCatcherHost* host = GetCrashCatcherHost()) {
        request.applicationKnown = true;
        host->FillCrashReportForm(request.form);
    }
    request.form.attachFile = catcher.attachFile;
    // Another program gets the paths as the system writes them.
    request.attachmentPath = platform::to_system_path(catcher.attachmentPath);
    return CrashWindowCommandLine(platform::to_system_path(catcher.reportFile), request);
}

namespace {

constexpr std::uint32_t kSendPollMs = 20;
// No, Cancel: the second button of the boxes that ask whether to send.
constexpr int kCloseButton = 1;

// Runs the crash window program on the written report; false when it could not show the
// window, so that the report goes to a box instead. Only the program's own answers tell that
// the window was shown: any other ending (the dynamic loader's 127 when a library is missing,
// the shell's 126, a signal) means the user saw nothing.
bool RunCrashWindowProgram()
{
    const CrashCatcherState& catcher = GetCrashCatcher();
    if (catcher.reportFile.empty() || platform::headless_requested_by_environment())
        return false;
    if (CrashCatcherHost* host = GetCrashCatcherHost(); host != nullptr && !host->CrashWindowAllowed())
        return false;
    std::string program = catcher.windowProgram;
    if (program.empty()) {
        const std::string self = platform::executable_path();
        const std::size_t slash = self.rfind('/');
        if (slash == std::string::npos)
            return false;
        program = self.substr(0, slash + 1) + "harvora-crash-window";
    }
    const std::optional<int> exitCode = platform::run_program(program, CrashWindowArguments());
    return exitCode == kCrashWindowClosed || exitCode == kCrashWindowSent || exitCode == kCrashWindowNotSent;
}

}  // namespace

void ShowCrashWindow(const std::string& title, const std::string& report)
{
    CrashCatcherState& catcher = GetCrashCatcher();
    catcher.reportTitle = title;
    catcher.reportText = report;
    if (RunCrashWindowProgram())
        return;
    const bool canSend = !catcher.reportServer.empty() && GetCrashCatcherHost() != nullptr;
    platform::MessageBoxRequest box;
    box.title = "Fatal Error!";
    box.text = "An unexpected error has occured!\r\n\r\n" + report;
    if (canSend)
        box.text += "\r\n\r\nYes: Send Report    No: Close Now";
    box.buttons = canSend ? platform::MessageBoxButtons::YesNo : platform::MessageBoxButtons::Ok;
    box.icon = platform::MessageBoxIcon::Error;
    // The boxes' defaults send nothing: a box no one answers (none can be shown) never sends
    // a report the user did not ask to send. (A box with OK alone has OK as its default.)
    box.default_button = kCloseButton;
    const platform::MessageBoxResult answer = platform::show_message_box(box);
    if (canSend && answer == platform::MessageBoxResult::Yes)
        ShowErrorDetailsWindow();
}

void ShowErrorDetailsWindow()
{
    platform::MessageBoxRequest box;
    box.title = "Error Details";
    box.text = "Please help out by providing as much information as you can about this crash.\r\n\r\n"
               "OK: Continue    Cancel: Abort";
    box.buttons = platform::MessageBoxButtons::OkCancel;
    box.icon = platform::MessageBoxIcon::Error;
    box.default_button = kCloseButton;
    if (platform::show_message_box(box) != platform::MessageBoxResult::Ok)
        return;
    const CrashCatcherState& catcher = GetCrashCatcher();
    HTTPTransfer transfer;
    for (;;) {
        UploadReport(transfer);
        const std::uint32_t started = platform::tick_count();
        int result = transfer.GetResult();
        while ((result == HTTP_RESULT_IDLE || result == HTTP_RESULT_IN_PROGRESS) &&
               platform::tick_count() - started < catcher.sendDeadlineMs) {
            platform::sleep_ms(kSendPollMs);
            result = transfer.GetResult();
        }
        if (result == HTTP_RESULT_DONE || result == HTTP_RESULT_ABORTED)
            return;
        // A failed send, or one still waiting at the deadline, which the reset ends.
        transfer.Reset();
        if (!AskRetryAfterFailedSend())
            return;
    }
}

}  // namespace Lumo
