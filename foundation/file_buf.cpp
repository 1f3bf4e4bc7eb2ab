/*
 * Buffers characters between a standard stream and an AbstractFile, in one direction at a time.
 * overflow() starts output and underflow() starts input; each refuses while the other is active,
 * until a seek or close goes through reset(). Put-back characters that differ from those in the
 * get area go to a small area of their own, while the get area's pointers are saved. Pending
 * output leaves through write_pending(), whether a full buffer, a sync, a seek or a close asks for
 * it. FileBuf adds the File itself and the order in which the two are shut down.
 */
#include "foundation/file_buf.h"

#include <algorithm>

namespace tovek::io {

namespace {

constexpr std::size_t minimum_buffer = 4096;

std::size_t internal_buffer_size() {
    const std::size_t page = static_cast<std::size_t>(AbstractFile::page_size());
    // Rounds up to whole pages: with 4096-byte pages, 8191 / 4096 * 4096 = 4096; a page of 16384
    // would give 16384.
    return (minimum_buffer + page - 1) / page * page;
}

}  // namespace

BasicFileBuf::BasicFileBuf(AbstractFile* file) : file_(file) {}

BasicFileBuf::~BasicFileBuf() {
    // Only pending output touches the file: a FileBuf has closed (and destroyed) its file by now.
    if (output_) write_pending(nullptr, 0);
}

const ErrorInfo* BasicFileBuf::error_info() const { return file_ ? file_->error_info() : nullptr; }

bool BasicFileBuf::ensure_buffer() {
    // The buffer is chosen once, at the first input or output, and reset() keeps it.
    if (buffer_) return true;
    if (given_buffer_) {
        buffer_ = given_buffer_;
        buffer_size_ = given_size_;
    } else if (unbuffered_) {
        // One character leaves a put area of size 0, so each character written passes through
        // overflow() to the file.
        buffer_ = &single_char_;
        buffer_size_ = 1;
    } else {
        buffer_size_ = internal_buffer_size();
        owned_buffer_ = std::make_unique<char[]>(buffer_size_);
        buffer_ = owned_buffer_.get();
    }
    return true;
}

bool BasicFileBuf::write_pending(const char* extra, std::size_t extra_count) {
    // The put area is the buffer less one character, so one extra character always fits.
    char* end = pptr();
    if (extra_count) *end++ = *extra;
    const std::size_t count = static_cast<std::size_t>(end - pbase());
    // setp() moves only the pointers, so the count bytes are still at buffer_ for the write below.
    // A 4096-byte buffer has a put area of 4095 and, with the extra character, writes 4096 at
    // once.
    setp(buffer_, buffer_ + buffer_size_ - 1);
    if (count == 0) return true;
    const std::int64_t written = file_->write(buffer_, count);
    if (written != static_cast<std::int64_t>(count)) {
        error_ = true;
        setp(nullptr, nullptr);  // no further output until a seek or a close
        return false;
    }
    return true;
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
    const bool eof = traits_type::eq_int_type(c, traits_type::eof());
    if (!output_) {
        // After reading, the file position lies ahead of the reader, so a seek must come before
        // the first write.
        if (error_ || input_ || putback_ || !is_open() || !(file_->mode() & mode_out)) {
            return traits_type::eof();
        }
        ensure_buffer();
        output_ = true;
        setp(buffer_, buffer_ + buffer_size_ - 1);
        if (eof) return traits_type::not_eof(c);
        // False for a one-character buffer; c then goes straight to write_pending() below.
        if (pptr() < epptr()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
            return c;
        }
    }
    if (error_) return traits_type::eof();
    const char extra = traits_type::to_char_type(c);
    // Called with eof, this only writes out what is pending.
    if (!write_pending(&extra, eof ? 0 : 1)) return traits_type::eof();
    return traits_type::not_eof(c);
}

void BasicFileBuf::leave_putback() {
    if (!putback_) return;
    putback_ = false;
    setg(saved_eback_, saved_gptr_, saved_egptr_);
}

BasicFileBuf::int_type BasicFileBuf::underflow() {
    if (putback_) {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        leave_putback();
    }
    // Once the putback area is used up, the restored get area may still hold unread characters,
    // which come before a new read.
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error_ || output_ || !is_open() || !(file_->mode() & mode_in)) return traits_type::eof();
    ensure_buffer();
    input_ = true;
    const std::int64_t got = file_->read(buffer_, buffer_size_);
    // The end of the data and a failed read both give eof. The get area stays used up, so the next
    // call asks the file again.
    if (got <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
    const bool eof = traits_type::eq_int_type(c, traits_type::eof());
    // When the character matches, or none is named, stepping back is enough and the buffer is not
    // changed.
    if (gptr() && eback() < gptr() && (eof || gptr()[-1] == traits_type::to_char_type(c))) {
        gbump(-1);
        return traits_type::not_eof(c);
    }
    if (eof || error_ || output_) return traits_type::eof();
    if (putback_) {
        if (eback() == gptr()) return traits_type::eof();  // the putback area is full
        gbump(-1);
        *gptr() = traits_type::to_char_type(c);
        return c;
    }
    if (gptr() != eback()) return traits_type::eof();  // only at the start of the get area
    saved_eback_ = eback();
    saved_gptr_ = gptr();
    saved_egptr_ = egptr();
    putback_ = true;
    // Filled from the back: the first character goes to index 7, the eighth to index 0, and a
    // ninth is refused. Before any read the saved pointers are null, and restoring them makes
    // underflow() read the file.
    char* last = putback_area_ + putback_size - 1;
    *last = traits_type::to_char_type(c);
    setg(putback_area_, last, putback_area_ + putback_size);
    return c;
}

int BasicFileBuf::sync() {
    if (output_ && !write_pending(nullptr, 0)) return -1;
    return 0;
}

std::streambuf* BasicFileBuf::setbuf(char* buffer, std::streamsize size) {
    // Once a buffer is in use the stream pointers may point into it. The refusal outlasts a seek
    // or close, since buffer_ stays set.
    if (started()) return nullptr;
    if (buffer && size > 0) {
        // Only the pointer is kept, so the caller's memory must last as long as this buffer uses
        // it.
        given_buffer_ = buffer;
        given_size_ = static_cast<std::size_t>(size);
        unbuffered_ = false;
    } else if (!buffer && size == 0) {
        given_buffer_ = nullptr;
        unbuffered_ = true;
    } else {
        return nullptr;
    }
    return this;
}

std::int64_t BasicFileBuf::logical_position() {
    const std::int64_t position = file_->seek(0, SeekFrom::current);
    if (position < 0) return -1;
    if (output_) return position + static_cast<std::int64_t>(file_->output_size(pbase(), pptr()));
    // The file stands at the end of what was read, so unread characters are subtracted. In binary
    // mode, with 4096 bytes read and 100 consumed, that is 4096 - 3996 = 100; two characters put
    // back at the start of a get area count on top of it.
    std::int64_t unread = 0;
    if (putback_) {
        unread += static_cast<std::int64_t>(file_->output_size(gptr(), egptr()));
        if (saved_gptr_) unread += static_cast<std::int64_t>(file_->output_size(saved_gptr_, saved_egptr_));
    } else if (input_ && gptr()) {
        unread += static_cast<std::int64_t>(file_->output_size(gptr(), egptr()));
    }
    // Characters put back at the very start of the file would give a negative position.
    return std::max<std::int64_t>(position - unread, 0);
}

void BasicFileBuf::reset() {
    input_ = output_ = putback_ = false;
    error_ = false;
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
}

bool BasicFileBuf::finish() {
    const bool written = !output_ || write_pending(nullptr, 0);
    // Done even when the write failed, so the buffer returns to its start state and only the
    // result tells of the loss.
    reset();
    return written;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode) {
    if (!is_open()) return pos_type(off_type(-1));
    // In text mode characters and file bytes do not match one to one, so only offset 0 is taken:
    // the current position, the start or the end.
    if (offset != 0 && !(file_->mode() & mode_binary)) return pos_type(off_type(-1));
    if (output_ && !write_pending(nullptr, 0)) return pos_type(off_type(-1));
    error_ = false;
    // A move within the get area only moves the get position.
    if (direction == std::ios_base::cur && input_ && !putback_ && gptr() && offset >= eback() - gptr() &&
        offset <= egptr() - gptr()) {
        // With 100 of 4096 characters consumed, offsets from -100 to 3996 stay in the buffer and
        // the file is not moved.
        setg(eback(), gptr() + offset, egptr());
        return pos_type(logical_position());
    }
    std::int64_t target = -1;
    if (direction == std::ios_base::beg) {
        target = file_->seek(offset, SeekFrom::begin);
    } else if (direction == std::ios_base::cur) {
        // The file is ahead of the reader, so a relative move is made absolute: in binary mode,
        // reader at 100 and offset 5000 seek to 5100, not to 4096 + 5000.
        const std::int64_t here = logical_position();
        if (here >= 0) target = here + offset < 0 ? -1 : file_->seek(here + offset, SeekFrom::begin);
    } else {
        target = file_->seek(offset, SeekFrom::end);
    }
    if (target < 0) return pos_type(off_type(-1));
    // Only after the seek has worked, so a failed one keeps the get area. From here either reading
    // or writing may start.
    reset();
    return pos_type(target);
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode) {
    if (!is_open()) return pos_type(off_type(-1));
    if (output_ && !write_pending(nullptr, 0)) return pos_type(off_type(-1));
    error_ = false;
    // Unlike seekoff(), this takes a nonzero position in text mode too, so that a position
    // obtained earlier can be returned to.
    const std::int64_t target = file_->seek(off_type(position), SeekFrom::begin);
    if (target < 0) return pos_type(off_type(-1));
    reset();
    return pos_type(target);
}

std::streamsize BasicFileBuf::showmanyc() {
    if (!is_open() || output_ || error_) return -1;
    if (putback_) return egptr() - gptr();
    const std::int64_t position = file_->seek(0, SeekFrom::current);
    const std::int64_t size = file_->size();
    if (position < 0) return -1;
    // Counts bytes of the file, before any text translation.
    return static_cast<std::streamsize>(std::max<std::int64_t>(size - position, 0));
}

void BasicFileBuf::imbue(const std::locale&) {
    // Only the identity conversion exists, so a new locale changes nothing; after the first
    // input or output it would not be taken anyway.
}

// The base only stores the address, which is valid although own_file_ is constructed after it.
FileBuf::FileBuf() : BasicFileBuf(&own_file_) {}

// A refused descriptor raises nothing; is_open() is then false.
FileBuf::FileBuf(int descriptor, int mode) : BasicFileBuf(&own_file_) { own_file_.attach(descriptor, mode); }

FileBuf::~FileBuf() {
    // own_file_ is destroyed before the base destructor runs, so pending output has to be written
    // here.
    if (own_file_.is_open()) close();
}

FileBuf* FileBuf::open(std::string_view name, int mode) {
    if (own_file_.is_open() || !own_file_.open(name, mode)) return nullptr;
    // Clears modes and areas left from before, such as characters put back while no file was open.
    finish();
    set_name(std::string(name));
    return this;
}

FileBuf* FileBuf::close() {
    // Comes before the close because pending output needs the open file. The file is closed even
    // if this fails.
    const bool written = finish();
    const bool closed = own_file_.close();
    return written && closed ? this : nullptr;
}

}  // namespace tovek::io
