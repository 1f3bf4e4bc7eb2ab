#pragma once
// Reading files through the process's archive reader (archive entries first, then the disk;
// plain disk files while no reader is registered) as a standard stream buffer and as an input
// object stream.
//
//     PakIFStream in("data/images/plant_anim.dat");
//     if (!in.is_open()) ...           // the caller reports the missing file
//     in >> count;
#include <streambuf>
#include <string>

#include "foundation/object_stream.h"
#include "framework/media/PakInterface.h"

namespace tovek::tandry {

// Every read and seek goes straight to the file; there is no buffer of its own, so
// single-character reads report the end. The file closes with close() or with the buffer.
class PakIFStreamBuf : public std::streambuf {
public:
    PakIFStreamBuf() = default;
    PakIFStreamBuf(const PakIFStreamBuf&) = delete;
    PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

    // False (no file) when the file cannot be opened.
    bool open(const std::string& file_name);
    bool is_open() const { return file_ != nullptr; }
    void close();

protected:
    // count when the whole count was read as one block, else 0; a short read still consumes
    // the bytes that were left.
    std::streamsize xsgetn(char* buffer, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    // A seek from the beginning, so streams that rewind to a remembered position work.
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    Lumo::PakFilePtr file_;
};

namespace detail {
// Constructs the buffer before the stream that reads from it.
struct PakIFStreamBufMember {
    PakIFStreamBuf pak_buffer;
};
}  // namespace detail

class PakIFStream : private detail::PakIFStreamBufMember, public io::IStream {
public:
    PakIFStream();
    // Opens the file and, when it opened, reads the stream's header.
    explicit PakIFStream(const std::string& file_name);
    ~PakIFStream() override;

    void open(const std::string& file_name);
    bool is_open() const { return pak_buffer.is_open(); }
    std::string name() const override { return file_name_; }

private:
    std::string file_name_;
};

}  // namespace tovek::tandry
