#include "foundation/crash_filter.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "foundation/log_file_buf.h"

namespace tovek {

void crash_filter(const platform::CrashInfo& info) {
    LogStream* stream = global_log_stream();
    if (!stream) return;
    // Another thread may hold the log buffer forever (it may be the one that crashed):
    // wait a while, then give up rather than hang the crash.
    std::unique_lock<std::recursive_timed_mutex> lock(stream->buffer().lock(), std::defer_lock);
    if (!lock.try_lock_for(std::chrono::seconds(2))) return;
    stream->clear();
    stream->buffer().begin_message("", 0, 0);
    *stream << (info.kind == platform::CrashInfo::Kind::UncaughtException ? "Unhandled exception: "
                                                                           : "Fatal signal: ")
            << info.description << std::endl;
}

void install_crash_filter() {
    static std::atomic<int> installs{0};
    if (installs.fetch_add(1) == 0) platform::install_crash_hook(&crash_filter);
}

}  // namespace tovek
