#pragma once
// The log's output side: a stream buffer that formats each message with a prefix naming its
// channel and kind, indents the message's further lines, mirrors errors and warnings to the
// debugger output when a debugger was attached at its construction, and writes into a log
// file that is created (through the writable-location search) the first time there is text.
//
// Output of a two-line warning on "tovek.io":
//     [tovek.io] warning: first line
//                         second line
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "foundation/file.h"

namespace tovek {

class LogFileBuf : public std::streambuf {
public:
    // Asks once whether a debugger is attached; errors and warnings are mirrored to the
    // debugger output only then.
    LogFileBuf();
    explicit LogFileBuf(bool mirror_to_debugger);
    ~LogFileBuf() override;  // writes out what is still pending

    // An empty name leaves the buffer without a file (open mode 0): it then takes no text.
    void set_file_name(std::string_view name, int mode);
    const std::string& file_name() const { return file_name_; }
    // The full path of the log file once it is open, else the stored name.
    std::string file_path() const;
    // Whether the log file has been created (it is, with the first text written out).
    bool file_open() const { return file_.is_open(); }

    // For a crash handler that runs where no other thread does and must not take the lock:
    // the log file's descriptor (-1 while it is not open) and the text not yet written out.
    int crash_descriptor() const { return file_.is_open() ? file_.descriptor() : -1; }
    // The open file's path, null while it is not open.
    const char* crash_file_path() const { return file_.is_open() ? file_.path().c_str() : nullptr; }
    std::string_view pending_text() const { return std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())); }

    // Called with the buffer's lock held when a message begins.
    void begin_message(std::string_view channel_name, int kind, int level);

    // Taken by every message for its whole life, so messages never interleave.
    std::recursive_timed_mutex& lock() { return lock_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_out(const char* extra, std::size_t extra_count);
    void reset_put_area();

    std::recursive_timed_mutex lock_;
    bool mirror_to_debugger_;
    io::File file_;
    int open_mode_ = 0;
    std::string file_name_;
    std::unique_ptr<char[]> line_buffer_;
    std::size_t line_buffer_size_ = 0;
    std::string channel_name_;
    bool has_channel_ = false;
    int kind_ = 2;
    std::string prefix_;
    bool prefix_pending_ = true;
    bool after_line_end_ = false;
};

// An output stream over a LogFileBuf it does not own.
class LogStream : public std::ostream {
public:
    explicit LogStream(LogFileBuf& buffer);
    // Gives the buffer the file name with the mode plus the output bit.
    LogStream(LogFileBuf& buffer, std::string_view file_name, int mode);

    LogFileBuf& buffer() const { return *buffer_; }

    // The standard output sentry plus the buffer's lock, held from construction to
    // destruction. Every message starts on a good stream: a write-out that no output took
    // during an earlier message does not silence the later ones.
    class Sentry {
    public:
        explicit Sentry(LogStream& stream);
        ~Sentry();
        Sentry(const Sentry&) = delete;
        Sentry& operator=(const Sentry&) = delete;

    private:
        std::unique_lock<std::recursive_timed_mutex> lock_;
        std::ostream::sentry sentry_;
    };

private:
    LogFileBuf* buffer_;
};

// "<module>.log" ("_tovek.log" without a module path), computed once.
const std::string& log_file_name();

// The global log stream over the global buffer with the file log_file_name() and the mode
// out|trunc, created on first use and kept to the end of the process (its pending text is
// written out at exit).
LogStream* global_log_stream();
// The global log stream when it was created, else null; takes no lock (crash handlers).
LogStream* existing_global_log_stream();

}  // namespace tovek
