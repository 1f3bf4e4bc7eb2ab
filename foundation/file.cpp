/*
 * Opens, reads, writes and positions files through the platform layer, translating line ends on
 * text input. AbstractFile's open() and close() wrap the virtual open_impl() and close_impl() and
 * keep mode_ and path_; a nonzero mode_ is what marks a file as open. The mode picks a row of the
 * open table once, at opening, and is consulted again by read() for translation and by write() for
 * appending. read(), write(), flush() and close_impl() report failures through fail(), which keeps
 * the error in last_error_ and logs it.
 */
#include "foundation/file.h"

#include <cerrno>
#include <cstring>

#include "foundation/log.h"
#include "platform/error.h"

namespace tovek::io {

namespace {

constexpr char ctrl_z = 26;

struct OpenRule {
    platform::Access access = platform::Access::Read;
    platform::Disposition disposition = platform::Disposition::OpenExisting;
    // Asks open_impl() to truncate after opening. in|out|trunc depends on it, because its
    // disposition is the same OpenAlways with which in|out keeps the contents.
    bool cut = false;
};

// The open table; false for modes that cannot be opened.
bool open_rule(int mode, OpenRule& rule) {
    using platform::Access;
    using platform::Disposition;
    // The ate and binary bits do not change how the file is opened: 33 (in|binary) is looked up as
    // 1, 42 (out|app|binary) as 10. Other bits stay, so in|app (9) or a mode with mode_checked is
    // refused.
    switch (mode & ~(mode_ate | mode_binary)) {
    case mode_in: rule = {Access::Read, Disposition::OpenExisting, false}; return true;
    case mode_out:
    case mode_out | mode_app: rule = {Access::Write, Disposition::OpenAlways, false}; return true;
    case mode_in | mode_out: rule = {Access::ReadWrite, Disposition::OpenAlways, false}; return true;
    case mode_out | mode_trunc: rule = {Access::Write, Disposition::CreateAlways, true}; return true;
    case mode_in | mode_out | mode_trunc:
        rule = {Access::ReadWrite, Disposition::OpenAlways, true};
        return true;
    default: return false;
    }
}

platform::SeekOrigin to_platform(SeekFrom origin) {
    switch (origin) {
    case SeekFrom::begin: return platform::SeekOrigin::Begin;
    case SeekFrom::current: return platform::SeekOrigin::Current;
    default: return platform::SeekOrigin::End;
    }
}

}  // namespace

AbstractFile::AbstractFile() = default;

int AbstractFile::page_size() {
    // The platform layer offers no page-size query; every Linux target the program runs on
    // uses 4096-byte pages, which is also the size buffers fall back to.
    return 4096;
}

bool AbstractFile::open(std::string_view name, int mode) {
    // open_impl() runs before mode_ is set, so it must work from its argument. A failed open
    // leaves mode and name as they were.
    if (!open_impl(name, mode)) return false;
    mode_ = mode;
    path_.assign(name);
    return true;
}

bool AbstractFile::close() {
    if (!is_open() || !close_impl()) return false;
    mode_ = 0;
    path_.clear();
    return true;
}

std::size_t AbstractFile::output_size(const char* begin, const char* end) const {
    std::size_t size = static_cast<std::size_t>(end - begin);
    if (!(mode_ & mode_binary)) {
        // In text mode "a\nb\n" counts as 4 + 2 = 6 bytes, in binary mode as 4.
        for (const char* p = begin; p != end; ++p) size += *p == '\n';
    }
    return size;
}

File::~File() {
    // Has to happen here: once the base destructor runs, the File part is gone and close_impl() no
    // longer reaches this class.
    if (is_open()) close();
}

void File::fail(const char* what) {
    // A failure that left no thread error is recorded as EIO, not as code 0.
    last_error_.set_code(platform::last_error() ? platform::last_error() : EIO);
    io_error_log.default_stream() << what << last_error_ << std::endl;
}

bool File::open_impl(std::string_view name, int mode) {
    if (is_open()) return false;
    OpenRule rule;
    if (!open_rule(mode, rule)) {
        platform::set_last_error(EINVAL);
        last_error_.set_code(EINVAL);
        return false;
    }
    // Held in a local until the cut and the move to the end have worked, so a failed open does not
    // touch file_ or owned_.
    platform::File opened = platform::File::open(name, rule.access, rule.disposition);
    bool ok = opened.valid();
    if (ok && rule.cut) ok = opened.truncate(0);
    if (ok && (mode & mode_ate)) ok = opened.seek(0, platform::SeekOrigin::End) >= 0;
    if (!ok) {
        // Taken before close(), which may change the thread's error.
        last_error_.set_code(platform::last_error() ? platform::last_error() : EIO);
        opened.close();
        std::string text(1, '\'');
        text.append(name).append("' open failed: ");
        // A failed open with the in bit, in|out included, is only a warning; a failed write-only
        // open is an error.
        if (mode & mode_in) {
            io_warning_log.open(1) << text << last_error_ << std::endl;
        } else {
            io_error_log.default_stream() << text << last_error_ << std::endl;
        }
        return false;
    }
    file_ = std::move(opened);
    owned_ = true;
    io_info_log.open(5) << "'" << name << "' file opened." << std::endl;
    return true;
}

bool File::attach(int descriptor, int mode) {
    if (is_open() || descriptor < 0) return false;
    file_ = platform::File::attach(descriptor);
    if (!file_.valid()) return false;
    owned_ = false;
    // Stored without consulting the open table. It must be nonzero, or is_open() would not see the
    // attached file.
    mode_ = mode;
    path_.clear();
    return true;
}

bool File::close_impl() {
    const bool owned = owned_;
    owned_ = false;
    if (!file_.valid()) return false;
    if (!owned) {
        file_.close();  // only forgets a foreign descriptor
        file_ = platform::File();
        return true;
    }
    const bool closed = file_.close();
    file_ = platform::File();
    if (!closed) fail("close failed: ");
    return closed;
}

std::int64_t File::size() {
    const std::int64_t size = file_.size();
    // A failure looks like an empty file here; seek() asks file_ directly to tell the two apart.
    return size < 0 ? 0 : size;
}

bool File::flush() {
    if (!is_open()) return false;
    if (file_.flush()) return true;
    fail("flush failed: ");
    return false;
}

std::int64_t File::read(void* buffer, std::size_t count) {
    for (;;) {
        const std::int64_t got = file_.read(buffer, count);
        if (got < 0) {
            fail("reading failed: ");
            return -1;
        }
        if ((mode_ & mode_binary) || got == 0) return got;
        bool stopped = false;
        // With count 1 on CR LF, the first pass drops the CR and delivers 0, and the second reads
        // the LF and delivers 1. stopped marks the 0 that really is the end.
        const std::int64_t delivered = translate_text(static_cast<char*>(buffer), got, stopped);
        // A read of one byte that was a dropped carriage return delivers nothing without being
        // at the end: read on, so that nobody takes it for the end of the file.
        if (delivered > 0 || stopped) return delivered;
    }
}

// Text mode: CR LF becomes LF (also across the end of one read, by looking one byte ahead),
// and a byte 26 ends the data for good: the file position stays on it.
std::int64_t File::translate_text(char* data, std::int64_t count, bool& stopped) {
    // Translates in place: out never passes in, so a store only hits bytes already examined. The 4
    // bytes "a\r\nb" become the 3 bytes "a\nb".
    std::int64_t out = 0;
    for (std::int64_t in = 0; in < count; ++in) {
        const char c = data[in];
        if (c == ctrl_z) {
            // With 10 bytes read and the 26 at index 3, this moves 3 - 10 = -7, back onto the 26,
            // so the next read meets it first and again returns 0.
            file_.seek(in - count, platform::SeekOrigin::Current);
            stopped = true;
            return out;
        }
        if (c == '\r') {
            if (in + 1 < count) {
                if (data[in + 1] == '\n') continue;
            } else {
                char next = 0;
                const std::int64_t ahead = file_.read(&next, 1);
                if (ahead == 1) {
                    // The byte looked at is given back, so the next read delivers the LF. A CR
                    // before another byte or at the end of the file is kept.
                    file_.seek(-1, platform::SeekOrigin::Current);
                    if (next == '\n') continue;
                }
            }
        }
        data[out++] = c;
    }
    return out;
}

std::int64_t File::write(const void* data, std::size_t count) {
    const char* bytes = static_cast<const char*>(data);
    // Repeated before each write, even an empty one, because a seek may have moved the position
    // since the last.
    if ((mode_ & mode_app) && file_.seek(0, platform::SeekOrigin::End) < 0) {
        fail("writing failed: ");
        return 0;
    }
    if (count == 0) return 0;
    // The platform keeps writing until everything is written or a write fails.
    const std::int64_t written = file_.write(bytes, count);
    if (written == static_cast<std::int64_t>(count)) return written;
    fail("writing failed: ");
    return written < 0 ? 0 : written;
}

std::int64_t File::seek(std::int64_t distance, SeekFrom origin) {
    // to_platform() would turn an unknown origin into End, so it is refused first. The refusals in
    // this method neither log nor change last_error_.
    if (origin != SeekFrom::begin && origin != SeekFrom::current && origin != SeekFrom::end) return -1;
    if (origin == SeekFrom::begin && distance < 0) return -1;
    if (origin == SeekFrom::end) {
        const std::int64_t size = file_.size();
        // With a size of 100, a distance of -100 reaches the start and -120 is refused.
        if (size < 0 || size + distance < 0) return -1;
    }
    return file_.seek(distance, to_platform(origin));
}

}  // namespace tovek::io
