#pragma once
// The developer reload of tuning values written as literals in the source. No module of this
// program marks a value, so a reload finds no source file to parse: it says so in a warning
// box and reports that nothing changed.
namespace Lumo {

// True when a marked value's source file changed since the last reload. With no marked
// values it shows "MODVAL WARNING!" ("WARNING: No file changes detected.  Files parsed: " and
// "none") with the warning icon and no owner window, and returns false.
bool ReloadModValues();

}  // namespace Lumo
