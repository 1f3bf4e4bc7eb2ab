#pragma once
// Reporting failures: the failure reporter every raiser calls before it throws, the error
// report box with the recent log lines, and the assertion box.
//
// The raising pattern:
//     Exception failure("Allocator: Memory allocation failed.");
//     report_and_throw(TOVEK_SOURCE_LOCATION, failure);
#include <exception>

#include "foundation/exception.h"

namespace tovek {

class LogFileBuf;

// Whether report_failure() shows the assertion box first; off unless a program turns it on.
void set_assertion_box_enabled(bool enabled);
bool assertion_box_enabled();

// Logs the failure on the "exception" channel (class name, location and what()) after
// showing the assertion box when that is enabled. Returns whether the caller is to break
// into the debugger; the box's abort answer ends the program here.
bool report_failure(const SourceLocation& location, const std::exception& exception);

// Stops in the debugger when one is attached; does nothing otherwise.
void break_into_debugger();

// report_failure(), a stop in the debugger when asked, then throw the exception.
template <class E>
[[noreturn]] void report_and_throw(const SourceLocation& location, const E& exception) {
    if (report_failure(location, exception)) break_into_debugger();
    throw exception;
}

// Report box buttons and answers.
inline constexpr int report_ok = 0;                  // buttons: one OK button (also 1)
inline constexpr int report_retry_cancel = 3;
inline constexpr int report_abort_retry_ignore = 7;  // "Retry" is meant as the default button
inline constexpr int report_answer_ok = 0;
inline constexpr int report_answer_cancel = 1;       // Cancel or Abort
inline constexpr int report_answer_retry = 2;
inline constexpr int report_answer_ignore = 4;

// Shows an error box: the text, "\n\n", the recent entries of the log file (when the log has
// a file), then the trailer. Never throws; its own failures are logged and answered with 1.
int report_error(const char* text, const char* caption, int buttons = report_ok,
                 const char* trailer = nullptr);
// report_error() with the exception's what() as text and its class name as caption, in the
// form exception_class_name() gives ("class std::runtime_error").
int report_exception(const std::exception& exception, int buttons = report_ok,
                     const char* trailer = nullptr);

// "Recent log entries ("<path>"):\n" and the last (at most nine) non-empty lines of the log
// file at that path, oldest first, then "\n".
std::string recent_log_entries(const std::string& log_path);
// The same for the file a log buffer writes, after writing out its pending text; empty when
// the buffer has no file name. Lines are read only from a file the buffer has opened: while
// its log is not yet created, the heading names the log and nothing is read (a file of that
// name in the current folder is not this run's log).
std::string recent_log_entries(LogFileBuf& buffer);

// The assertion box. 0: break into the debugger, 1: continue, 2: abort. A failure raised
// while the box of the same thread is open is only logged (and answered with 1).
int show_assertion_message(const SourceLocation& location, const char* text);

}  // namespace tovek
