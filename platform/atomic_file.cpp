// Safe replacement of whole files: temporary file, sync, ".bak" of the old file, rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/close_signals.h"
#include "platform/files.h"
#include "platform/posix_util.h"

namespace platform {

using posix::fail_with;
using posix::retry_on_interrupt;

namespace posix {

File create_temp_beside(const std::string& system_path, std::string& temp_path) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = system_path + ".tmp-" + std::to_string(::getpid()) + "-";
    // A name left by a crashed run with the same process id is simply skipped.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path = stem + std::to_string(counter.fetch_add(1));
        File file = File::open(temp_path, Access::Write, Disposition::CreateNew);
        if (file.valid() || last_error() != EEXIST) return file;
    }
    temp_path.clear();
    set_last_error(EEXIST);
    return File();
}

}  // namespace posix

namespace {

// Makes a finished rename durable; a failure here cannot undo the rename, so it is not reported.
void sync_folder(const std::string& folder) {
    int fd = retry_on_interrupt(
        [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return;
    retry_on_interrupt([&] { return ::fsync(fd); });
    ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path, Backup backup) : path_(std::move(path)), backup_(backup) {
    const std::string system_path = to_system_path(path_);
    struct stat old {};
    const bool had_old = ::stat(system_path.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) {
        set_last_error(EISDIR);
        failed_ = true;
        error_ = EISDIR;
        return;
    }
    detail::file_replacement_started();
    replacing_ = true;
    file_ = posix::create_temp_beside(system_path, temp_path_);
    if (!file_.valid()) {
        failed_ = true;
        error_ = last_error();
        return;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (had_old) ::fchmod(file_.descriptor(), old.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!done_) abandon();
}

bool AtomicFileWriter::ok() const { return !failed_ && !done_ && file_.valid(); }

bool AtomicFileWriter::write(const void* data, std::size_t size) {
    if (done_) return fail_with(EBADF);
    if (failed_) return fail_with(error_);
    if (file_.write(data, size) != static_cast<std::int64_t>(size)) {
        failed_ = true;
        error_ = last_error();
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (done_) return fail_with(EBADF);
    auto give_up = [this](int error) {
        abandon();
        return fail_with(error);
    };
    if (failed_ || !file_.valid()) return give_up(error_ != 0 ? error_ : EIO);
    if (!file_.flush()) return give_up(last_error());
    if (!file_.close()) return give_up(last_error());

    const std::string system_path = to_system_path(path_);
    const std::string backup_path = system_path + ".bak";
    struct stat old {};
    bool moved_aside = false;
    if (backup_ == Backup::Replace && ::lstat(system_path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return give_up(EISDIR);
        if (::unlink(backup_path.c_str()) != 0 && errno != ENOENT) return give_up(errno);
        // A hard link keeps the old file at its name until the rename replaces it; where the
        // file system has none, the old file moves aside and comes back if the rename fails.
        if (::link(system_path.c_str(), backup_path.c_str()) != 0) {
            if (::rename(system_path.c_str(), backup_path.c_str()) != 0) return give_up(errno);
            moved_aside = true;
        }
    }
    if (::rename(temp_path_.c_str(), system_path.c_str()) != 0) {
        int error = errno;
        if (moved_aside) ::rename(backup_path.c_str(), system_path.c_str());
        return give_up(error);
    }
    done_ = true;
    temp_path_.clear();
    sync_folder(posix::parent_folder(system_path));
    end_replacement();
    return true;
}

void AtomicFileWriter::end_replacement() {
    if (!replacing_) return;
    replacing_ = false;
    detail::file_replacement_ended();
}

void AtomicFileWriter::abandon() {
    if (file_.valid()) file_.close();
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    done_ = true;
    end_replacement();
}

bool write_file_atomic(std::string_view path, const void* data, std::size_t size, Backup backup) {
    AtomicFileWriter writer{std::string(path), backup};
    writer.write(data, size);
    return writer.commit();  // reports the failure of the write, if any
}

bool write_file_atomic(std::string_view path, std::string_view bytes, Backup backup) {
    return write_file_atomic(path, bytes.data(), bytes.size(), backup);
}

}  // namespace platform
