#pragma once
// Standard stream buffers over the library's files. StreamBufEx is the base the object
// streams ask for the file name and the error of the last failure; BasicFileBuf is a buffered
// file stream buffer over an AbstractFile; FileBuf owns its File.
//
//     io::FileBuf buffer;
//     if (buffer.open("scores.dat", io::mode_in | io::mode_binary)) {
//         std::istream in(&buffer);
//         ...
//     }
//
// Only the identity conversion of narrow characters exists: characters are the file's bytes
// (line ends translated by the File in text mode).
#include <cstddef>
#include <ios>
#include <memory>
#include <streambuf>
#include <string>

#include "foundation/exception.h"
#include "foundation/file.h"

namespace tovek::io {

class StreamBufEx : public std::streambuf {
public:
    // The error of the last failure, or null.
    virtual const ErrorInfo* error_info() const { return nullptr; }
    // The name of the file behind the buffer ("" when there is none).
    virtual const char* file_name() const { return ""; }
};

class BasicFileBuf : public StreamBufEx {
public:
    static constexpr int putback_size = 8;

    // The file is not owned and must outlive the buffer.
    explicit BasicFileBuf(AbstractFile* file);
    ~BasicFileBuf() override;

    const ErrorInfo* error_info() const override;
    const char* file_name() const override { return name_.c_str(); }
    bool is_open() const { return file_ && file_->is_open(); }

    // Whether a write, read or seek failed; cleared by a seek or a close.
    bool in_error_mode() const { return error_; }

protected:
    // Writes pending output, leaves every mode and empties the buffers; false when the
    // pending output could not be written.
    bool finish();
    void set_name(std::string name) { name_ = std::move(name); }

    int_type overflow(int_type c) override;
    int_type underflow() override;
    int_type pbackfail(int_type c) override;
    int sync() override;
    std::streambuf* setbuf(char* buffer, std::streamsize size) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
    void imbue(const std::locale& locale) override;

private:
    bool started() const { return input_ || output_ || putback_ || buffer_ != nullptr; }
    bool ensure_buffer();
    bool write_pending(const char* extra, std::size_t extra_count);
    void leave_putback();
    void reset();
    // The file position of the next character to be read (or written), or -1.
    std::int64_t logical_position();

    AbstractFile* file_;
    std::string name_;
    bool input_ = false;
    bool output_ = false;
    bool error_ = false;
    bool putback_ = false;
    char* buffer_ = nullptr;
    std::size_t buffer_size_ = 0;
    std::unique_ptr<char[]> owned_buffer_;
    char* given_buffer_ = nullptr;  // set by setbuf
    std::size_t given_size_ = 0;
    bool unbuffered_ = false;
    char single_char_ = 0;
    char putback_area_[putback_size] = {};
    char* saved_eback_ = nullptr;
    char* saved_gptr_ = nullptr;
    char* saved_egptr_ = nullptr;
};

class FileBuf : public BasicFileBuf {
public:
    FileBuf();
    // Attached to a foreign descriptor, which closing or destroying the buffer never closes.
    FileBuf(int descriptor, int mode);
    ~FileBuf() override;

    // Opens its File (and keeps the name for file_name()); this buffer, or null on failure.
    FileBuf* open(std::string_view name, int mode);
    // Writes out pending output, closes the file and returns to the start state. This buffer
    // when both worked, null otherwise: a close that lost the last buffered bytes is a failure.
    FileBuf* close();

    File& file() { return own_file_; }

private:
    File own_file_;
};

}  // namespace tovek::io
