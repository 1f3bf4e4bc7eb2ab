#pragma once
// The operating-system family tests that the framework's start-up and folder choices ask.
namespace Lumo {

// True on the old consumer family (95, 98, Me), which had no per-user folders.
bool IsWindows9x();
// True on systems with per-user and common application-data folders.
bool IsWindowsVistaOrLater();

}  // namespace Lumo
