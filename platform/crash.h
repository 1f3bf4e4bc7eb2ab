#pragma once
// Fatal errors: signal handlers (SEGV, BUS, ILL, FPE, ABRT) and the terminate handler lead to
// one crash handler, and a stack walk (libunwind, names demangled) that runs with a time limit.
//
// The signal handler itself allocates nothing and takes no lock: it forks a copy of the
// process, and the crash handler runs in that copy, where the crashed thread is the only
// thread and nothing it waits for can be held by another one. The crashed process waits for
// the copy for at most the crash time limit, then kills it and calls the timeout handler.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct CrashInfo {
    enum class Kind { Signal, UncaughtException } kind = Kind::Signal;
    int signal_number = 0;            // for Kind::Signal
    int signal_code = 0;              // the signal's si_code (SEGV_MAPERR, FPE_INTDIV, ...)
    std::uintptr_t fault_address = 0; // for memory faults
    std::string description;          // "SIGSEGV", or the exception's type and what()
    long thread_id = 0;               // system id of the crashed thread
    // A segmentation fault next to the stack pointer: the thread ran out of stack.
    bool stack_overflow = false;
    // The crashed thread's registers where it stopped (the signal's context, or the
    // terminate handler's own for an uncaught exception); null when none were saved.
    const void* context = nullptr;
};

// Called once per crash, in the copy of the crashed process. When it returns, the crashed
// process exits with a non-zero code (128 + the signal number for signals, 3 for an uncaught
// exception). A fault inside the handler ends the process with 128 + that fault's signal; a
// crash on another thread meanwhile waits for the first one to end the process.
using CrashHandler = void (*)(const CrashInfo& info);

// Called in the crashed process, from the signal handler, when the handler's copy was cut off
// after time_limit_ms. It must be async-signal-safe (no allocation, no lock, no stdio).
using CrashTimeoutHandler = void (*)(unsigned time_limit_ms);

// Called once per crash in the crashed process itself, just before its copy is made, from the
// signal (or terminate) handler: it must be async-signal-safe (no allocation, no lock, no
// stdio). What must change in the crashed process rather than in the copy goes here: the
// crashed process's other threads, such as its audio device's, go on running while the copy
// reports.
using CrashProcessStep = void (*)();

// Installs the handler and its step in the crashed process (replacing earlier ones); nullptr
// uninstalls and restores the signal actions and terminate handler found at installation (the
// defaults in a plain program). The calling thread (install from the main thread) gets an
// alternate signal stack, so that even a stack overflow there reaches the handler.
void install_crash_hook(CrashHandler handler, CrashProcessStep in_crashed_process = nullptr);
// The handler installed now, nullptr when none is; and its step in the crashed process.
CrashHandler current_crash_hook();
CrashProcessStep current_crash_process_step();
void set_crash_timeout_handler(CrashTimeoutHandler handler);
// Called by a handler (in the copy) whose bounded work is done and that now waits for the
// user, such as a crash window: the crashed process then waits for it without a time limit.
void crash_wait_without_limit();

// A line for standard error that the crashed process writes once its handler has finished or
// been cut off (where the handler's files are, say), so that a crash never ends the program
// without a word. The text is copied at once; the crash path only reads the copy (at most
// 1023 bytes are kept). An empty text writes nothing.
void set_crash_notice(std::string_view text);

// How long the crashed process waits for its handler (5000 ms unless set).
void set_crash_time_limit_ms(unsigned milliseconds);
unsigned crash_time_limit_ms();

// Gives the calling thread an alternate signal stack of its own (kept while the thread runs),
// so that a stack overflow on it still reaches the crash handler. Every thread the program
// starts calls this first.
void enable_crash_signal_stack();

// A page of memory shared by the crashed process and the copy its handler runs in (zeroed,
// mapped at installation; null before). The handler may leave a note there, such as the path
// of the file it writes, for the timeout handler.
inline constexpr std::size_t kCrashSharedPageSize = 4096;
char* crash_shared_page();

// Opens a file for appending without allocating (crash paths); -1 on failure.
int crash_open_for_append(const char* path);
void crash_close(int descriptor);

// Writes all the bytes to an open descriptor without allocating (crash paths); false when a
// write fails.
bool crash_write(int descriptor, std::string_view bytes);

// The registers of a crash context by name (x86-64: RAX..R15, RIP, EFL, CS, GS, FS), in a
// fixed order; empty without a context.
std::vector<std::pair<std::string, std::uint64_t>> crash_registers(const CrashInfo& info);

// The text of /proc/self/maps, empty when it cannot be read.
std::string memory_maps_text();

// Up to max_bytes of the crashed thread's stack from its stack pointer upwards (from the
// stack's first readable byte when the pointer ran into the guard page), never beyond the end
// of the mapping that holds it. first is the address of the first byte.
struct StackBytes {
    std::uint64_t first = 0;
    std::vector<std::uint8_t> bytes;
};
StackBytes crash_stack_bytes(const CrashInfo& info, std::size_t max_bytes);

// The registers of a frame, by their numbers in the debug information of x86-64: 0 RAX,
// 1 RDX, 2 RCX, 3 RBX, 4 RSI, 5 RDI, 6 RBP, 7 RSP, 8 to 15 R8 to R15, 16 the instruction.
inline constexpr int kFrameRegisterCount = 17;

struct StackFrame {
    std::uintptr_t address = 0;
    std::string module;               // file of the shared object or program
    std::uintptr_t module_offset = 0;
    // Demangled name of the function that holds the address; empty when no known symbol holds
    // it (the own functions of a stripped module), so that module and offset name the frame.
    std::string function;
    std::uintptr_t function_offset = 0;
    // True when address is where the thread stopped; false for a return address.
    bool exact = false;
    // The frame's own register values as the walk recovered them; bit n of known_registers
    // is set for register n. Where the thread stopped every register is known, in the frames
    // that called it only those a call preserves (RBX, RBP, R12 to R15) and RSP and RIP.
    std::array<std::uint64_t, kFrameRegisterCount> registers{};
    std::uint32_t known_registers = 0;
    // The caller's stack pointer at its call (the frame's canonical frame address); 0 when
    // the caller is not known.
    std::uintptr_t frame_address = 0;
};

// Frames of the calling thread, innermost first, skipping `skip` frames of the caller.
// Stops after max_frames or when time_limit_ms has passed.
std::vector<StackFrame> capture_stack(int skip = 0, int max_frames = 64, unsigned time_limit_ms = 5000);

// Frames of the crashed thread from where it stopped, innermost first; for a crash without a
// context, the calling thread's. Stops after max_frames or when time_limit_ms has passed.
std::vector<StackFrame> capture_crash_stack(const CrashInfo& info, int max_frames = 512,
                                            unsigned time_limit_ms = 5000);

// The loaded segment of a module (the program or a shared object) that holds an address:
// segments are numbered from 1 in the module's load order, the offset counts from the
// segment's start. False when no loaded segment holds it.
struct ModuleSegment {
    std::string module;  // path of the module's file
    int segment = 0;
    std::uint64_t offset = 0;
};
bool find_module_segment(std::uintptr_t address, ModuleSegment& where);

// The running system in one line: "<system> <release> <version> <machine>" from uname.
std::string system_description();

// Readable one-line form of a frame: "module+0xoffset function+0xoffset".
std::string describe_frame(const StackFrame& frame);

}  // namespace platform
