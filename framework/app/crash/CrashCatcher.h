#pragma once
// The framework's crash catcher. A static object installs it as the platform crash hook when
// no other handler is in place; the in-house library's crash filter, installed later, replaces
// it, so in the assembled program the catcher stays dormant. When it does handle a crash (in
// the copy of the crashed process the hook makes), it builds the plain-text report, copies it
// to the clipboard, turns its addresses into functions and source lines where the program's
// debug information knows them, writes "crash.txt" into the application-data folder, names an
// attachment and shows the crash window ("Fatal Error!"), from which the report may be sent to
// reportServer. The window is the crash window program, started with the written report so
// that it runs in a fresh process; headless and screen-saver runs, and a program without it,
// show the report in a message box instead.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/crash/CrashReport.h"
#include "framework/app/net/BugReportUpload.h"
#include "platform/crash.h"

namespace Lumo {

// What the catcher asks of the application at a crash. The application implements it and
// registers itself; the catcher needs nothing else of it.
class CrashCatcherHost {
public:
    // Silences the music and hides the crashed program's window, so that a full-screen
    // window does not cover the crash window.
    virtual void HideMainWindow() = 0;
    // The program's state, for the report.
    virtual std::string CrashProgramState() = 0;
    // Puts the report on the clipboard.
    virtual void CopyCrashReport(const std::string& report) = 0;
    // Ends demo recording and playback; the file a report takes along (the recorded demo,
    // written out, or the application's own attachment), or nothing.
    virtual std::optional<std::string> EndForCrashReport() = 0;
    // The product, its version and the application's extra fields of an upload.
    virtual void FillCrashReportForm(BugReportForm& form) = 0;
    // False where no window may be shown (a screen-saver run): the report goes to a message
    // box, as the application shows its messages.
    virtual bool CrashWindowAllowed() = 0;

protected:
    ~CrashCatcherHost() = default;
};

struct CrashCatcherState {
    std::string reportServer;  // "host[:port]"; empty (the default) offers no upload
    std::string reportTitle;
    std::string reportText;
    std::string userText;
    std::string attachmentPath;
    bool attachFile = false;
    // The "crash.txt" written for the current crash, which the crash window program reads.
    std::string reportFile;
    // The crash window program; empty: "harvora-crash-window" beside the running program.
    std::string windowProgram;
    // How long a send from the boxes (which offer no Abort) waits for the server to take the
    // report and answer; then it counts as failed, and "Connection Failed" asks what to do.
    std::uint32_t sendDeadlineMs = kReportSendDeadlineMs;
};

CrashCatcherState& GetCrashCatcher();

// Set by the application's constructor as its last step and cleared by its destructor:
// everything that asks the application is skipped while it is null.
void SetCrashCatcherHost(CrashCatcherHost* host);
CrashCatcherHost* GetCrashCatcherHost();

// The installed filter: handles the crash and returns, so the process ends. It runs in the
// copy of the crashed process that the crash hook makes: the application's HideMainWindow
// there hides the crashed process's own window (the copy shares its connection to the
// display), but sets the music volume of the copy only.
void CrashCatcherFilter(const platform::CrashInfo& info);
// Installed beside the filter and run in the crashed process itself before the copy is made
// (async-signal-safe): with an application registered, the process's sound goes silent for
// good, so that its audio thread, which runs on, plays no music under the crash window.
void SilenceCrashedProcess(const platform::CrashInfo& info);

// Builds and presents the report of a crash record.
void HandleCrash(CrashRecord record);

// Writes the report and one line end to "crash.txt" in the folder, replacing an earlier
// file, byte for byte (line ends stay the report's own CR LF). The path written, or empty.
std::string WriteCrashFile(const std::string& folder, const std::string& report);

// Shows the report and returns when the user is done: in the crash window program when a
// window may be shown and the program runs; otherwise in a box where "Send Report" (Yes) is
// offered only with a reportServer and an application.
void ShowCrashWindow(const std::string& title, const std::string& report);

// The arguments the crash window program gets for the current report (CrashWindowMain).
std::vector<std::string> CrashWindowArguments();

// Asks whether to send (Continue) or not (Abort), then sends until it succeeds, the user
// cancels after a failure (a send without an answer by sendDeadlineMs fails), or the transfer
// is aborted.
void ShowErrorDetailsWindow();

}  // namespace Lumo
