#pragma once
// The library's handler of fatal errors. It is installed as the platform crash hook during
// static initialisation of every program that uses the log. It runs in the copy of the crashed
// process that the hook makes: it writes what the log still held, the "Fatal signal: ..." or
// "Unhandled exception: ..." line (a stack overflow says so) and the crashed thread's call
// stack into the log file through the file's descriptor (never the log's lock), then writes
// the crash dump. When the copy is cut off at the time limit, the crashed process writes the
// timeout line instead. Either way the crashed process then names the log and the dump in one
// line on standard error.
#include "platform/crash.h"

namespace tovek {

void crash_filter(const platform::CrashInfo& info);

// Installs crash_filter() and its timeout line once; later calls do nothing.
void install_crash_filter();

}  // namespace tovek
