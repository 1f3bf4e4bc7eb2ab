#pragma once
// The file functions every data reader uses. Each asks the process-wide archive reader (the
// first PakInterface made registers itself) and, without one, works on plain disk files.
// Results follow the C library: -1 (EOF) at the end of a byte read, 0xFFFF at the end of a
// 16-bit read, null for a failed open or a line read at the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/media/PakInterface.h"

namespace Lumo {

// The registered reader, or null.
PakInterfaceBase* LookupPakInterface();
// Registers the reader when none is registered yet; true when it is now the registered one.
bool RegisterPakInterface(PakInterfaceBase* reader);
// Clears the registration when it holds this reader.
void UnregisterPakInterface(PakInterfaceBase* reader);

// The open file, or empty when it cannot be opened; it closes when its owner lets it go.
PakFilePtr PakFOpen(std::string_view name, std::string_view mode);
// Closes a file that its owner gave up with release(); the close's result (EOF for no file).
int PakFClose(PakFile* file);
int PakFSeek(PakFile* file, long offset, int origin);
long PakFTell(PakFile* file);
std::size_t PakFRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file);
int PakFGetC(PakFile* file);
std::uint16_t PakFGetWC(PakFile* file);
int PakUnGetC(int ch, PakFile* file);
char* PakFGetS(char* buffer, int length, PakFile* file);
int PakFEof(PakFile* file);
bool PakFileExists(std::string_view name);

}  // namespace Lumo
