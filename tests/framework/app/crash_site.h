#pragma once
// A function that crashes on purpose, built with line tables in every build type, so that a
// crash report can name it and the line of its faulting store.
#include <cstdint>

namespace crash_site {

// Writes to the address, which must lie in no mapping (such as 24).
void CrashByWritingTo(std::uintptr_t address);
// The source line of that write.
int FaultLine();

}  // namespace crash_site
