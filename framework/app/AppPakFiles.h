#pragma once
// The application's file functions over the process-wide archive reader: with a reader
// registered every call goes to it, without one to a plain disk file wrapped in a handle
// record (no archive entry, position 0). Same arguments and results as the C library's
// fopen, fclose, fseek (0 on success), ftell and fread; the opened file closes itself when
// its owner lets it go, and PakClose closes one given up with release().
#include <cstddef>
#include <string_view>

#include "framework/media/PakInterface.h"

namespace Lumo {

PakFilePtr PakOpen(std::string_view path, std::string_view mode);
int PakClose(PakFile* file);
int PakSeek(PakFile* file, int offset, int origin);
int PakTell(PakFile* file);
std::size_t PakRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file);

}  // namespace Lumo
