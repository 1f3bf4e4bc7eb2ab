/*
 * Logs failures and shows them in message boxes together with the last lines of the log file. A
 * raiser enters through report_failure(), which may open the assertion box, logs the exception,
 * and then ends the program or tells the caller whether to break. The assertion box turns the
 * location into a trailer and goes through report_error(), which adds the log lines and translates
 * button and answer numbers to the platform's and back. A depth counter under a recursive lock
 * keeps a failure raised while the box is being made or shown from opening a second one.
 */
#include "foundation/error_report.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <mutex>
#include <string>

#include "foundation/file_buf.h"
#include "foundation/log.h"
#include "platform/debug.h"
#include "platform/message_box.h"

namespace tovek {

namespace {

std::atomic<bool> g_assertion_box_enabled{false};

// Message boxes take UTF-8; the library's narrow texts are ISO 8859-1.
std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned, or those from 0x80 up could compare as negative and pass for
    // ASCII. Each of them becomes two: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

platform::MessageBoxButtons box_buttons(int buttons) {
    if (buttons == report_retry_cancel) return platform::MessageBoxButtons::RetryCancel;
    if (buttons == report_abort_retry_ignore) return platform::MessageBoxButtons::AbortRetryIgnore;
    return platform::MessageBoxButtons::Ok;
}

int box_answer(platform::MessageBoxResult result) {
    using platform::MessageBoxResult;
    switch (result) {
    case MessageBoxResult::Cancel:
    case MessageBoxResult::Abort: return report_answer_cancel;
    case MessageBoxResult::Retry: return report_answer_retry;
    case MessageBoxResult::Ignore: return report_answer_ignore;
    default: return report_answer_ok;
    }
}

// Recursive, so that a nested failure on the same thread reaches the depth check instead of
// blocking on itself; other threads wait until the open box is answered. Never deleted, so it
// stays usable during static destruction.
std::recursive_mutex& assertion_lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

int g_assertion_depth = -1;  // guarded by assertion_lock()

}  // namespace

void set_assertion_box_enabled(bool enabled) { g_assertion_box_enabled = enabled; }
bool assertion_box_enabled() { return g_assertion_box_enabled; }

void break_into_debugger() {
    // Without a debugger to catch it, SIGTRAP would by default end the process.
    if (platform::debugger_attached()) std::raise(SIGTRAP);
}

bool report_failure(const SourceLocation& location, const std::exception& exception) {
    // 1 means continue, so with the box off the failure is only logged and the result is false.
    int answer = 1;
    if (assertion_box_enabled()) answer = show_assertion_message(location, exception.what());
    exception_log.default_stream() << exception_class_name(exception) << "\n    " << location << "\n    "
                                   << exception.what() << std::endl;
    // Comes after the log record, which std::endl has flushed, because abort() flushes no streams.
    if (answer == 2) std::abort();
    return answer == 0;
}

std::string recent_log_entries(const std::string& log_path) {
    constexpr int ring_size = 10;
    constexpr int entry_size = 260;
    std::string text = "Recent log entries (\"" + log_path + "\"):\n";
    io::FileBuf buffer;
    {
        LogSuspension suspended;  // the log's own file must not log into itself here
        if (!buffer.open(log_path, io::mode_in)) return text;
    }
    std::istream in(&buffer);
    char ring[ring_size][entry_size] = {};
    int stop = 0;
    for (int index = 0;; index = (index + 1) % ring_size) {
        in.getline(ring[index], entry_size - 1);  // at most 258 characters a line
        if (!in) {
            stop = index;
            break;
        }
    }
    for (int step = 1; step <= ring_size; ++step) {
        const char* entry = ring[(stop + step) % ring_size];
        if (*entry) text.append(entry).append("\n");
    }
    text += "\n";
    {
        // Closed by hand so that the close falls under a suspension too; the first one ended with
        // its block.
        LogSuspension suspended;
        buffer.close();
    }
    return text;
}

std::string recent_log_entries(LogFileBuf& buffer) {
    // Held until the file has been read, since the return expression runs before the guard is
    // released.
    std::lock_guard<std::recursive_timed_mutex> guard(buffer.lock());
    buffer.pubsync();  // the box shows the latest lines
    if (buffer.file_name().empty()) return {};
    if (!buffer.file_open()) return "Recent log entries (\"" + buffer.file_name() + "\"):\n";
    return recent_log_entries(buffer.file_path());
}

int report_error(const char* text, const char* caption, int buttons, const char* trailer) {
    try {
        std::string message;
        if (text) message.append(text).append("\n\n");
        if (LogStream* stream = info_log.stream()) message += recent_log_entries(stream->buffer());
        if (trailer) message += trailer;
        platform::MessageBoxRequest request;
        request.title = latin1_to_utf8(caption ? caption : "");
        request.text = latin1_to_utf8(message);
        request.buttons = box_buttons(buttons);
        // Abort, Retry, Ignore: Enter retries.
        if (buttons == report_abort_retry_ignore) request.default_button = 1;
        request.icon = platform::MessageBoxIcon::Error;
        return box_answer(platform::show_message_box(request));
    } catch (const std::exception& e) {
        error_log.default_stream() << "t::report_error() failed with std::exception: " << e.what() << std::endl;
    } catch (...) {
        error_log.default_stream() << "t::report_error() failed" << std::endl;
    }
    // Reached only when making or showing the box threw; the assertion box takes this answer as
    // abort.
    return report_answer_cancel;
}

int report_exception(const std::exception& exception, int buttons, const char* trailer) {
    return report_error(exception.what(), exception_class_name(exception), buttons, trailer);
}

int show_assertion_message(const SourceLocation& location, const char* text) {
    std::lock_guard<std::recursive_mutex> guard(assertion_lock());
    // The depth rests at -1, so the first box raises it to 0 and passes; a failure inside it gets
    // 1, puts the 0 back and answers "continue". Every way out must undo the increment, or later
    // boxes would count as nested.
    if (++g_assertion_depth > 0) {
        --g_assertion_depth;
        assertion_log.default_stream() << "Nested failed assertion: \n    " << location << (text ? text : "")
                                       << std::endl;
        return 1;
    }
    int answer = 2;
    try {
        std::string trailer;
        if (location.file && *location.file) trailer.append("File:     ").append(location.file).append("\n");
        if (location.line != 0) trailer.append("Line:     ").append(std::to_string(location.line)).append("\n");
        if (location.function) trailer.append("Function: ").append(location.function).append("\n");
        trailer +=
            "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\nPress 'Ignore' to "
            "continue program execution\n";
        // The platform's boxes have no owner window and need no message queue of their own.
        const int result = report_error(text, "Assertion failed!", report_abort_retry_ignore, trailer.c_str());
        // The two numberings differ: ignore 4 becomes 1 (continue), retry 2 becomes 0 (break), and
        // anything else becomes 2 (abort).
        answer = result == report_answer_ignore ? 1 : result == report_answer_retry ? 0 : 2;
    } catch (...) {
        assertion_log.default_stream() << "\n    " << location << "\n    "
                                       << "Unexpected exception within t::show_assertion_message()" << std::endl;
        answer = 2;
    }
    --g_assertion_depth;
    return answer;
}

}  // namespace tovek
