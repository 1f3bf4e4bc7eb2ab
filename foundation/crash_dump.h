#pragma once
// The crash dump file "<module>.dmp": what a crash left of the crashed thread, in a format of
// our own, and the reader that checks it.
//
// Layout (little-endian): the 8 bytes "HRVDUMP\0", version (u32, 1), signal (i32), signal
// code (i32), fault address (u64), thread id (u64); register count (u32, at most 64) and per
// register its name length (u8, 1 to 15), name and value (u64); frame count (u32, at most
// 512) and the frame addresses (u64 each); memory-map text length (u32, at most 8 MiB) and
// text; first stack address (u64), stack byte count (u32, at most 64 KiB) and the bytes.
// Nothing follows.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/crash.h"

namespace tovek {

struct CrashDump {
    std::int32_t signal = 0;
    std::int32_t code = 0;
    std::uint64_t fault_address = 0;
    std::uint64_t thread_id = 0;
    std::vector<std::pair<std::string, std::uint64_t>> registers;
    std::vector<std::uint64_t> frames;
    std::string maps;
    std::uint64_t stack_first = 0;
    std::vector<std::uint8_t> stack;
};

inline constexpr std::size_t kCrashDumpMaxFrames = 512;
inline constexpr std::size_t kCrashDumpMaxStack = 64 * 1024;

std::string encode_crash_dump(const CrashDump& dump);
// False with the reason in error when the bytes are not a whole, sane dump.
bool decode_crash_dump(std::string_view bytes, CrashDump& dump, std::string& error);
// A readable listing: header, registers, frames (with their module from the maps), the maps
// and a hexadecimal listing of the stack bytes.
std::string print_crash_dump(const CrashDump& dump);

// The dump of a crash from inside the crash handler: its registers, the addresses of its
// frames (where the thread stopped, then the return addresses), maps and stack.
CrashDump make_crash_dump(const platform::CrashInfo& info, const std::vector<std::uintptr_t>& frames);

// Writes the dump of a crash to an open, empty file without allocating or taking a lock, for
// the crashed process itself: what needs no symbols and no stack walk (the crash's kind, the
// registers, the address where the thread stopped as the only frame, the maps and the stack
// bytes). False when a write failed.
bool write_first_crash_dump(int descriptor, const platform::CrashInfo& info);

// "<module>.dmp" from the program file's name cut at its extension, "minidump.dmp" without one.
std::string crash_dump_file_name();

// Writes the dump through the writable-location search; an earlier dump of that name there
// becomes "<module>.prev.dmp" and the new file starts empty. False when no file could be made.
// The path written is given in written_path when asked for.
bool write_crash_dump(const CrashDump& dump, std::string* written_path = nullptr);

// Puts the dump in place of the file at path (through a file beside it, renamed over it), so
// that the earlier dump stays whole until the new one is. False when it could not be written.
bool replace_crash_dump(const std::string& path, const CrashDump& dump);

}  // namespace tovek
