#include "framework/app/crash/CrashCatcher.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/base/AppDataFolders.h"
#include "framework/app/net/BugReportUpload.h"
#include "framework/app/net/HTTPTransfer.h"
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
            platform::install_crash_hook(&CrashCatcherFilter);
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
    CrashRecord record = MakeCrashRecord(info);
    // The walk is done; the boxes wait for the user, as long as the user takes.
    platform::crash_wait_without_limit();
    HandleCrash(std::move(record));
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
    std::vector<std::string> arguments = {catcher.reportFile, "-title=" + catcher.reportTitle};
    if (!catcher.reportServer.empty())
        arguments.push_back("-server=" + catcher.reportServer);
    if (CrashCatcherHost* host = GetCrashCatcherHost()) {
        BugReportForm form;
        host->FillCrashReportForm(form);
        arguments.push_back("-app");
        arguments.push_back("-product=" + form.product);
        arguments.push_back("-version=" + form.version);
        for (const auto& [name, value] : form.extraFields)
            arguments.push_back("-field=" + name + "=" + value);
    }
    if (catcher.attachFile)
        arguments.push_back("-attach=" + catcher.attachmentPath);
    return arguments;
}

namespace {

// The exit code of a crash window program that could not show its window.
constexpr int kWindowProgramFailed = 3;

// Runs the crash window program on the written report; false when it could not show the
// window, so that the report goes to a box instead.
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
    return exitCode.has_value() && *exitCode != kWindowProgramFailed;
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
    std::string text = "An unexpected error has occured!\r\n\r\n" + report;
    if (canSend)
        text += "\r\n\r\nYes: Send Report    No: Close Now";
    const auto answer = platform::show_message_box(
        "Fatal Error!", text, canSend ? platform::MessageBoxButtons::YesNo : platform::MessageBoxButtons::Ok,
        platform::MessageBoxIcon::Error);
    if (canSend && answer == platform::MessageBoxResult::Yes)
        ShowErrorDetailsWindow();
}

void ShowErrorDetailsWindow()
{
    const auto answer = platform::show_message_box(
        "Error Details",
        "Please help out by providing as much information as you can about this crash.\r\n\r\n"
        "OK: Continue    Cancel: Abort",
        platform::MessageBoxButtons::OkCancel, platform::MessageBoxIcon::Error);
    if (answer != platform::MessageBoxResult::Ok)
        return;
    HTTPTransfer transfer;
    for (;;) {
        UploadReport(transfer);
        int result = transfer.GetResult();
        while (result == HTTP_RESULT_IDLE || result == HTTP_RESULT_IN_PROGRESS) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            result = transfer.GetResult();
        }
        if (result == HTTP_RESULT_DONE || result == HTTP_RESULT_ABORTED)
            return;
        transfer.Reset();
        const auto retry =
            platform::show_message_box("Connection Failed", "Failed to connect to server.",
                                       platform::MessageBoxButtons::RetryCancel, platform::MessageBoxIcon::None);
        if (retry != platform::MessageBoxResult::Retry)
            return;
    }
}

}  // namespace Lumo
