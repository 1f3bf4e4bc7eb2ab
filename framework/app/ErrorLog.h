#pragma once
// The error log of screen-saver runs, where no message box may appear: "ScrError.txt" in the
// application-data folder, one line per message with the local time of day and the tick
// count. The first write of a log truncates the file, so each run starts a fresh one; later
// writes append.
#include <atomic>
#include <string>
#include <string_view>

namespace Lumo {

inline constexpr char kErrorLogFileName[] = "ScrError.txt";

class ErrorLogFile {
public:
    // Writes "<text> HH:MM:SS <tick>\n" into `folder` + "ScrError.txt". `folder` is the
    // application-data folder (ending in a separator); without one the line is dropped, as
    // the working folder is no place for it. A file that cannot be opened drops the line
    // too. Only the first attempt truncates, whether or not it succeeds. False when the line
    // was not written.
    bool Write(std::string_view folder, std::string_view text);

private:
    std::atomic<bool> nothingWritten_{true};
};

// The log of this process.
ErrorLogFile& ProcessErrorLog();

// "<text> HH:MM:SS <tick>\n" of the current local time and tick count; the text ends at its
// first zero byte.
std::string FormatErrorLogLine(std::string_view text);

}  // namespace Lumo
