/*
 * Puts the C library's file calls behind checks, so that a null file gives a failure value instead
 * of undefined behaviour. Opening first turns the program's form of a name into a system path and
 * reduces the mode to what fopen takes. Line endings are handled here and not by the C library:
 * GetC folds CR LF in text mode, and GetS builds its text lines on GetC.
 */
#include "framework/media/PakDiskFile.h"

#include <optional>
#include <string>

#include "framework/media/PakInterface.h"
#include "platform/files.h"

namespace Lumo::pak_disk {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The C library takes "r", "w", "a", "+" and "b"; the text flag 't' means nothing here and
// upper-case modes are accepted as the archive side accepts them.
std::string SystemMode(std::string_view mode) {
    std::string result;
    for (char c : mode) {
        c = AsciiLower(c);
        if (c != 't') result += c;
    }
    return result;
}

}  // namespace

bool IsReadMode(std::string_view mode) {
    std::string lower;
    for (char c : mode) lower += AsciiLower(c);
    return lower == "r" || lower == "rb" || lower == "rt";
}

std::FILE* Open(std::string_view name, std::string_view mode) {
    if (name.empty()) return nullptr;
    std::optional<std::string> resolved = platform::resolve_data_path(name);
    // A name that resolves to nothing still gets a path, so that a write mode can create the file.
    const std::string path = resolved ? *resolved : platform::to_system_path(name);
    const std::string systemMode = SystemMode(mode);
    if (systemMode.empty()) return nullptr;
    // The C library here opens a folder for reading (every read then fails); a folder is no
    // file to open.
    if (platform::is_directory(path)) return nullptr;
    return std::fopen(path.c_str(), systemMode.c_str());
}

PakFilePtr OpenPakFile(std::string_view name, std::string_view mode) {
    std::FILE* file = Open(name, mode);
    if (!file) return nullptr;
    // The position stays 0 because the C library tracks it for a disk file.
    return PakFilePtr(new PakFile{nullptr, 0, file, mode.find_first_of("bB") == std::string_view::npos});
}

bool Exists(std::string_view name) {
    return !name.empty() && platform::resolve_data_path(name).has_value();
}

int Close(std::FILE* file) { return file ? std::fclose(file) : EOF; }

int Seek(std::FILE* file, long offset, int origin) {
    return file ? std::fseek(file, offset, origin) : -1;
}

long Tell(std::FILE* file) { return file ? std::ftell(file) : -1L; }

std::size_t Read(void* buffer, std::size_t elementSize, std::size_t count, std::FILE* file) {
    if (!file || !buffer || elementSize == 0 || count == 0) return 0;
    return std::fread(buffer, elementSize, count, file);
}

int GetC(std::FILE* file, bool textMode) {
    if (!file) return EOF;
    const int c = std::fgetc(file);
    if (c != '\r' || !textMode) return c;
    // Only the byte after a CR tells whether it is dropped: "\r\n" returns the LF, while for "\rx"
    // the x is pushed back for the next read and the CR returned.
    const int next = std::fgetc(file);
    if (next == '\n') return next;
    if (next != EOF) std::ungetc(next, file);
    return c;
}

std::uint16_t GetWC(std::FILE* file) {
    if (!file) return 0xFFFF;
    const int low = std::fgetc(file);
    if (low == EOF) return 0xFFFF;
    // Bytes 0x41 0x30 make 0x3041. An odd byte at the end makes no unit and counts as the end.
    const int high = std::fgetc(file);
    if (high == EOF) return 0xFFFF;
    return static_cast<std::uint16_t>(low | (high << 8));
}

int UnGetC(int ch, std::FILE* file) { return file ? std::ungetc(ch, file) : EOF; }

char* GetS(char* buffer, int length, std::FILE* file, bool textMode) {
    if (!file || !buffer || length <= 0) return nullptr;
    if (!textMode) return std::fgets(buffer, length, file);
    int stored = 0;
    // One place is kept for the terminator, so length 4 stores at most three characters. The end
    // of the file gives null only when nothing was stored before it.
    while (stored < length - 1) {
        const int c = GetC(file, true);
        if (c == EOF) {
            if (stored == 0) return nullptr;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[stored] = '\0';
    return buffer;
}

int Eof(std::FILE* file) { return file ? std::feof(file) : 1; }

}  // namespace Lumo::pak_disk
