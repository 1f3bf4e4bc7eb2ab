#include "platform/file_check.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/error.h"
#include "platform/files.h"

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

namespace detail {

std::optional<std::vector<CheckEntry>> read_check_entries(std::string_view check_file) {
    const auto bytes = read_file(check_file);
    if (!bytes || bytes->empty() || bytes->size() > max_check_bytes) return std::nullopt;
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
    const auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    const auto entries = read_check_entries(check_path(path));
    if (!entries && check_present(check_path(path))) return std::nullopt;
    const CheckEntry actual = check_entry_of(bytes->data(), bytes->size());
    // A file that its check does not accept stays unaccepted: its check's own entry stands.
    if (entries && std::find(entries->begin(), entries->end(), actual) == entries->end()) return entries->front();
    return actual;
}

bool write_check_entries(std::string_view check_file, const std::vector<CheckEntry>& entries) {
    std::string text;
    for (const CheckEntry& entry : entries) {
        if (std::find(entries.data(), &entry, entry) != &entry) continue;  // each contents once
        text += entry_line(entry);
    }
    return write_file_atomic(check_file, text, Backup::Keep);
}

}  // namespace detail

FileCheck verify_file_check(std::string_view path) {
    // Most files the program opens have no check: those are not read here.
    const std::string check_file = check_path(path);
    const auto entries = detail::read_check_entries(check_file);
    if (!entries) {
        if (!detail::check_present(check_file)) return FileCheck::Unchecked;
        return file_info(path) ? FileCheck::Unreadable : FileCheck::Unchecked;
    }
    const auto bytes = read_file(path);
    if (!bytes) return FileCheck::Unchecked;
    const CheckEntry actual = check_entry_of(bytes->data(), bytes->size());
    return std::find(entries->begin(), entries->end(), actual) != entries->end() ? FileCheck::Sound
                                                                                  : FileCheck::Mismatch;
}

bool is_damaged(FileCheck check) { return check == FileCheck::Mismatch || check == FileCheck::Unreadable; }

const char* damage_text(FileCheck check) {
    switch (check) {
    case FileCheck::Mismatch:
        return "its bytes are not those that were written: they do not match its check";
    case FileCheck::Unreadable:
        return "its check is damaged, so its bytes cannot be trusted";
    case FileCheck::Unchecked:
    case FileCheck::Sound:
        break;
    }
    return "";
}

}  // namespace platform
