#pragma once
// The library's handler of fatal errors. It is installed as the platform crash hook during
// static initialisation of every program that uses the log.
//
// The crashed process itself first writes the crash dump with what needs no symbols and no
// stack walk (registers, the address where the thread stopped, the stack's bytes, the memory
// map), without allocating: the copy of the process that the hook makes can stall for ever on
// a lock that another thread held at the crash, and the dump must not depend on it.
//
// crash_filter() runs in that copy: it writes what the log still held and the "Fatal signal:
// ..." or "Unhandled exception: ..." line (a stack overflow says so) into the log file through
// the file's descriptor (never the log's lock), walks the stack for its addresses and puts the
// dump with them in place of the first one, then writes the call stack into the log line by
// line, with the frames' parameters while time is left. Each part keeps a fifth of the time
// limit for writing what it found; a walk that the limit ends says so in the log.
//
// When the copy is cut off at the time limit, the crashed process writes the timeout line and
// what the dump holds into the log. Either way it then names the log and the dump in one line
// on standard error, with what is missing from them.
#include "platform/crash.h"

namespace tovek {

void crash_filter(const platform::CrashInfo& info);

// Installs crash_filter() and its steps in the crashed process once, and makes the paths and
// names a crash writes with; later calls make those again (the program may have named its
// module or its folders anew).
void install_crash_filter();

// Makes the paths and names a crash writes with again, from the module's name and the folders
// as they are now.
void prepare_crash_texts();

}  // namespace tovek
