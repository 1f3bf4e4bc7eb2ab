#pragma once
// The library's own small file layer: an abstract file with open-mode bits, and a file over
// the platform that logs every failure on the "tovek.io" channels and keeps the system error
// of its last failure for the caller.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/exception.h"
#include "platform/files.h"

namespace tovek::io {

// Open-mode bits. The values are fixed: callers combine them as plain numbers (33 = in|binary).
inline constexpr int mode_in = 1;
inline constexpr int mode_out = 2;
inline constexpr int mode_ate = 4;      // move to the end after opening
inline constexpr int mode_app = 8;      // every write goes to the end
inline constexpr int mode_trunc = 16;
inline constexpr int mode_binary = 32;  // no line-end translation
// Output file streams only: the file's check is kept beside it (platform/file_check.h).
inline constexpr int mode_checked = 64;

enum class SeekFrom : int { begin = 0, current = 1, end = 2 };

class AbstractFile {
public:
    AbstractFile();
    virtual ~AbstractFile() = default;
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;

    // Calls open_impl; on success stores the mode and the name.
    bool open(std::string_view name, int mode);
    // When open and close_impl succeeds the mode becomes 0 and the result is true.
    bool close();

    bool is_open() const { return mode_ != 0; }
    int mode() const { return mode_; }
    // The name the file was opened with (as the system saw it); empty when attached or closed.
    const std::string& path() const { return path_; }

    // Bytes the text takes in the file: its length, plus one per line feed unless binary.
    std::size_t output_size(const char* begin, const char* end) const;

    virtual std::int64_t size() = 0;
    virtual bool flush() = 0;
    // Characters delivered (0 at the end), or -1 on failure.
    virtual std::int64_t read(void* buffer, std::size_t count) = 0;
    // Bytes written; fewer than count only on failure.
    virtual std::int64_t write(const void* data, std::size_t count) = 0;
    // The new position, or -1.
    virtual std::int64_t seek(std::int64_t distance, SeekFrom origin) = 0;
    // The error of the last failure, or null.
    virtual const ErrorInfo* error_info() const = 0;

    // Page size that buffers size themselves from.
    static int page_size();

protected:
    virtual bool open_impl(std::string_view name, int mode) = 0;
    virtual bool close_impl() = 0;

    int mode_ = 0;
    std::string path_;
};

// A file of the platform. Sharing modes do not exist on Linux: other openers are never locked
// out, so the open table has no sharing column.
//
// Open table (the mode without its ate and binary bits):
//   in            read        open existing
//   out, out|app  write       open always
//   in|out        read/write  open always
//   out|trunc     write       create always, cut to 0
//   in|out|trunc  read/write  open always, cut to 0
//   anything else             fails without a message
class File : public AbstractFile {
public:
    File() = default;
    ~File() override;

    // Takes a valid foreign descriptor without owning it; false when open or invalid.
    bool attach(int descriptor, int mode);
    int descriptor() const { return file_.descriptor(); }

    std::int64_t size() override;  // 0 when it cannot be had
    bool flush() override;
    std::int64_t read(void* buffer, std::size_t count) override;
    std::int64_t write(const void* data, std::size_t count) override;
    std::int64_t seek(std::int64_t distance, SeekFrom origin) override;
    const SystemErrorInfo* error_info() const override { return &last_error_; }

protected:
    bool open_impl(std::string_view name, int mode) override;
    bool close_impl() override;

private:
    void fail(const char* what);  // records the thread's error and logs "<what><system text>"
    std::int64_t translate_text(char* data, std::int64_t count, bool& stopped);

    platform::File file_;
    bool owned_ = false;
    SystemErrorInfo last_error_;
};

}  // namespace tovek::io
