#pragma once
// The check of a file the program writes with AtomicFileWriter's Check::Write: a small text
// file "<file>.check" beside it holding the length and CRC-32 (zlib's) of the contents, so a
// reader can tell a flipped bit or a zeroed block from the bytes that were written. The file
// itself stays byte for byte what its writer produced, so its format and its older readers
// are not touched by the check.
//
//     if (platform::verify_file_check(path) == platform::FileCheck::Mismatch) keep_aside(path);
//
// Why a file beside it rather than a trailer inside: the players' files keep the layout their
// records fix byte for byte, so every version of the program and any tool reads them alike;
// the check serves every file the safe writer writes, whatever its reader, without any reader
// having to prove where its record ends; and a file without a check beside it is read
// unchecked, as the files written before checks existed are. A check that is there but does
// not read as one (emptied, overwritten, a folder, a pipe, larger than any check) is damage
// like a mismatch: the writer only ever renames whole checks into place, so no moment of a
// save leaves one half-written. Nor does any moment of a save leave a file without its check
// once its ".bak" has one: a file whose check is missing beside a ".bak" that its own check
// accepts lost its check, and is damaged too (unless it is one of the contents the ".bak"'s
// check accepts).
//
// One line per accepted contents: "<length> <crc32 as 8 hexadecimal digits>". A replacement
// writes the check of the new contents together with that of the contents it replaces before
// it renames the new file in, so whatever moment a kill comes the file and its check agree.
// The ".bak" the replacement keeps gets its own check ("<file>.bak.check") the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "<path>.check".
std::string check_path(std::string_view path);

enum class FileCheck {
    Unchecked,   // no check lies beside the file: read it as it is
    Sound,       // the file is one of the contents its check accepts
    Mismatch,    // the file is not what was written: damaged
    Unreadable,  // a check lies beside the file but is none (emptied, garbage, unreadable): damaged
    Lost,        // no check lies beside the file, but its ".bak" has a sound one: damaged
};

// Compares the file with its check (or, without one, with that of its ".bak"). A missing file
// gives Unchecked. The file is read only when its size is one its check accepts.
FileCheck verify_file_check(std::string_view path);

// The most a reader reads of the file: the length of the longest contents its check accepts
// (a longer file is none of them), or `unchecked` when no check lies beside it, whichever is
// less.
std::uint64_t read_limit(std::string_view path, std::uint64_t unchecked);

// Whether a check result says the file is damaged (Mismatch, Unreadable or Lost).
bool is_damaged(FileCheck check);

// Why a damaged check result says so, for the messages that tell of it.
const char* damage_text(FileCheck check);

// The length and CRC-32 of one contents.
struct CheckEntry {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;

    friend bool operator==(const CheckEntry&, const CheckEntry&) = default;
};

// Computes the entry of bytes; `crc` continues an earlier call's value.
std::uint32_t crc32_of(std::uint32_t crc, const void* data, std::size_t size);
CheckEntry check_entry_of(const void* data, std::size_t size);

namespace detail {

// The entries a check file holds, or nothing when it is missing or not a check.
std::optional<std::vector<CheckEntry>> read_check_entries(std::string_view check_file);
// Whether a check file lies there (readable or not).
bool check_present(std::string_view check_file);
// The entry that stands for the file as it is now: that of its bytes when its check accepts
// them (or it has none), else its check's first (a damaged file stays unaccepted); nothing
// when the file is missing or cannot be read, or its check is there but none or lost (no
// entry of its bytes may then be accepted).
std::optional<CheckEntry> current_entry(std::string_view path);
// Writes a check file safely (temporary file, sync, rename; no ".bak" of its own). A folder in
// its place is kept aside first, as "<check>.broken" (kept_aside.h).
bool write_check_entries(std::string_view check_file, const std::vector<CheckEntry>& entries);

}  // namespace detail

}  // namespace platform
