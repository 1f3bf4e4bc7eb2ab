#pragma once
// Fatal errors: signal handlers (SEGV, BUS, ILL, FPE, ABRT) and the terminate handler lead to
// one crash handler, and a stack walk (libunwind, names demangled) that runs with a time limit.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct CrashInfo {
    enum class Kind { Signal, UncaughtException } kind = Kind::Signal;
    int signal_number = 0;            // for Kind::Signal
    std::uintptr_t fault_address = 0; // for memory faults
    std::string description;          // "SIGSEGV", or the exception's type and what()
};

// Called once, on the crashing thread. When it returns, the process exits with a non-zero
// code (128 + the signal number for signals, 3 for an uncaught exception). A fault inside the
// handler ends the process at once with that code; a crash on another thread meanwhile waits
// for the first one to end the process.
using CrashHandler = void (*)(const CrashInfo& info);

// Installs the handler (replacing an earlier one); nullptr uninstalls and restores the signal
// actions and terminate handler found at installation (the defaults in a plain program). The
// calling thread (install from the main thread) gets an alternate signal stack, so that even
// a stack overflow there reaches the handler.
void install_crash_hook(CrashHandler handler);

struct StackFrame {
    std::uintptr_t address = 0;
    std::string module;               // file of the shared object or program
    std::uintptr_t module_offset = 0;
    std::string function;             // demangled name, empty when unknown
    std::uintptr_t function_offset = 0;
};

// Frames of the calling thread, innermost first, skipping `skip` frames of the caller.
// Stops after max_frames or when time_limit_ms has passed.
std::vector<StackFrame> capture_stack(int skip = 0, int max_frames = 64, unsigned time_limit_ms = 5000);

// Readable one-line form of a frame: "module+0xoffset function+0xoffset".
std::string describe_frame(const StackFrame& frame);

}  // namespace platform
