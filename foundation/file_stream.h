#pragma once
// Object streams over files. Opening reads or writes the stream header; closing resets the
// stream, so the next file starts with fresh tags and factory ids. Save files, the user list,
// high scores, the property file and animation data pass through them.
//
//     io::OFStream out("user.dat", io::mode_out | io::mode_trunc, io::default_exception_mask);
//     out << version << name;
//     out.close();                      // raises Failure when the file could not be replaced
//
//     io::IFStream in("user.dat", io::mode_in, io::default_exception_mask);
//     in >> version >> name;
//
// An output file is replaced only on a successful close (temporary file, ".bak" of the old
// one, rename); a stream that failed while writing leaves the old file as it was. Destroying
// an open OFStream closes it, and keeps the old file when the stream had failed or when an
// exception thrown after the opening is passing (the save was left half-way).
#include <exception>
#include <string>
#include <string_view>

#include "foundation/file.h"
#include "foundation/file_buf.h"
#include "foundation/object_stream.h"
#include "foundation/output_file_buf.h"

namespace tovek::io {

// The file buffer of a file stream.
template <class Buffer>
class FStreamMixin {
public:
    bool is_open() const { return file_buffer_.is_open(); }

protected:
    Buffer file_buffer_;
};

class IFStream : public IStream, public FStreamMixin<FileBuf> {
public:
    // Closed; open() later.
    IFStream();
    // Opens the file with the mode plus in and binary; see open().
    explicit IFStream(std::string_view name, int mode = mode_in, int exception_mask = default_exception_mask);
    ~IFStream() override;

    // Closes an open file, sets the state afresh and the mask, opens the file and reads its
    // header (a file without one is read in the header-less dialect). A file that cannot be
    // opened, or whose check (platform/file_check.h) it does not match, sets failed and, when
    // the mask asks, raises a Failure naming the file and the reason.
    void open(std::string_view name, int mode = mode_in, int exception_mask = default_exception_mask);
    void close();
};

class OFStream : public OStream, public FStreamMixin<OutputFileBuf> {
public:
    OFStream();
    // Opens the file with the mode plus out and binary; see open().
    explicit OFStream(std::string_view name, int mode = mode_out | mode_trunc,
                      int exception_mask = default_exception_mask);
    // Closes an open file; a failure is logged, not raised. While an exception thrown after the
    // opening passes, the new contents are dropped and the old file stays.
    ~OFStream() override;

    // Closes an open file, sets the state afresh and the mask, starts the new contents and
    // writes the header. A failure names the path that could not be written.
    void open(std::string_view name, int mode = mode_out | mode_trunc, int exception_mask = default_exception_mask);
    // Replaces the file with what was written. When that fails the stream gets failed (raising
    // when the mask asks, naming the path that could not be written: the file, its ".bak" or
    // one of their checks) and the old file stays; a stream that had already failed keeps the
    // old file without raising again.
    void close();

private:
    void reset_output();

    int exceptions_at_open_ = 0;  // exceptions passing when the file was opened
};

// Whether a file or folder of that name exists.
bool path_exists(const std::string& path);

}  // namespace tovek::io
