#pragma once
// Files and folders. Paths are narrow byte strings in the program's own form: backslashes
// are accepted everywhere and turned into slashes at the system call; nothing is converted
// through a code page. Every operation reports failure by its result and sets last_error().
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "a\\b/c" -> "a/b/c". The only translation a path undergoes on its way to the system.
std::string to_system_path(std::string_view path);

enum class Access { Read, Write, ReadWrite };
enum class Disposition {
    OpenExisting,  // fail when missing
    OpenAlways,    // open, or create when missing
    CreateAlways,  // create, or truncate when present
    CreateNew,     // fail when present
};
enum class SeekOrigin { Begin, Current, End };

// An open file. Move-only; the destructor closes it (use close() to learn whether that worked).
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opening never waits: a pipe without a writer, or a device, opens at once (its reads may
    // then find nothing).
    static File open(std::string_view path, Access access, Disposition disposition);
    // Opens a file of the user's for reading, without waiting, only while it is a regular file
    // of at most `limit` bytes: invalid when it is missing or cannot be opened, is no regular
    // file (last_error() EINVAL: a folder, a pipe, a socket or a device, also behind a link)
    // or is larger (EFBIG).
    static File open_regular(std::string_view path, std::uint64_t limit = UINT64_MAX);
    // Wraps a descriptor the caller keeps owning (close() only forgets it).
    static File attach(int descriptor);

    bool valid() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    // Bytes read (0 at the end), or -1 on failure.
    std::int64_t read(void* buffer, std::size_t count);
    // Bytes written; short only on failure (then last_error() tells why), -1 when nothing was.
    std::int64_t write(const void* data, std::size_t count);
    // New position, or -1 (also for a position before the start).
    std::int64_t seek(std::int64_t offset, SeekOrigin origin);
    std::int64_t tell();
    std::int64_t size();            // -1 on failure
    bool truncate(std::int64_t length);
    bool flush();                   // data reaches the disk (fsync)
    bool close();                   // false when the close failed or the file was not open

private:
    int fd_ = -1;
    bool owned_ = false;
};

struct FileInfo {
    bool is_directory = false;
    bool is_symlink = false;
    bool is_regular = false;        // a plain file: not a folder, link, pipe, socket or device
    bool read_only = false;         // the owner may not write
    std::uint64_t size = 0;
    std::int64_t modified_time = 0; // seconds since 1970-01-01 UTC
    std::int64_t modified_nanoseconds = 0;  // within that second (0 where the file system keeps none)
};

std::optional<FileInfo> file_info(std::string_view path);  // follows no final symbolic link
bool exists(std::string_view path);
bool is_directory(std::string_view path);
bool set_read_only(std::string_view path, bool read_only);

struct DirectoryEntry {
    std::string name;               // file name only
    bool is_directory = false;      // the entry itself is a folder (a symbolic link never is)
    bool is_symlink = false;
};

// Entries of a folder whose names match the last component of pattern ("dir\\*.png",
// "dir/*.*", "dir/name?.txt"). '*' and '?' are wildcards, matching ignores ASCII case, and
// a final ".*" also matches names without a dot, so "*.*" matches every name. A pattern
// ending in a separator lists the whole folder. "." and ".." are never listed. Entries come
// sorted by name (ASCII case folded), so the order is the same on every run.
// false (and no entries) when the folder cannot be read.
bool list_directory(std::string_view pattern, std::vector<DirectoryEntry>& entries);

bool make_directory(std::string_view path);       // one level; true when it exists afterwards
bool make_directories(std::string_view path);     // every missing level (mkdir -p)
bool remove_file(std::string_view path);
bool remove_directory(std::string_view path);     // empty folders only
// Removes a folder and everything in it. Symbolic links are removed, never followed.
bool remove_tree(std::string_view path);
bool rename_file(std::string_view from, std::string_view to);    // replaces an existing target
bool copy_file(std::string_view from, std::string_view to, bool overwrite);

std::string current_directory();
bool set_current_directory(std::string_view path);

// Finds an existing data file ignoring ASCII case: the exact path first, then a cached,
// case-folded walk of each folder level. Returns the system path ('/'-separated) of the
// file found, or nothing. A folder is listed once and its listing kept (thread-safe); a file
// that is added later under another case is found after forget_resolved_paths().
std::optional<std::string> resolve_data_path(std::string_view path);
void forget_resolved_paths();

// What a safe replacement does with "<path>.bak": the old file becomes it, or (for a file
// written again in the same run, whose backup is to stay the file the run began with) the
// backup there is kept as it is.
enum class Backup { Replace, Keep };

// Whether a safe replacement also keeps the file's check beside it (file_check.h), and the
// check of its ".bak" beside that. A checked replacement never makes a damaged file the
// ".bak", nor one without a check when the ".bak" there has a sound one: that ".bak" stays.
enum class Check { None, Write };

