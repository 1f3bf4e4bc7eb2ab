/*
 * Collects everything written in the string data_, with position_ as the single write point, and
 * works on the file only in open, close and abandon. A non-null writer_ is what makes the buffer
 * open: open sets it as its last step, writing and seeking refuse without it, and close and
 * abandon drop it. position_ never exceeds the size of data_, so the contents have no gaps.
 */
#include "foundation/output_file_buf.h"

#include <cstring>
#include <ostream>

#include "foundation/file.h"
#include "foundation/log.h"
#include "platform/error.h"
#include "platform/files.h"

namespace tovek::io {

OutputFileBuf::OutputFileBuf() = default;

OutputFileBuf::~OutputFileBuf() { abandon(); }

OutputFileBuf* OutputFileBuf::open(std::string_view name, int mode) {
    if (is_open()) return nullptr;
    name_.assign(name);
    // Set as the default for a failure; the writer's own failed path replaces it below when it has
    // one.
    failed_path_ = platform::to_system_path(name);
    data_.clear();
    position_ = 0;
    if (!(mode & mode_trunc) && platform::exists(name)) {
        auto contents = platform::read_file(name);
        if (!contents) {
            error_.set_code(platform::last_error());
            io_error_log.default_stream() << "reading failed: " << error_ << " ('" << name_ << "')" << std::endl;
            return nullptr;
        }
        data_.assign(contents->begin(), contents->end());
        // mode_app matters only here: a later seek still moves the position, and writes follow it.
        if (mode & (mode_ate | mode_app)) position_ = data_.size();
    }
    auto writer = std::make_unique<platform::AtomicFileWriter>(
        name_, platform::Backup::Replace, (mode & mode_checked) ? platform::Check::Write : platform::Check::None);
    if (!writer->ok()) {
        error_.set_code(platform::last_error());
        if (!writer->failed_path().empty()) failed_path_ = writer->failed_path();
        io_error_log.default_stream() << "open failed: " << error_ << " ('" << name_ << "')" << std::endl;
        data_.clear();
        return nullptr;
    }
    writer_ = std::move(writer);
    return this;
}

OutputFileBuf* OutputFileBuf::close() {
    if (!writer_) return nullptr;
    const bool written = writer_->write(data_.data(), data_.size()) && writer_->commit();
    if (!written) {
        // The error code is fetched before logging, which could change it.
        error_.set_code(platform::last_error());
        if (!writer_->failed_path().empty()) failed_path_ = writer_->failed_path();
        io_error_log.default_stream() << "writing failed: " << error_ << " ('" << failed_path_ << "')" << std::endl;
    }
    // Dropped after a failure too, so a failed close cannot be tried again without a new open.
    writer_.reset();
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
    return written ? this : nullptr;
}

void OutputFileBuf::abandon() {
    if (writer_) writer_->abandon();
    writer_.reset();
    data_.clear();
    position_ = 0;
}

OutputFileBuf::int_type OutputFileBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

// Overwrites in place and grows data_ only by the overhang: with 10 characters and position 8,
// writing 5 gives size 13 and position 13.
std::streamsize OutputFileBuf::xsputn(const char* data, std::streamsize count) {
    if (!writer_ || count <= 0) return 0;
    const auto n = static_cast<std::size_t>(count);
    if (position_ + n > data_.size()) data_.resize(position_ + n);
    std::memcpy(data_.data() + position_, data, n);
    position_ += n;
    return count;
}

OutputFileBuf::pos_type OutputFileBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode which) {
    if (!writer_ || !(which & std::ios_base::out)) return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur) base = static_cast<off_type>(position_);
    if (direction == std::ios_base::end) base = static_cast<off_type>(data_.size());
    return seekpos(pos_type(base + offset), which);
}

OutputFileBuf::pos_type OutputFileBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    const off_type target = off_type(position);
    // The end itself is a valid target, so writing can go on there; anything beyond would leave a
    // gap.
    if (!writer_ || !(which & std::ios_base::out) || target < 0 || target > static_cast<off_type>(data_.size())) {
        return pos_type(off_type(-1));
    }
    position_ = static_cast<std::size_t>(target);
    return position;
}

}  // namespace tovek::io
