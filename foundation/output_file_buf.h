#pragma once
// An output stream buffer that collects the new contents of a file in memory and replaces the
// file safely when it is closed: temporary file beside it, synced, the old file kept as
// ".bak", then renamed over it. Until then, and whenever a step fails, the old file stays as
// it was; a failed close is reported by its result, so a cut file is never taken for saved.
//
//     OutputFileBuf buffer;
//     if (buffer.open("save.dat", mode_out | mode_trunc)) {
//         buffer.sputn(bytes, count);
//         if (!buffer.close()) report(*buffer.error_info());
//     }
//
// Seeking moves within the contents written so far, which is what object streams need to fill
// in body lengths.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/exception.h"
#include "foundation/file_buf.h"

namespace platform {
class AtomicFileWriter;
}

namespace tovek::io {

class OutputFileBuf : public StreamBufEx {
public:
    OutputFileBuf();
    ~OutputFileBuf() override;  // abandons contents that were not closed
    OutputFileBuf(const OutputFileBuf&) = delete;
    OutputFileBuf& operator=(const OutputFileBuf&) = delete;

    // Starts the new contents. With mode_trunc they start empty; otherwise they start as the
    // file's present contents (when it exists), written over from the start, or from the end
    // with mode_ate or mode_app. With mode_checked the file's check is written beside it. The
    // temporary file is made here, so a folder that cannot be written fails now. This buffer,
    // or null (see error_info).
    OutputFileBuf* open(std::string_view name, int mode);
    // Writes the contents out and replaces the file. This buffer, or null when any step failed.
    OutputFileBuf* close();
    // Drops the contents; the file stays as it was.
    void abandon();

    bool is_open() const { return writer_ != nullptr; }
    std::size_t size() const { return data_.size(); }

    const ErrorInfo* error_info() const override { return &error_; }
    const char* file_name() const override { return name_.c_str(); }
    // After a failed open or close: the system path that could not be written (the file, its
    // ".bak", or one of their checks).
    const std::string& failed_path() const { return failed_path_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::string name_;
    std::string failed_path_;
    std::unique_ptr<platform::AtomicFileWriter> writer_;
    std::string data_;
    std::size_t position_ = 0;
    SystemErrorInfo error_;
};

}  // namespace tovek::io