class RunBackups;

// Safe replacement of a whole file: the bytes go to a temporary file in the same folder,
// which is flushed and synced, the old file (if any) becomes "<path>.bak", and the temporary
// file is renamed over the path. On any failure the old file is left as it was and false
// is returned.
bool write_file_atomic(std::string_view path, const void* data, std::size_t size, Backup backup = Backup::Replace,
                       Check check = Check::None);
bool write_file_atomic(std::string_view path, std::string_view bytes, Backup backup = Backup::Replace,
                       Check check = Check::None);
// The same for a file saved more than once in a run, whose ".bak" `backups` keeps
// (run_backups.h). On failure `failed_path`, when given, names what could not be written: the
// file, its ".bak" or one of their checks.
bool write_file_atomic(std::string_view path, std::string_view bytes, RunBackups& backups, Check check,
                       std::string* failed_path = nullptr);

// The same, for writers that produce their output piece by piece.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path, Backup backup = Backup::Replace, Check check = Check::None);
    // The ".bak" as `backups` keeps it for the run (run_backups.h), which learns of the save.
    AtomicFileWriter(std::string path, RunBackups& backups, Check check);
    ~AtomicFileWriter();            // abandons the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool ok() const;                // the temporary file is open and every write so far worked
    bool write(const void* data, std::size_t size);
    bool commit();                  // flush, sync, keep ".bak", rename; false leaves the old file
    void abandon();
    const std::string& path() const { return path_; }
    // After a failure: the system path that could not be written (the file, its ".bak", or one
    // of their checks).
    const std::string& failed_path() const { return failed_path_; }

private:
    // A close signal that would end the program meanwhile waits until this is called.
    void end_replacement();

    // Whether the file there now may become the ".bak": not when its check says it is damaged
    // (a lost check too: the ".bak" then stays).
    static bool old_file_may_become_backup(const std::string& system_path);
    // Writes the checks that accept both the old and the new contents (file_check.h), and
    // that of the ".bak" when the old file becomes it.
    bool write_checks(const std::string& system_path, const std::string& backup_path, bool old_exists,
                      bool replace_backup);
    // Drops the temporary file and fails with the error, naming what could not be written.
    bool give_up(int error, const std::string& failed_path);

    std::string path_;
    std::string temp_path_;
    File file_;
    Backup backup_ = Backup::Replace;
    Check check_ = Check::None;
    RunBackups* run_backups_ = nullptr;
    std::string failed_path_;
    std::uint64_t written_size_ = 0;
    std::uint32_t written_crc_ = 0;
    // Between the temporary file's making and its rename or removal.
    bool replacing_ = false;
    bool failed_ = false;
    int error_ = 0;                 // the system error that made it fail
    bool done_ = false;
};

// Removes the temporary files that safe replacements of processes no longer running left in
// the folder (and, with depth above 0, in its folders that many levels down): names of the
// form "<file>.tmp-<process id>-<n>". Those of running processes stay. The number removed.
int remove_stale_temporaries(std::string_view folder, int depth = 0);

// Reads a whole file. nothing on failure.
std::optional<std::vector<std::uint8_t>> read_file(std::string_view path);

// Reads a whole regular file of at most `limit` bytes, reading no more than one byte past the
// limit: nothing when it is missing or cannot be read, is no regular file (last_error()
// EINVAL: a folder, a pipe, a socket or a device, which is never waited on) or is larger
// (EFBIG). For files of the program's own, whose size a stranger may have set.
std::optional<std::vector<std::uint8_t>> read_small_file(std::string_view path, std::size_t limit);

// The most that is read of a file of the user's whose length no check names (the settings, the
// options, the players' files, their ".bak"s): far above any of them the program writes, whose
// largest, a saved game, holds some ten kilobytes. A larger one is damage and is not read.
constexpr std::uint64_t user_file_limit = std::uint64_t{16} << 20;

// Why open_regular() or read_small_file() refused the file, for the messages that tell of it:
// "it is a pipe, not a file", "it is larger than 16777216 bytes", else the system's text.
std::string refusal_text(std::string_view path, int error, std::uint64_t limit);

// Whether a reader may open the file, found without reading it or waiting on it: empty when
// it is a regular file of at most `limit` bytes, refusal_text() when it is not or cannot be
// opened, nothing when it is missing.
std::optional<std::string> file_refusal(std::string_view path, std::uint64_t limit);

// A read-only memory mapping of a whole file.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    static MappedFile open(std::string_view path);
    bool valid() const { return data_ != nullptr || (opened_ && size_ == 0); }
    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(data_); }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool opened_ = false;
};

}  // namespace platform
