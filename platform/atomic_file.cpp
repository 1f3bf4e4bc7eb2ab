// Safe replacement of whole files: temporary file, sync, ".bak" of the old file, rename.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/close_signals.h"
#include "platform/file_check.h"
#include "platform/files.h"
#include "platform/kept_aside.h"
#include "platform/posix_util.h"
#include "platform/run_backups.h"

namespace platform {

using posix::fail_with;
using posix::retry_on_interrupt;

namespace {

// The temporary file's name: "<file>" + temp_marker + "<process id>-<n>".
constexpr std::string_view temp_marker = ".tmp-";

}  // namespace

namespace posix {

File create_temp_beside(const std::string& system_path, std::string& temp_path) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = system_path + std::string(temp_marker) + std::to_string(::getpid()) + "-";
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

// The process id in a temporary file's name ("users.id.tmp-4711-0" -> 4711); nothing for any
// other name.
std::optional<pid_t> temporary_owner(std::string_view name) {
    const std::size_t marker = name.rfind(temp_marker);
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    std::string_view rest = name.substr(marker + temp_marker.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size()) return std::nullopt;
    auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return std::nullopt;
    const pid_t owner = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    if (owner <= 0) return std::nullopt;
    return owner;
}

// A process that may be signalled, or exists under another user, is running.
bool process_running(pid_t process) {
    return process == ::getpid() || ::kill(process, 0) == 0 || errno == EPERM;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string path, RunBackups& backups, Check check)
    : AtomicFileWriter(path, backups.backup_for(path), check) {
    run_backups_ = &backups;
}

AtomicFileWriter::AtomicFileWriter(std::string path, Backup backup, Check check)
    : path_(std::move(path)), backup_(backup), check_(check) {
    const std::string system_path = to_system_path(path_);
    struct stat old {};
    const bool had_old = ::stat(system_path.c_str(), &old) == 0;
    if (had_old && S_ISDIR(old.st_mode)) {
        set_last_error(EISDIR);
        failed_ = true;
        error_ = EISDIR;
        failed_path_ = system_path;
        return;
    }
    detail::file_replacement_started();
    replacing_ = true;
    file_ = posix::create_temp_beside(system_path, temp_path_);
    if (!file_.valid()) {
        failed_ = true;
        error_ = last_error();
        failed_path_ = system_path;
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
        failed_path_ = to_system_path(path_);
        return false;
    }
    if (check_ == Check::Write) {
        written_crc_ = crc32_of(written_crc_, data, size);
        written_size_ += size;
    }
    return true;
}

bool AtomicFileWriter::old_file_may_become_backup(const std::string& system_path) {
    // Damaged bytes would push out the last sound copy, and its check could not accept them.
    return !is_damaged(verify_file_check(system_path));
}

bool AtomicFileWriter::write_checks(const std::string& system_path, const std::string& backup_path, bool old_exists,
                                    bool replace_backup) {
    const CheckEntry written{written_size_, written_crc_};
    const std::optional<CheckEntry> replaced = old_exists ? detail::current_entry(system_path) : std::nullopt;
    if (replace_backup && replaced) {
        // Before the old file becomes the ".bak": its check accepts the ".bak" then and now.
        std::vector<CheckEntry> backup_entries{*replaced};
        if (const auto before = detail::current_entry(backup_path)) backup_entries.push_back(*before);
        if (!detail::write_check_entries(check_path(backup_path), backup_entries)) {
            failed_path_ = check_path(backup_path);
            return false;
        }
    }
    // Before the new file is renamed in: the check accepts the file before and after.
    std::vector<CheckEntry> entries{written};
    if (replaced) entries.push_back(*replaced);
    if (detail::write_check_entries(check_path(system_path), entries)) return true;
    failed_path_ = check_path(system_path);
    return false;
}

bool AtomicFileWriter::give_up(int error, const std::string& failed_path) {
    abandon();
    if (failed_path_.empty()) failed_path_ = failed_path;
    return fail_with(error);
}

bool AtomicFileWriter::commit() {
    if (done_) return fail_with(EBADF);
    const std::string system_path = to_system_path(path_);
    if (failed_ || !file_.valid()) return give_up(error_ != 0 ? error_ : EIO, system_path);
    if (!file_.flush()) return give_up(last_error(), system_path);
    if (!file_.close()) return give_up(last_error(), system_path);

    const std::string backup_path = system_path + ".bak";
    struct stat old {};
    const bool old_exists = ::lstat(system_path.c_str(), &old) == 0;
    if (old_exists && S_ISDIR(old.st_mode)) return give_up(EISDIR, system_path);
    // Only a regular file becomes the ".bak" (a link to one too); a pipe or a device in the
    // file's place, which a reader could not move aside, is no contents to keep.
    bool replace_backup = backup_ == Backup::Replace && old_exists && (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode));
    if (check_ == Check::Write && replace_backup) replace_backup = old_file_may_become_backup(system_path);
    // A ".bak" that could not stand in for its file (no file but a folder, a pipe, a device or
    // a link; unreadable; damaged) is kept aside first rather than deleted: it may be the last
    // copy of what the player had, and a folder of that name no save could replace.
    if (replace_backup && !keep_aside_unless_sound_file(backup_path)) return give_up(last_error(), backup_path);
    if (check_ == Check::Write && !write_checks(system_path, backup_path, old_exists, replace_backup))
        return give_up(last_error(), system_path);
    bool moved_aside = false;
    if (replace_backup) {
        if (::unlink(backup_path.c_str()) != 0 && errno != ENOENT) return give_up(errno, backup_path);
        // A hard link keeps the old file at its name until the rename replaces it; where the
        // file system has none, the old file moves aside and comes back if the rename fails.
        if (::link(system_path.c_str(), backup_path.c_str()) != 0) {
            if (::rename(system_path.c_str(), backup_path.c_str()) != 0) return give_up(errno, backup_path);
            moved_aside = true;
        }
    }
    if (::rename(temp_path_.c_str(), system_path.c_str()) != 0) {
        int error = errno;
        if (moved_aside) ::rename(backup_path.c_str(), system_path.c_str());
        return give_up(error, system_path);
    }
    done_ = true;
    temp_path_.clear();
    sync_folder(posix::parent_folder(system_path));
    end_replacement();
    if (run_backups_) run_backups_->saved(path_);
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

int remove_stale_temporaries(std::string_view folder, int depth) {
    std::vector<DirectoryEntry> entries;
    if (folder.empty() || !list_directory(std::string(folder) + "/", entries)) return 0;
    int removed = 0;
    for (const DirectoryEntry& entry : entries) {
        if (entry.is_symlink) continue;
        const std::string path = std::string(folder) + "/" + entry.name;
        if (entry.is_directory) {
            if (depth > 0) removed += remove_stale_temporaries(path, depth - 1);
            continue;
        }
        const std::optional<pid_t> owner = temporary_owner(entry.name);
        if (!owner || process_running(*owner)) continue;
        if (::unlink(to_system_path(path).c_str()) == 0) ++removed;
    }
    return removed;
}

bool write_file_atomic(std::string_view path, const void* data, std::size_t size, Backup backup, Check check) {
    AtomicFileWriter writer{std::string(path), backup, check};
    writer.write(data, size);
    return writer.commit();  // reports the failure of the write, if any
}

bool write_file_atomic(std::string_view path, std::string_view bytes, Backup backup, Check check) {
    return write_file_atomic(path, bytes.data(), bytes.size(), backup, check);
}

bool write_file_atomic(std::string_view path, std::string_view bytes, RunBackups& backups, Check check,
                       std::string* failed_path) {
    AtomicFileWriter writer{std::string(path), backups, check};
    writer.write(bytes.data(), bytes.size());
    if (writer.commit()) return true;
    if (failed_path) *failed_path = writer.failed_path();
    return false;
}

}  // namespace platform
