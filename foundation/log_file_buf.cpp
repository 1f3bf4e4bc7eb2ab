/*
 * Turns the characters of log messages into prefixed, indented lines and sends them to the log
 * file and, for errors and warnings, to the debugger output. LogStream::Sentry takes the buffer's
 * lock, begin_message() sets the prefix, the characters gather in the put area, and overflow() or
 * sync() hands them to write_out(), which formats them and opens the file when needed. The global
 * stream is never destroyed, so an exit handler writes out its last text.
 */
#include "foundation/log_file_buf.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "foundation/log_levels.h"
#include "foundation/path.h"
#include "foundation/writable_location.h"
#include "platform/debug.h"

namespace tovek {

LogFileBuf::LogFileBuf() : LogFileBuf(platform::debugger_attached()) {}

LogFileBuf::LogFileBuf(bool mirror_to_debugger) : mirror_to_debugger_(mirror_to_debugger) {}

LogFileBuf::~LogFileBuf() {
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    sync();
}

void LogFileBuf::set_file_name(std::string_view name, int mode) {
    if (name.empty()) {
        file_name_.clear();
        open_mode_ = 0;
    } else {
        file_name_.assign(name);
        open_mode_ = mode;
    }
}

std::string LogFileBuf::file_path() const { return file_.is_open() ? file_.path() : file_name_; }

void LogFileBuf::begin_message(std::string_view channel_name, int kind, int /*level*/) {
    const bool same = has_channel_ && kind == kind_ && channel_name == channel_name_;
    // Pending text of another channel or kind must leave before prefix_ changes, or it would go
    // out under the wrong prefix. Text of the same channel and kind may stay and shares the next
    // prefix.
    if (pbase() != pptr() && !same) write_out(nullptr, 0);
    channel_name_.assign(channel_name);
    has_channel_ = true;
    kind_ = kind;
    prefix_.clear();
    prefix_ += '[';
    prefix_ += channel_name;  // an unnamed channel shows the two brackets with nothing between
    prefix_ += "] ";
    if (kind == 0) prefix_ += "error: ";
    if (kind == 1) prefix_ += "warning: ";
    prefix_pending_ = true;
    after_line_end_ = false;
}

void LogFileBuf::reset_put_area() {
    // The put area ends two characters before the buffer does: a page of 4096 bytes takes 4094
    // characters before overflow() is called again.
    setp(line_buffer_.get(), line_buffer_.get() + line_buffer_size_ - 2);
}

LogFileBuf::int_type LogFileBuf::overflow(int_type c) {
    if (!(open_mode_ & io::mode_out)) return traits_type::eof();
    if (!line_buffer_) {
        line_buffer_size_ = static_cast<std::size_t>(io::AbstractFile::page_size());
        line_buffer_ = std::make_unique<char[]>(line_buffer_size_);
        reset_put_area();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return write_out(nullptr, 0) ? traits_type::not_eof(c) : traits_type::eof();
    }
    const char extra = traits_type::to_char_type(c);
    return write_out(&extra, 1) ? c : traits_type::eof();
}

int LogFileBuf::sync() { return write_out(nullptr, 0) ? 0 : -1; }

bool LogFileBuf::write_out(const char* extra, std::size_t extra_count) {
    std::string pending(pbase(), pptr());
    pending.append(extra, extra_count);
    // Nothing pending counts as success and leaves the prefix waiting, so an empty flush creates
    // no file.
    if (pending.empty()) return true;

    if (!file_.is_open() && !file_name_.empty()) {
        LogSuspension suspended;  // the file operations' own messages must not recurse here
        // A failed opening drops the name, so later write-outs do not repeat the search until
        // set_file_name() gives a new one.
        if (!open_in_writable_location(file_, file_name_, open_mode_)) file_name_.clear();
    }

    std::string output;
    output.reserve(pending.size() + prefix_.size() + 16);
    if (prefix_pending_) {
        output += prefix_;
        prefix_pending_ = false;
    } else if (after_line_end_) {
        output.append(prefix_.size(), ' ');
        after_line_end_ = false;
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        output += pending[i];
        // The indent is as wide as the prefix, 20 for "[tovek.io] warning: ". A line end that
        // closes the pending text gets none here; after_line_end_ defers it until the same message
        // goes on.
        if (pending[i] == '\n' && i + 1 < pending.size()) output.append(prefix_.size(), ' ');
    }
    after_line_end_ = pending.back() == '\n';

    bool taken = false;
    if (mirror_to_debugger_ && kind_ <= 1) {
        platform::debug_output(output);
        taken = true;
    }
    if (file_.is_open()) {
        // A failing write of the log is not logged: on the global log, that message would
        // begin on this very buffer and write out (and fail) again, without end.
        LogSuspension suspended;
        if (file_.write(output.data(), output.size()) == static_cast<std::int64_t>(output.size())) taken = true;
    }
    // The put area is emptied even when no output took the text, so such text is dropped and not
    // tried again.
    if (line_buffer_) reset_put_area();
    return taken;
}

LogStream::LogStream(LogFileBuf& buffer) : std::ostream(&buffer), buffer_(&buffer) {}

LogStream::LogStream(LogFileBuf& buffer, std::string_view file_name, int mode)
    : std::ostream(&buffer), buffer_(&buffer) {
    buffer.set_file_name(file_name, mode | io::mode_out);
}

// Member order takes the lock first, so clear() and the standard sentry run under it. clear() must
// precede that sentry, which tests the stream's state.
LogStream::Sentry::Sentry(LogStream& stream)
    : lock_(stream.buffer().lock()), sentry_((stream.clear(), stream)) {}

LogStream::Sentry::~Sentry() = default;

const std::string& log_file_name() {
    static const std::string name = module_name_with_suffix(".log");
    return name;
}

namespace {

std::atomic<LogStream*> g_global_stream{nullptr};

void write_out_global_log() {
    LogStream* stream = g_global_stream.load();
    if (!stream) return;
    std::lock_guard<std::recursive_timed_mutex> guard(stream->buffer().lock());
    stream->flush();
}

}  // namespace

LogStream* global_log_stream() {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    if (!g_global_stream.load()) {
        // Never destroyed: static destructors of other units may still log.
        auto* buffer = new LogFileBuf;
        g_global_stream.store(new LogStream(*buffer, log_file_name(), io::mode_out | io::mode_trunc));
        std::atexit(write_out_global_log);
    }
    return g_global_stream.load();
}

LogStream* existing_global_log_stream() { return g_global_stream.load(); }

}  // namespace tovek
