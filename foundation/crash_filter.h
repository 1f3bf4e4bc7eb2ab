#pragma once
// The library's handler of fatal errors. It is installed as the platform crash hook during
// static initialisation of every program that uses the log: an uncaught exception or a fatal
// signal is written to the log file and the process then ends with a non-zero code.
#include "platform/crash.h"

namespace tovek {

// Writes the crash into the global log stream, whatever the log's levels.
void crash_filter(const platform::CrashInfo& info);

// Installs crash_filter() once; later calls do nothing.
void install_crash_filter();

}  // namespace tovek
