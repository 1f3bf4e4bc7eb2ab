#include "platform/file_check.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/kept_aside.h"

namespace platform {

namespace {

// A check holds the new and the replaced contents; more lines than this are not a check.
constexpr std::size_t max_check_entries = 4;
// Longer than any check this program writes.
constexpr std::size_t max_check_bytes = 256;

std::string entry_line(const CheckEntry& entry) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(entry.crc));
    return std::to_string(entry.size) + " " + crc + "\n";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "<decimal length> <8 lower-case hexadecimal digits>", exactly as entry_line writes it.
std::optional<CheckEntry> parse_entry(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || space > 20 || line.size() != space + 9) return std::nullopt;
    CheckEntry entry;
    for (char c : line.substr(0, space)) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (entry.size > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        entry.size = entry.size * 10 + digit;
    }
    for (char c : line.substr(space + 1)) {
        const int digit = hex_digit(c);
        if (digit < 0) return std::nullopt;
        entry.crc = (entry.crc << 4) | static_cast<std::uint32_t>(digit);
    }
    return entry;
}

}  // namespace

std::string check_path(std::string_view path) { return std::string(path) + ".check"; }

std::uint32_t crc32_of(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong value = crc;
    // zlib takes the length as uInt: large buffers go in pieces.
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
        value = ::crc32(value, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(value);
}

CheckEntry check_entry_of(const void* data, std::size_t size) {
    return CheckEntry{size, crc32_of(0, data, size)};
}

namespace {

bool accepts(const std::vector<CheckEntry>& entries, const CheckEntry& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// The length of the longest contents the entries accept.
std::uint64_t longest(const std::vector<CheckEntry>& entries) {
    std::uint64_t size = 0;
    for (const CheckEntry& entry : entries) size = std::max(size, entry.size);
    return size;
}

// The entry of an open file's bytes, read in pieces, but no more than one byte past `limit`
// (the entry of a file that grew past it then has a size past it); nothing when a read fails.
std::optional<CheckEntry> entry_of_open_file(File& file, std::uint64_t limit) {
    std::vector<std::uint8_t> piece(64 * 1024);
    CheckEntry entry;
    while (entry.size <= limit) {
        const std::uint64_t wanted = std::min<std::uint64_t>(piece.size(), limit - entry.size + 1);
        const std::int64_t got = file.read(piece.data(), static_cast<std::size_t>(wanted));
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        entry.crc = crc32_of(entry.crc, piece.data(), static_cast<std::size_t>(got));
        entry.size += static_cast<std::uint64_t>(got);
    }
    return entry;
}

// Only a regular file is read, never waiting on a pipe or a device.
std::optional<CheckEntry> entry_of_file(std::string_view path) {
    File file = File::open_regular(path);
    if (!file.valid()) return std::nullopt;
    return entry_of_open_file(file, std::numeric_limits<std::uint64_t>::max() - 1);
}

enum class Accepted { NoFile, Yes, No };

// Whether the file's bytes are one of the entries. A file of a size none of them has is not
// read, and no file is read further than one byte past the longest; anything but a regular
// file (a folder, a pipe, a device) is none of them.
Accepted file_accepted(std::string_view path, const std::vector<CheckEntry>& entries) {
    const std::uint64_t most = longest(entries);
    File file = File::open_regular(path, most);
    if (!file.valid()) {
        const int error = last_error();
        return error == EINVAL || error == EFBIG ? Accepted::No : Accepted::NoFile;
    }
    const std::int64_t size = file.size();
    if (size >= 0 && std::none_of(entries.begin(), entries.end(), [&](const CheckEntry& entry) {
            return entry.size == static_cast<std::uint64_t>(size);
        }))
        return Accepted::No;
    const std::optional<CheckEntry> entry = entry_of_open_file(file, most);
    if (!entry) return Accepted::NoFile;
    return accepts(entries, *entry) ? Accepted::Yes : Accepted::No;
}

// A file without a check beside it. One written before checks existed is read as it is; but
// a program that checks never leaves a file without its check, so one whose ".bak" its own
// check accepts has lost its check: damaged. Unless the file is itself one of the contents
// the ".bak"'s check accepts: a copy of the ".bak", or a file whose first checked save was cut
// short after the ".bak"'s check was written.
FileCheck verify_without_check(std::string_view path) {
    const std::string backup = std::string(path) + ".bak";
    const auto backup_entries = detail::read_check_entries(check_path(backup));
    if (!backup_entries) return FileCheck::Unchecked;
    const Accepted file = file_accepted(path, *backup_entries);
    if (file == Accepted::Yes) return FileCheck::Sound;
    if (file == Accepted::No && file_accepted(backup, *backup_entries) == Accepted::Yes) return FileCheck::Lost;
    return FileCheck::Unchecked;
}

}  // namespace

namespace detail {

std::optional<std::vector<CheckEntry>> read_check_entries(std::string_view check_file) {
    // Whatever lies there, no more than a check can hold is read: a huge file or a pipe in its
    // place is no check.
    const auto bytes = read_small_file(check_file, max_check_bytes);
    if (!bytes || bytes->empty()) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (text.back() != '\n') return std::nullopt;
    std::vector<CheckEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const auto entry = parse_entry(text.substr(0, end));
        if (!entry || entries.size() == max_check_entries) return std::nullopt;
        entries.push_back(*entry);
        text.remove_prefix(end + 1);
    }
    return entries;
}

bool check_present(std::string_view check_file) {
    if (file_info(check_file)) return true;
    return last_error() != ENOENT && last_error() != ENOTDIR;
}

std::optional<CheckEntry> current_entry(std::string_view path) {
    const std::optional<CheckEntry> actual = entry_of_file(path);
    if (!actual) return std::nullopt;
    const std::string check_file = check_path(path);
    const auto entries = read_check_entries(check_file);
    if (!entries) {
        if (check_present(check_file) || verify_without_check(path) == FileCheck::Lost) return std::nullopt;
        return actual;
    }
    // A file that its check does not accept stays unaccepted: its check's own entry stands.
    if (!accepts(*entries, *actual)) return entries->front();
    return actual;
}

bool write_check_entries(std::string_view check_file, const std::vector<CheckEntry>& entries) {
    std::string text;
    for (const CheckEntry& entry : entries) {
        if (std::find(entries.data(), &entry, entry) != &entry) continue;  // each contents once
        text += entry_line(entry);
    }
    // A folder in the check's place (or a link to one) cannot be replaced by a file: it is
    // kept aside as a damaged check would be, so that the check, and with it the file, can be
    // saved again.
    if (is_directory(check_file)) {
        const std::string kept = free_broken_name(check_file);
        if (kept.empty()) {
            // Too many damaged copies lie beside it: the folder stays, and is what failed.
            set_last_error(EISDIR);
            return false;
        }
        if (!rename_file(check_file, kept)) return false;
    }
    return write_file_atomic(check_file, text, Backup::Keep);
}

}  // namespace detail

FileCheck verify_file_check(std::string_view path) {
    // Most files the program opens have no check: those are not read here, unless their
    // ".bak" has one.
    const std::string check_file = check_path(path);
    if (const auto entries = detail::read_check_entries(check_file)) {
        const Accepted file = file_accepted(path, *entries);
        if (file == Accepted::NoFile) return FileCheck::Unchecked;
        return file == Accepted::Yes ? FileCheck::Sound : FileCheck::Mismatch;
    }
    if (detail::check_present(check_file)) return file_info(path) ? FileCheck::Unreadable : FileCheck::Unchecked;
    return verify_without_check(path);
}

std::uint64_t read_limit(std::string_view path, std::uint64_t unchecked) {
    const auto entries = detail::read_check_entries(check_path(path));
    return entries ? std::min(longest(*entries), unchecked) : unchecked;
}

bool is_damaged(FileCheck check) {
    return check == FileCheck::Mismatch || check == FileCheck::Unreadable || check == FileCheck::Lost;
}

const char* damage_text(FileCheck check) {
    switch (check) {
    case FileCheck::Mismatch:
        return "its bytes are not those that were written: they do not match its check";
    case FileCheck::Unreadable:
        return "its check is damaged, so its bytes cannot be trusted";
    case FileCheck::Lost:
        return "its check is missing while its backup has one, so its bytes cannot be trusted";
    case FileCheck::Unchecked:
    case FileCheck::Sound:
        break;
    }
    return "";
}

}  // namespace platform
