#pragma once
// The crash window program's command line, as the crash catcher writes it and the program
// reads it back:
//
//     harvora-crash-window <report file> -title=<title> [-server=<host[:port]>] [-app]
//         [-product=<name>] [-version=<version>] [-attach=<file>] [-field=<name>=<value>]...
//
// -app says that an application stood behind the crash (sending is possible); the product,
// the version and the fields come only with it. Every value is one argument, whatever it holds.
#include <optional>
#include <string>
#include <vector>

#include "framework/app/net/BugReportUpload.h"

namespace Lumo {

struct CrashWindowRequest {
    std::string title;   // "Exception at ..."
    std::string report;  // the report's text, CR LF line ends
    std::string server;  // "host[:port]"; empty: no upload is offered
    // An application stood behind the crash: without one "Send Report" and "Continue" are
    // shown inactive, as nothing is known to send.
    bool applicationKnown = false;
    // Product, version, the application's extra fields and whether a file goes along.
    BugReportForm form;
    std::string attachmentPath;
};

// The program's exit code tells what the user did.
enum CrashWindowExitCode : int {
    kCrashWindowClosed = 0,
    kCrashWindowSent = 1,
    kCrashWindowNotSent = 2,  // Abort, Cancel, or a send that was aborted
    kCrashWindowFailed = 3,   // no window could be shown, or the arguments were wrong
};

extern const char kCrashWindowUsage[];

// The arguments after the program's name for a report written to reportFile.
std::vector<std::string> CrashWindowCommandLine(const std::string& reportFile, const CrashWindowRequest& request);

// The request the arguments (after the program's name) describe, its report read from the
// file they name without the one line end that follows the report there. Nothing for an
// unknown or malformed argument, a second report file, or a report file that cannot be read.
std::optional<CrashWindowRequest> ParseCrashWindowCommandLine(const std::vector<std::string>& arguments);

}  // namespace Lumo
