#pragma once
// The developer reload of tuning values written as literals in the source (see
// ModValRecords.h for the markers).
#include <cstdint>

#include "framework/app/devtools/ModValRecords.h"

namespace Lumo {

// Re-parses the source files of the registered values and stores the literals it finds on
// the marked lines. The first reload also finds the markers in the program's image. True when
// a file changed since the last reload; otherwise a warning box lists the files parsed
// ("none" when no value is registered) and the answer is false. A file that cannot be opened
// or parsed stops the reload with an error box; values stored before stay stored.
bool ReloadModValues();

// Enters every marker of the block [first, end) whose text is a marker text into the files'
// line maps (a file met for the first time is not in use). A byte of the block that cannot be
// read ends the search there. True when the block held a marker.
bool ScanBlockForMarkers(std::uintptr_t first, std::uintptr_t end, ModValFileMap& files);

// Searches the program's image, block by block (a block: adjacent readable mappings of loaded
// segments), and stops after the first block that held a marker.
void ScanForModValMarkers(ModValFileMap& files);

}  // namespace Lumo
