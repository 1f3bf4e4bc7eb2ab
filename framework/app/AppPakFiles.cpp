#include "framework/app/AppPakFiles.h"

#include <limits>

#include "framework/media/PakFileFunctions.h"

namespace Lumo {

// The media layer's file functions already choose between the registered reader and the
// disk; these give them the application's names and integer widths.
PakFilePtr PakOpen(std::string_view path, std::string_view mode) { return PakFOpen(path, mode); }

int PakClose(PakFile* file) { return PakFClose(file); }

int PakSeek(PakFile* file, int offset, int origin) { return PakFSeek(file, offset, origin); }

int PakTell(PakFile* file)
{
    // A position past what an int holds cannot be reported: -1, as for any failed tell.
    const long position = PakFTell(file);
    return position >= 0 && position <= std::numeric_limits<int>::max() ? static_cast<int>(position) : -1;
}

std::size_t PakRead(void* buffer, std::size_t elementSize, std::size_t count, PakFile* file)
{
    return PakFRead(buffer, elementSize, count, file);
}

}  // namespace Lumo
