/*
 * Puts POSIX descriptors, path calls and read-only mappings behind small types and plain
 * functions. Failures show in the result, and the errno value behind them is stored through
 * set_last_error(). File holds a descriptor together with whether it has to close it; reading,
 * copying and mapping whole files are built on it. Functions that open something return an empty
 * object on failure, so valid() comes first and last_error() after it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/posix_util.h"

namespace platform {

using posix::fail_with;
using posix::fail_with_errno;
using posix::retry_on_interrupt;

// Translating a path twice gives the same result; copy_file() relies on this when it passes
// translated paths to File::open().
std::string to_system_path(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// File

File::~File() {
    if (fd_ < 0) return;
    // Cleaning up after a failure must not replace the error that caller is about to read.
    const int error = last_error();
    close();
    set_last_error(error);
}

// The source is left with -1 and unowned, so its destructor returns early and the descriptor is
// closed only once.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test, self-assignment would close the file and then take back its own -1.
    if (this != &other) {
        if (fd_ >= 0) {
            const int error = last_error();
            close();
            set_last_error(error);
        }
        fd_ = std::exchange(other.fd_, -1);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

File File::open(std::string_view path, Access access, Disposition disposition) {
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::Read: flags |= O_RDONLY; break;
        case Access::Write: flags |= O_WRONLY; break;
        case Access::ReadWrite: flags |= O_RDWR; break;
    }
    switch (disposition) {
        case Disposition::OpenExisting: break;
        case Disposition::OpenAlways: flags |= O_CREAT; break;
        case Disposition::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
        // O_EXCL makes the existence check and the creation one step, and refuses even a symbolic
        // link that leads nowhere.
        case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    }
    // Stays invalid until the checks below are passed, so an early return hands back a File whose
    // valid() is false.
    File file;
    const std::string system_path = to_system_path(path);
    // A pipe opened for reading would wait for a writer, and some devices for their line: the
    // open never waits, and the reads that follow wait as they would have.
    int fd = retry_on_interrupt([&] { return ::open(system_path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666); });
    if (fd < 0) {
        set_last_error(errno);
        return file;
    }
    // A folder opens for reading on Linux; as a file it is of no use to anyone.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        set_last_error(EISDIR);
        return file;
    }
    // O_NONBLOCK was wanted for the open alone. Left on, a later read of an empty pipe could fail
    // with EAGAIN instead of waiting.
    if (const int status = ::fcntl(fd, F_GETFL); status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    file.fd_ = fd;
    file.owned_ = true;
    return file;
}

// Opens first and inspects the descriptor afterwards, so the kind and size tested belong to the
// very file that will be read, even if the path is replaced meanwhile.
File File::open_regular(std::string_view path, std::uint64_t limit) {
    const std::string system_path = to_system_path(path);
    File file;
    const int fd =
        retry_on_interrupt([&] { return ::open(system_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    struct stat info {};
    if (fd < 0) {
        // A socket cannot be opened at all (ENXIO): as anything else that is no file, it is refused.
        const int error = errno;
        // A socket is found by stat and is not regular, so its ENXIO becomes EINVAL. A missing
        // file keeps ENOENT because stat fails too, and an unreadable regular file keeps EACCES.
        set_last_error(::stat(system_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) ? EINVAL : error);
        return file;
    }
    int error = 0;
    // The kind is tested before the size, so a folder gives EINVAL whatever its size. With a limit
    // of 10, a file of 10 bytes passes and one of 11 gives EFBIG.
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else if (static_cast<std::uint64_t>(info.st_size) > limit)
        error = EFBIG;
    if (error != 0) {
        ::close(fd);
        set_last_error(error);
        return file;
    }
    if (const int status = ::fcntl(fd, F_GETFL); status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    file.fd_ = fd;
    file.owned_ = true;
    return file;
}

File File::attach(int descriptor) {
    File file;
    // F_GETFD changes nothing and fails on a number that is not open, so such a number is refused
    // here rather than at the first read.
    if (descriptor < 0 || ::fcntl(descriptor, F_GETFD) == -1) {
        set_last_error(EBADF);
        return file;
    }
    file.fd_ = descriptor;
    file.owned_ = false;
    return file;
}

// Makes one successful read call, which may return fewer bytes than asked; callers that want
// everything loop until 0, as read_file() does.
std::int64_t File::read(void* buffer, std::size_t count) {
    if (fd_ < 0) {
        set_last_error(EBADF);
        return -1;
    }
    if (count > SSIZE_MAX) count = SSIZE_MAX;
    ssize_t got = retry_on_interrupt([&] { return ::read(fd_, buffer, count); });
    if (got < 0) {
        set_last_error(errno);
        return -1;
    }
    return got;
}

std::int64_t File::write(const void* data, std::size_t count) {
    if (fd_ < 0) {
        set_last_error(EBADF);
        return -1;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    // One call may take only part of the data. If the first takes 6 of 10 bytes, the second starts
    // at bytes + 6 with a chunk of 4; should that fail, the result is 6 with the error set. A
    // count of 0 returns 0 without a system call.
    while (done < count) {
        std::size_t chunk = count - done;
        if (chunk > SSIZE_MAX) chunk = SSIZE_MAX;
        ssize_t put = retry_on_interrupt([&] { return ::write(fd_, bytes + done, chunk); });
        if (put < 0) {
            set_last_error(errno);
            return done == 0 ? -1 : static_cast<std::int64_t>(done);
        }
        if (put == 0) {  // no progress and no error: treat as a full device
            set_last_error(ENOSPC);
            return done == 0 ? -1 : static_cast<std::int64_t>(done);
        }
        done += static_cast<std::size_t>(put);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::seek(std::int64_t offset, SeekOrigin origin) {
    if (fd_ < 0) {
        set_last_error(EBADF);
        return -1;
    }
    int whence = SEEK_SET;
    switch (origin) {
        case SeekOrigin::Begin:
            // Only from the beginning is a negative offset wrong by itself; from the other origins
            // it may still lead to a valid position.
            if (offset < 0) {
                set_last_error(EINVAL);
                return -1;
            }
            whence = SEEK_SET;
            break;
        case SeekOrigin::Current: whence = SEEK_CUR; break;
        case SeekOrigin::End: whence = SEEK_END; break;
    }
    // lseek itself refuses a position before the start and leaves the position alone.
    off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (position < 0) {
        set_last_error(errno);
        return -1;
    }
    return position;
}

std::int64_t File::tell() { return seek(0, SeekOrigin::Current); }

// Asks the descriptor instead of seeking to the end, so the read position stays where it is.
std::int64_t File::size() {
    if (fd_ < 0) {
        set_last_error(EBADF);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        set_last_error(errno);
        return -1;
    }
    return info.st_size;
}

bool File::truncate(std::int64_t length) {
    if (fd_ < 0) return fail_with(EBADF);
    if (length < 0) return fail_with(EINVAL);
    if (retry_on_interrupt([&] { return ::ftruncate(fd_, static_cast<off_t>(length)); }) != 0)
        return fail_with_errno();
    return true;
}

bool File::flush() {
    if (fd_ < 0) return fail_with(EBADF);
    if (retry_on_interrupt([&] { return ::fsync(fd_); }) != 0) return fail_with_errno();
    return true;
}

bool File::close() {
    if (fd_ < 0) return fail_with(EBADF);
    // The number is forgotten before the system call, so a second close() or the destructor cannot
    // close a descriptor that has since been given to another file.
    int fd = std::exchange(fd_, -1);
    // For an attached descriptor the object is emptied and the caller's descriptor stays open.
    if (!std::exchange(owned_, false)) return true;
    // The descriptor is gone after close() even when it reports EINTR: never retry.
    if (::close(fd) != 0 && errno != EINTR) return fail_with_errno();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Information about paths

std::optional<FileInfo> file_info(std::string_view path) {
    struct stat st {};
    // lstat describes a final link itself: is_directory stays false for a link to a folder, and
    // size is the length of the link's text.
    if (::lstat(to_system_path(path).c_str(), &st) != 0) {
        set_last_error(errno);
        return std::nullopt;
    }
    FileInfo info;
    info.is_directory = S_ISDIR(st.st_mode);
    info.is_symlink = S_ISLNK(st.st_mode);
    info.is_regular = S_ISREG(st.st_mode);
    info.read_only = (st.st_mode & S_IWUSR) == 0;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.modified_time = st.st_mtime;
    info.modified_nanoseconds = st.st_mtim.tv_nsec;
    return info;
}

bool exists(std::string_view path) {
    struct stat st {};
    // A link that leads nowhere counts as existing here, while is_directory() follows links.
    if (::lstat(to_system_path(path).c_str(), &st) != 0) return fail_with_errno();
    return true;
}

bool is_directory(std::string_view path) {
    struct stat st {};
    if (::stat(to_system_path(path).c_str(), &st) != 0) return fail_with_errno();
    if (!S_ISDIR(st.st_mode)) return fail_with(ENOTDIR);
    return true;
}

bool set_read_only(std::string_view path, bool read_only) {
    const std::string system_path = to_system_path(path);
    struct stat st {};
    if (::stat(system_path.c_str(), &st) != 0) return fail_with_errno();
    mode_t mode = st.st_mode & 07777;
    // Setting clears the write bit for owner, group and others, but unsetting gives it back to the
    // owner alone: 0664 becomes 0444, and then 0644.
    mode = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (::chmod(system_path.c_str(), mode) != 0) return fail_with_errno();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Folders and whole files

bool make_directory(std::string_view path) {
    const std::string system_path = to_system_path(path);
    // Trying first and looking only on EEXIST means that a folder made meanwhile by another
    // process counts as success.
    if (::mkdir(system_path.c_str(), 0777) == 0) return true;
    int error = errno;
    struct stat st {};
    if (error == EEXIST && ::stat(system_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    return fail_with(error == EEXIST ? ENOTDIR : error);
}

bool make_directories(std::string_view path) {
    const std::string system_path = to_system_path(path);
    // The loop would not run for an empty path, and the call would look like a success.
    if (system_path.empty()) return fail_with(ENOENT);
    std::size_t position = 0;
    while (position < system_path.size()) {
        std::size_t slash = system_path.find('/', position);
        if (slash == std::string::npos) slash = system_path.size();
        if (slash > position) {  // skips the root and doubled separators
            // Prefixes grow from the start of the path, so outer levels come first. For "a//b" the
            // first round makes "a", the second finds an empty part and the third makes "a//b". On
            // failure the levels already made stay.
            if (!make_directory(std::string_view(system_path).substr(0, slash))) return false;
        }
        position = slash + 1;
    }
    return true;
}

bool remove_file(std::string_view path) {
    if (::unlink(to_system_path(path).c_str()) != 0) return fail_with_errno();
    return true;
}

bool remove_directory(std::string_view path) {
    if (::rmdir(to_system_path(path).c_str()) != 0) return fail_with_errno();
    return true;
}

bool rename_file(std::string_view from, std::string_view to) {
    if (::rename(to_system_path(from).c_str(), to_system_path(to).c_str()) != 0) return fail_with_errno();
    return true;
}

// Fills a temporary file and gives it the target's name only when it is complete, so a failed copy
// leaves an existing target as it was.
bool copy_file(std::string_view from, std::string_view to, bool overwrite) {
    const std::string source_path = to_system_path(from);
    const std::string target_path = to_system_path(to);
    File source = File::open(source_path, Access::Read, Disposition::OpenExisting);
    if (!source.valid()) return false;
    struct stat source_info {};
    if (::fstat(source.descriptor(), &source_info) != 0) return fail_with_errno();
    struct stat target_info {};
    // An early answer that spares the copying; a target that appears later is caught by the
    // no-replace rename or the link below.
    if (!overwrite && ::lstat(target_path.c_str(), &target_info) == 0) return fail_with(EEXIST);

    std::string temp_path;
    // In the target's own folder, because rename cannot move a file to another file system.
    File temp = posix::create_temp_beside(target_path, temp_path);
    if (!temp.valid()) return false;
    // The error arrives as an argument, read before close() and unlink() can change it, and is set
    // again after the cleanup.
    auto give_up = [&](int error) {
        temp.close();
        ::unlink(temp_path.c_str());
        return fail_with(error);
    };

    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[1 << 16]);
    for (;;) {
        std::int64_t got = source.read(buffer.get(), 1 << 16);
        if (got < 0) return give_up(last_error());
        if (got == 0) break;
        if (temp.write(buffer.get(), static_cast<std::size_t>(got)) != got) return give_up(last_error());
    }
    ::fchmod(temp.descriptor(), source_info.st_mode & 07777);
    // Must come before the rename, or a power failure could leave the target's name on a file
    // whose bytes never reached the disk.
    if (!temp.flush()) return give_up(last_error());
    // The failed close() has already emptied temp, so only the temporary name is left to remove.
    if (!temp.close()) {
        int error = last_error();
        ::unlink(temp_path.c_str());
        return fail_with(error);
    }

    int result = overwrite ? ::rename(temp_path.c_str(), target_path.c_str())
                           : ::renameat2(AT_FDCWD, temp_path.c_str(), AT_FDCWD, target_path.c_str(),
                                         RENAME_NOREPLACE);
    // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call;
    // other errors, such as EEXIST, are final.
    if (result != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link fails on an existing target.
        result = ::link(temp_path.c_str(), target_path.c_str());
        if (result == 0) ::unlink(temp_path.c_str());
    }
    if (result != 0) {
        int error = errno;
        ::unlink(temp_path.c_str());
        return fail_with(error);
    }
    return true;
}

std::string current_directory() {
    // With a null buffer and size 0, getcwd allocates as much as the path needs, and the result
    // has to be released with free.
    std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    if (!path) {
        set_last_error(errno);
        return std::string();
    }
    return std::string(path.get());
}

bool set_current_directory(std::string_view path) {
    // The current folder belongs to the whole process, so relative paths used by other threads
    // change their meaning too.
    if (::chdir(to_system_path(path).c_str()) != 0) return fail_with_errno();
    return true;
}

std::optional<std::vector<std::uint8_t>> read_file(std::string_view path) {
    File file = File::open(path, Access::Read, Disposition::OpenExisting);
    if (!file.valid()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::int64_t size = file.size();
    // The size is only a hint: files under /proc report 0 and files can grow while read.
    std::size_t capacity = size > 0 ? static_cast<std::size_t>(size) + 1 : 4096;
    for (;;) {
        std::size_t used = bytes.size();
        if (capacity <= used) capacity = used * 2;
        bytes.resize(capacity);
        std::int64_t got = file.read(bytes.data() + used, capacity - used);
        if (got < 0) return std::nullopt;
        bytes.resize(used + static_cast<std::size_t>(got));
        // Only 0 means the end; a short read may be followed by more bytes.
        if (got == 0) break;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> read_small_file(std::string_view path, std::size_t limit) {
    File file = File::open_regular(path, limit);
    if (!file.valid()) return std::nullopt;
    // The file may grow while it is read: one byte past the limit tells that it is too large.
    // Room is made as the bytes come, so a limit far above the file costs nothing.
    const std::int64_t size = file.size();
    // limit + 1 would wrap to 0 for SIZE_MAX, and the loop would stop before reading anything.
    const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
    std::vector<std::uint8_t> bytes;
    std::size_t capacity = std::min<std::size_t>(size > 0 ? static_cast<std::size_t>(size) + 1 : 4096, most);
    for (;;) {
        const std::size_t used = bytes.size();
        if (used == most) break;
        // Comparing with most / 2 keeps used * 2 from overflowing. With most at 10001, a full 4096
        // grows to 8192 and then to 10001.
        if (capacity <= used) capacity = std::min(most, used < most / 2 ? used * 2 : most);
        bytes.resize(capacity);
        const std::int64_t got = file.read(bytes.data() + used, capacity - used);
        if (got < 0) return std::nullopt;
        bytes.resize(used + static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    // open_regular() has refused files that reported a larger size, so this catches one that grew
    // since or holds more than it reports.
    if (bytes.size() > limit) {
        set_last_error(EFBIG);
        return std::nullopt;
    }
    return bytes;
}

std::string refusal_text(std::string_view path, int error, std::uint64_t limit) {
    if (error == EFBIG) return "it is larger than " + std::to_string(limit) + " bytes, more than such a file can be";
    if (error != EINVAL) return "it cannot be read: " + error_text(error);
    struct stat info {};
    // The path is looked up anew and may have changed since the refusal; the general text covers a
    // file that is gone or has become regular.
    if (::stat(to_system_path(path).c_str(), &info) != 0) return "it is no regular file";
    if (S_ISDIR(info.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(info.st_mode)) return "it is a pipe, not a file";
    if (S_ISSOCK(info.st_mode)) return "it is a socket, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "it is a device, not a file";
    return "it is no regular file";
}

std::optional<std::string> file_refusal(std::string_view path, std::uint64_t limit) {
    if (File::open_regular(path, limit).valid()) return std::string();
    const int error = last_error();
    // ENOTDIR means that an earlier part of the path is no folder, so the file counts as missing.
    if (error == ENOENT || error == ENOTDIR) return std::nullopt;
    return refusal_text(path, error, limit);
}

// ---------------------------------------------------------------------------------------------
// MappedFile

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      opened_(std::exchange(other.opened_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Without this test, self-assignment would keep a pointer to memory it has just unmapped.
    if (this != &other) {
        if (data_) ::munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        opened_ = std::exchange(other.opened_, false);
    }
    return *this;
}

MappedFile MappedFile::open(std::string_view path) {
    MappedFile mapping;
    File file = File::open(path, Access::Read, Disposition::OpenExisting);
    if (!file.valid()) return mapping;
    std::int64_t size = file.size();
    if (size < 0) return mapping;
    // mmap refuses a length of 0, so an empty file is told by opened_ with a null data_, which
    // valid() accepts.
    if (size > 0) {
        // The mapping outlives its descriptor, so file may close on return.
        void* data = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE,
                            file.descriptor(), 0);
        if (data == MAP_FAILED) {
            set_last_error(errno);
            return mapping;
        }
        mapping.data_ = data;
    }
    mapping.size_ = static_cast<std::size_t>(size);
    mapping.opened_ = true;
    return mapping;
}

}  // namespace platform
