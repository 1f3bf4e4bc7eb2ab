#include "framework/base/WindowsVersion.h"

namespace Lumo {

// These tests choose between the old system family without per-user folders and the modern
// one that has them. The platform layer always offers per-user data, configuration and
// temporary folders, so the answers are those of a modern system, fixed for the process.

bool IsWindows9x() { return false; }

bool IsWindowsVistaOrLater() { return true; }

}  // namespace Lumo
