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

namespace Lumo {

namespace {

std::atomic<CrashCatcherHost*> gCatcherHost{nullptr};

constexpr std::size_t kUserTextLimit = 8191;  // what an 8192-character buffer holds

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

std::string ReadWholeFile(const std::string& path)
{
    const auto bytes = platform::read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void UploadReport(HTTPTransfer& transfer)
{
    CrashCatcherState& catcher = GetCrashCatcher();
    BugReportForm form;
    if (CrashCatcherHost* host = GetCrashCatcherHost())
        host->FillCrashReportForm(form);
    form.userText = catcher.userText.substr(0, kUserTextLimit);
    form.title = catcher.reportTitle;
    form.text = catcher.reportText;
    form.attachFile = catcher.attachFile;
    if (catcher.attachFile)
        form.attachment = ReadWholeFile(catcher.attachmentPath);
    transfer.SendRequest(catcher.reportServer, BuildReportRequest(catcher.reportServer, BuildReportBody(form)));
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
    const std::string report = BuildCrashReport(record);
    if (host != nullptr)
        host->CopyCrashReport(report);

    std::string folder = GetAppDataFolder();
    if (folder.empty()) {
        folder = platform::data_home();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
    }
    WriteCrashFile(folder, report);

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

void ShowCrashWindow(const std::string& title, const std::string& report)
{
    CrashCatcherState& catcher = GetCrashCatcher();
    catcher.reportTitle = title;
    catcher.reportText = report;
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
