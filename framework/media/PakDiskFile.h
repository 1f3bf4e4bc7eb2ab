#pragma once
// Plain disk files behind the archive file functions: what a PakFile without an archive
// entry does. Names in the program's own form are found case-insensitively for reading.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "framework/media/PakInterface.h"

namespace Lumo::pak_disk {

// True for the modes that may be served from an archive: "r", "rb", "rt" in any case.
bool IsReadMode(std::string_view mode);

// Opens a disk file; null when it cannot be opened.
std::FILE* Open(std::string_view name, std::string_view mode);
// The same as a new PakFile (text mode unless the mode has a 'b'); null on failure.
PakFilePtr OpenPakFile(std::string_view name, std::string_view mode);
// True when a file or folder of that name exists on disk (found ignoring case).
bool Exists(std::string_view name);

int Close(std::FILE* file);
int Seek(std::FILE* file, long offset, int origin);
long Tell(std::FILE* file);
std::size_t Read(void* buffer, std::size_t elementSize, std::size_t count, std::FILE* file);
// In text mode a CR LF pair reads as one LF.
int GetC(std::FILE* file, bool textMode);
// One 16-bit little-endian unit; 0xFFFF at the end.
std::uint16_t GetWC(std::FILE* file);
int UnGetC(int ch, std::FILE* file);
char* GetS(char* buffer, int length, std::FILE* file, bool textMode);
int Eof(std::FILE* file);

}  // namespace Lumo::pak_disk
