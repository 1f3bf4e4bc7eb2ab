#include "foundation/crash_filter.h"

#include <atomic>
#include <cstring>
#include <string>

#include "foundation/call_stack_log.h"
#include "foundation/crash_dump.h"
#include "foundation/file.h"
#include "foundation/log_file_buf.h"
#include "foundation/log_levels.h"
#include "foundation/path.h"
#include "foundation/writable_location.h"

namespace tovek {

namespace {

// The crashed process learns from the copy where the log file is, through the shared page.
void note_log_path(const std::string& path) {
    char* page = platform::crash_shared_page();
    if (!page || path.size() >= platform::kCrashSharedPageSize) return;
    std::memcpy(page, path.c_str(), path.size() + 1);
}

// Runs in the crashed process's signal handler: plain reads and system calls only.
void write_timeout_line(unsigned milliseconds) {
    char line[96];
    const std::string_view text(line, call_stack_timeout_line(line, sizeof line, milliseconds));
    if (LogStream* stream = existing_global_log_stream()) {
        const int descriptor = stream->buffer().crash_descriptor();
        if (descriptor >= 0) {
            platform::crash_write(descriptor, text);
            return;
        }
    }
    // The log was opened by the handler's copy, which left its path in the shared page.
    const char* page = platform::crash_shared_page();
    if (!page || page[0] == '\0') return;
    const int descriptor = platform::crash_open_for_append(page);
    if (descriptor < 0) return;
    platform::crash_write(descriptor, text);
    platform::crash_close(descriptor);
}

}  // namespace

void crash_filter(const platform::CrashInfo& info) {
    // The files opened here must not announce themselves in the log: that would go through the
    // log's lock and open the log a second time.
    LogSuspension quiet;
    std::string text;
    int descriptor = -1;
    io::File own_log;
    if (LogStream* stream = existing_global_log_stream()) {
        descriptor = stream->buffer().crash_descriptor();
        text.assign(stream->buffer().pending_text());
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    if (descriptor < 0 && open_in_writable_location(own_log, log_file_name(), io::mode_out | io::mode_trunc)) {
        descriptor = own_log.descriptor();
        note_log_path(own_log.path());
    }
    text += info.kind == platform::CrashInfo::Kind::UncaughtException ? "[] error: Unhandled exception: "
                                                                       : "[] error: Fatal signal: ";
    text += info.description;
    if (info.stack_overflow) text += " (stack overflow)";
    text += '\n';
    if (descriptor >= 0) platform::crash_write(descriptor, text);

    const auto frames = platform::capture_crash_stack(info, kCallStackMaxFrames, platform::crash_time_limit_ms());
    if (descriptor >= 0) platform::crash_write(descriptor, call_stack_block(frames));

    write_crash_dump(make_crash_dump(info, frames));
}

void install_crash_filter() {
    static std::atomic<int> installs{0};
    if (installs.fetch_add(1) != 0) return;
    // Prepared now: the crash path may not make text.
    // (Not through log_file_name(), which keeps the first answer: the program may name its
    // module differently before it logs.)
    const std::string log_name = module_name_with_suffix(".log");
    const std::string folder = app_data_folder_for(log_name);
    const std::string place = folder.empty() ? std::string() : folder + "/";
    platform::set_crash_notice(module_name_with_suffix("") + ": the program crashed; the log is " + place + log_name +
                               " and the dump " + place + crash_dump_file_name() + "\n");
    platform::set_crash_timeout_handler(&write_timeout_line);
    platform::install_crash_hook(&crash_filter);
}

}  // namespace tovek
