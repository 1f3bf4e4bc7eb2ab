#include "foundation/log.h"

#include <atomic>

#include "foundation/crash_filter.h"
#include "foundation/log_filter.h"

namespace tovek {

namespace {

int kind_from_flags(int flags) {
    if (flags == 1) return log_error;
    if (flags == 2) return log_warning;
    return log_info;
}

std::atomic<bool> g_filter_file_read{false};

}  // namespace

void read_log_filter_file_once(LogFilterPlace* place) {
    if (!g_filter_file_read.load(std::memory_order_acquire) &&
        !g_filter_file_read.exchange(true, std::memory_order_acq_rel)) {
        read_log_filter_file(place);
    }
}

LogChannel::LogChannel(std::string_view name, int kind_flags, int default_level)
    : getter_(&global_log_stream), kind_(kind_from_flags(kind_flags)), default_level_(default_level) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    levels_ = &log_level_table().find_or_create_levels(name);
    name_ = &log_level_table().stored_name(name);
}

LogChannel::LogChannel(LogStream& stream, int kind_flags, int default_level)
    : stream_(&stream), kind_(kind_from_flags(kind_flags)), default_level_(default_level) {}

LogStream* LogChannel::stream() const {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    if (!stream_ && getter_) stream_ = getter_();
    return stream_;
}

LogMessage LogChannel::open(int level) const {
    read_log_filter_file_once();
    if (log_suspended_on_this_thread() || !log_level_table().allows(levels_, kind_, level)) return {};
    return begin(name());
}

LogMessage LogChannel::open_as(std::string_view name, int level) const {
    read_log_filter_file_once();
    if (!levels_allow_name(name, kind_, level)) return {};
    return begin(name);
}

LogMessage LogChannel::begin(std::string_view name) const {
    // The stream is looked up under log_lock(), which is released again before the buffer's
    // lock is waited for: a thread that holds a message may open another one, which takes
    // log_lock() while that thread holds the buffer's lock, so nobody may hold log_lock()
    // while waiting for a buffer.
    LogStream* stream = this->stream();
    if (!stream) return {};
    auto sentry = std::make_shared<LogStream::Sentry>(*stream);
    stream->buffer().begin_message(name, kind_, 0);
    return LogMessage(stream, std::move(sentry));
}

LogMessage log_text(const LogChannel& channel, std::string_view text) {
    LogMessage message = channel.default_stream();
    message.write_text(text);
    return message;
}

constinit const LogChannel error_log(log_error, 0);
constinit const LogChannel warning_log(log_warning, 0);
constinit const LogChannel info_log(log_info, 0);

const LogChannel io_info_log("tovek.io", 4, 0);
const LogChannel io_warning_log("tovek.io", 2, 0);
const LogChannel io_error_log("tovek.io", 1, 0);
const LogChannel exception_log("exception", 1, 0);
const LogChannel assertion_log("assertion", 1, 0);
const LogChannel assertion_info_log("assertion", 4, 0);
const LogChannel screen_system_log("ScreenSystem", 4, 0);
const LogChannel path_manager_log("TandryWrapper.PathManager", 4, 0);
const LogChannel message_entry_log("TandryWrapper.MessageEntry", 4, 0);
const LogChannel harvora_main_log("Harvora.Main", 4, 0);

namespace {
LogFileBuf& object_trace_buffer() {
    static LogFileBuf* buffer = new LogFileBuf(false);
    return *buffer;
}
LogStream& object_trace_stream() {
    static LogStream* stream = new LogStream(object_trace_buffer());
    return *stream;
}
}  // namespace

const LogChannel object_trace_log(object_trace_stream(), 4, 0);

namespace {
// The crash filter is installed before the program's entry runs. It sits here, in the unit
// every user of the log links, so no program of the library goes without it.
const bool g_crash_filter_installed = (install_crash_filter(), true);
}  // namespace

}  // namespace tovek
