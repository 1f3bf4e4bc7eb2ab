#pragma once
// Named log channels and the messages opened on them.
//
//     io_error_log.default_stream() << "reading failed: " << info << std::endl;
//     if (LogMessage m = info_log.open(3)) m << "details " << 42 << std::endl;
//
// A message is active (its text goes to the channel's LogStream) only when the global level
// record and the channel's own record (or the default record) let its kind and level through;
// otherwise it is empty and everything written into it is dropped without cost. The first
// message opened anywhere reads the filter file once (log_filter.h). A message holds the log
// buffer's lock until its last copy goes, so messages of different threads never interleave.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/log_file_buf.h"
#include "foundation/log_levels.h"

namespace tovek {

// The handle of one opened message. Copies share the message; it ends with the last copy.
class LogMessage {
public:
    LogMessage() = default;
    LogMessage(LogStream* stream, std::shared_ptr<LogStream::Sentry> sentry)
        : stream_(stream), sentry_(std::move(sentry)) {}

    // True when the message is active.
    explicit operator bool() const { return stream_ != nullptr; }

    LogMessage& write_text(std::string_view text) {
        if (stream_) *stream_ << text;
        return *this;
    }
    // Applies a stream manipulator such as std::endl (line end and flush).
    LogMessage& put_manipulator(std::ostream& (*manipulator)(std::ostream&)) {
        if (stream_) manipulator(*stream_);
        return *this;
    }
    LogMessage& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        return put_manipulator(manipulator);
    }
    // Any value with a stream output operator (SourceLocation and ErrorInfo among them).
    template <class T>
    LogMessage& operator<<(const T& value) {
        if (stream_) *stream_ << value;
        return *this;
    }

private:
    LogStream* stream_ = nullptr;
    std::shared_ptr<LogStream::Sentry> sentry_;
};

class LogChannel {
public:
    using StreamGetter = LogStream* (*)();

    // A named channel writing to the global log stream. Kind flags: 1 error, else 2 warning,
    // else info. Channels of one name share one level record.
    LogChannel(std::string_view name, int kind_flags, int default_level);
    // A channel bound to an explicit stream: no name, the default level record.
    LogChannel(LogStream& stream, int kind_flags, int default_level);
    // The unnamed default channels (constant data, usable during static initialisation).
    constexpr LogChannel(LogKind kind, int default_level)
        : getter_(&global_log_stream), kind_(kind), default_level_(default_level) {}

    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    LogMessage open(int level) const;
    LogMessage default_stream() const { return open(default_level_); }
    // A message of this channel's kind and stream under another name: the level test uses the
    // record of that name (the default record when it has none) and the prefix shows it.
    LogMessage open_as(std::string_view name, int level) const;
    LogMessage open_as(std::string_view name) const { return open_as(name, default_level_); }

    std::string_view name() const { return name_ ? std::string_view(*name_) : std::string_view(); }
    int kind() const { return kind_; }
    int default_level() const { return default_level_; }
    // The stream the channel writes to (asking its getter when it has none yet), or null.
    LogStream* stream() const;

private:
    LogMessage begin(std::string_view name) const;

    mutable LogStream* stream_ = nullptr;
    StreamGetter getter_ = nullptr;
    const std::string* name_ = nullptr;  // owned by the level table
    LogLevels* levels_ = nullptr;        // null: the default record
    int kind_ = log_info;
    int default_level_ = 0;
};

// Opens a message at the channel's default level and writes the text.
LogMessage log_text(const LogChannel& channel, std::string_view text);

struct LogFilterPlace;
// Reads the filter file now, unless it was read already: the first message opened reads it
// (once in the process). A program that meets a failure of the reading itself calls this
// before its first message; the reading's exception ("+=" or "-=" in the file) then goes out
// of here, `place` (log_filter.h) naming the file and the line where the reading ended.
void read_log_filter_file_once(LogFilterPlace* place = nullptr);

// The unnamed default channels.
extern constinit const LogChannel error_log;
extern constinit const LogChannel warning_log;
extern constinit const LogChannel info_log;

// The named channels of the library and of the layers above it.
extern const LogChannel io_info_log;         // "tovek.io" info: files opened
extern const LogChannel io_warning_log;      // "tovek.io" warning: failed opens for reading
extern const LogChannel io_error_log;        // "tovek.io" error: read, write, flush, open failures
extern const LogChannel exception_log;       // "exception" error: the failure reporter
extern const LogChannel assertion_log;       // "assertion" error: assertion boxes
extern const LogChannel assertion_info_log;  // "assertion" info
extern const LogChannel screen_system_log;   // "ScreenSystem" info
extern const LogChannel path_manager_log;    // "TandryWrapper.PathManager" info
extern const LogChannel message_entry_log;   // "TandryWrapper.MessageEntry" info
extern const LogChannel harvora_main_log;    // "Harvora.Main" info
// Information channel over its own file-less stream (the object-stream trace): its text is
// dropped, but writing into it costs what the trace costs.
extern const LogChannel object_trace_log;

}  // namespace tovek
