#pragma once
// Fatal errors: signal handlers (SEGV, BUS, ILL, FPE, ABRT) and the terminate handler lead to
// one crash handler, and a stack walk (libunwind, names demangled) that runs with a time limit.
//
// The signal handler itself allocates nothing and takes no lock: it forks a copy of the
// process, and the crash handler runs in that copy, where the crashed thread is the only
// thread and nothing it waits for can be held by another one. The crashed process waits for
// the copy for at most the crash time limit, then kills it and calls the timeout handler.
//
// A message box's process (see forked_children.h) is left out: a crash there ends it by its
// signal, the default way, and no handler or step runs.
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
// signal (or terminate) handler, with what the crash left (the same record the handler gets in
// the copy): it must be async-signal-safe (no allocation, no lock, no stdio). What must change
// in the crashed process rather than in the copy goes here (the crashed process's other
// threads, such as its audio device's, go on running while the copy reports), and what must
// survive whatever becomes of the copy: a copy can stall for ever on a lock that another thread
// held when the copy was made (the allocator's, the dynamic loader's), so the first record of
// a crash is written here.
using CrashProcessStep = void (*)(const CrashInfo& info);

// How the copy ended, for the step that runs in the crashed process after it.
struct CrashEnd {
    int exit_code = 0;
    // The copy was cut off at the time limit (after the timeout handler ran).
    bool cut_off = false;
    unsigned time_limit_ms = 0;
};

// Called once per crash in the crashed process after its copy has ended or been cut off, just
// before the process exits: async-signal-safe, like the step before the copy. It tells what was
// written (standard error, the log), so that a crash never ends the program without a word.
using CrashEndStep = void (*)(const CrashEnd& end);

// Installs the handler and its steps in the crashed process (replacing earlier ones); nullptr
// uninstalls and restores the signal actions and terminate handler found at installation (the
// defaults in a plain program). The calling thread (install from the main thread) gets an
// alternate signal stack, so that even a stack overflow there reaches the handler.
void install_crash_hook(CrashHandler handler, CrashProcessStep before_copy = nullptr,
                        CrashEndStep after_copy = nullptr);
// The handler installed now, nullptr when none is; and its step in the crashed process.
CrashHandler current_crash_hook();
CrashProcessStep current_crash_process_step();
void set_crash_timeout_handler(CrashTimeoutHandler handler);
// Called by a handler (in the copy) whose bounded work is done and that now waits for the
// user, such as a crash window: the crashed process then waits for it without a time limit.
void crash_wait_without_limit();

// How long the crashed process waits for its handler (5000 ms unless set).
void set_crash_time_limit_ms(unsigned milliseconds);
unsigned crash_time_limit_ms();

// In the handler's copy: the milliseconds left before the crashed process cuts the copy off
// (0 once the limit has passed; the whole limit outside a crash). A handler that waits for the
// user (crash_wait_without_limit) has no limit left to keep.
unsigned crash_time_left_ms();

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
// The same at an offset of the file, leaving the descriptor's own position.
bool crash_write_at(int descriptor, std::uint64_t offset, std::string_view bytes);

// Opens a file for writing without allocating (crash paths), created empty: an earlier file of
// that name is first renamed to previous_path (when given); -1 on failure. The folders of the
// path that are missing are made first, up to the folder given.
int crash_create_file(const char* path, const char* previous_path, const char* folder);

// The registers of a crash context by name (x86-64: RAX..R15, RIP, EFL, CS, GS, FS), in a
// fixed order; empty without a context.
std::vector<std::pair<std::string, std::uint64_t>> crash_registers(const CrashInfo& info);

// The same without allocating, for the crashed process: fills `out` and returns the count.
struct CrashRegister {
    const char* name = nullptr;
    std::uint64_t value = 0;
};
inline constexpr std::size_t kCrashRegisterCount = 21;
std::size_t crash_register_values(const CrashInfo& info, CrashRegister (&out)[kCrashRegisterCount]);

// The address where the crashed thread stopped (its instruction pointer); 0 without a context.
std::uintptr_t crash_stop_address(const CrashInfo& info);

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

// Where those bytes lie, found without allocating (count 0 when none can be read).
struct StackRange {
    std::uint64_t first = 0;
    std::size_t count = 0;
};
StackRange crash_stack_range(const CrashInfo& info, std::size_t max_bytes);

// Writes the text of /proc/self/maps to the descriptor, at most max_bytes of it, without
// allocating; returns the bytes written.
std::size_t crash_write_memory_maps(int descriptor, std::size_t max_bytes);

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
// context, the calling thread's. Stops after max_frames or when time_limit_ms has passed;
// *cut_short (when given) then tells whether the time limit ended the walk before its end.
std::vector<StackFrame> capture_crash_stack(const CrashInfo& info, int max_frames = 512,
                                            unsigned time_limit_ms = 5000, bool* cut_short = nullptr);

// Only the addresses of those frames (where the thread stopped, then the return addresses):
// the quick part of the walk, which names nothing and reads no debug information.
std::vector<std::uintptr_t> capture_crash_addresses(const CrashInfo& info, int max_frames = 512,
                                                    unsigned time_limit_ms = 5000, bool* cut_short = nullptr);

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
