/*
 * Feeds a standard stream from the archive reader's files and puts an object stream on top. The
 * stream reads through the buffer it inherits, and the buffer's file handle decides whether it
 * counts as open. Reads are all or nothing, and failed seeks give -1.
 */
#include "tandry/base/pak_stream.h"

#include "framework/media/PakFileFunctions.h"

namespace tovek::tandry {

bool PakIFStreamBuf::open(const std::string& file_name) {
    // The old file goes first, so a failed open leaves none rather than the previous one.
    close();
    file_ = Lumo::PakFOpen(file_name, "rb");
    return file_ != nullptr;
}

void PakIFStreamBuf::close() { file_.reset(); }

std::streamsize PakIFStreamBuf::xsgetn(char* buffer, std::streamsize count) {
    if (!file_ || count <= 0)
        return 0;
    // One block of the whole count: a short read consumes what was left and yields nothing.
    return Lumo::PakFRead(buffer, static_cast<std::size_t>(count), 1, file_.get()) == 1 ? count : 0;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode) {
    if (!file_)
        return pos_type(off_type(-1));
    // 0, 1 and 2 are the C library's SEEK_SET, SEEK_CUR and SEEK_END.
    const int origin = direction == std::ios_base::beg ? 0 : direction == std::ios_base::cur ? 1 : 2;
    if (Lumo::PakFSeek(file_.get(), static_cast<long>(offset), origin) != 0)
        return pos_type(off_type(-1));
    return pos_type(off_type(Lumo::PakFTell(file_.get())));
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekpos(pos_type position, std::ios_base::openmode mode) {
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

PakIFStream::PakIFStream() : io::IStream(&pak_buffer) {}

PakIFStream::PakIFStream(const std::string& file_name) : io::IStream(&pak_buffer) { open(file_name); }

PakIFStream::~PakIFStream() { pak_buffer.close(); }

void PakIFStream::open(const std::string& file_name) {
    file_name_ = file_name;
    // Without a file there is no header to read; the name is kept either way.
    if (pak_buffer.open(file_name))
        read_header();
}

}  // namespace tovek::tandry
