#include "platform/crash.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <link.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <limits>
#include <new>
#include <typeinfo>
#include <unordered_map>

#define UNW_LOCAL_ONLY
#include <dlfcn.h>
#include <libunwind.h>

#include "platform/forked_children.h"

namespace platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// Room for the handler's work (stack walk, formatting, logging) even after a stack overflow;
// sanitizer builds need much more stack than plain ones.
constexpr std::size_t kAlternateStackSize = 1 << 20;

constexpr int kUncaughtExceptionExitCode = 3;

std::atomic<CrashHandler> g_handler{nullptr};
std::atomic<CrashProcessStep> g_process_step{nullptr};
std::atomic<CrashEndStep> g_end_step{nullptr};
std::atomic<CrashTimeoutHandler> g_timeout_handler{nullptr};
std::atomic<unsigned> g_time_limit_ms{5000};
std::atomic<pid_t> g_handling_thread{0};  // 0 until a crash is being handled
// Set only in the copy of a crashed process: a fault there ends the copy at once.
volatile sig_atomic_t g_in_crash_copy = 0;
// When the crashed process cuts its copy off (monotonic milliseconds), set just before the copy
// is made, so the copy inherits it.
std::int64_t g_copy_deadline_ms = 0;

// What the crashed thread left behind, kept where the copy of the process finds it.
ucontext_t* g_signal_context = nullptr;
siginfo_t g_signal_info;
unw_context_t g_exception_context;

char* g_shared_page = nullptr;

// Shared by the crashed process and its copy, mapped at installation.
struct SharedCrashState {
    std::atomic<int> wait_without_limit;
};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler across processes");
SharedCrashState* g_shared_state = nullptr;

std::mutex g_install_mutex;
bool g_installed = false;
struct sigaction g_previous_actions[kSignalCount];
std::terminate_handler g_previous_terminate = nullptr;

const char* signal_name(int signal_number) {
    switch (signal_number) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

std::string demangle(const char* name) {
    if (!name) return std::string();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// Claims the crash for the calling thread. A fault inside the handler ends the process at once;
// a crash on another thread waits, because the first one is about to end the process.
void enter_crash_handling(int exit_code) {
    const pid_t self = ::gettid();
    pid_t expected = 0;
    if (g_handling_thread.compare_exchange_strong(expected, self)) return;
    if (expected == self) ::_exit(exit_code);
    for (;;) ::pause();
}

void run_handler(const CrashInfo& info) {
    CrashHandler handler = g_handler.load();
    if (!handler) return;
    try {
        handler(info);
    } catch (...) {
        // The process is ending anyway; a failing handler must not start a second crash.
    }
}

std::int64_t monotonic_ms_signal_safe() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs the handler in a copy of the process and ends this one. Everything here up to the fork
// is async-signal-safe; the copy has the crashed thread as its only thread. The exit code is
// the crash's own, or 128 + the signal of a fault inside the handler.
[[noreturn]] void handle_in_copy(int exit_code, const CrashInfo& info) {
    if (CrashProcessStep step = g_process_step.load()) step(info);
    CrashEnd end;
    end.time_limit_ms = g_time_limit_ms.load();
    // The shared state outlives copies of this process that crashed before (test children).
    if (g_shared_state) g_shared_state->wait_without_limit.store(0);
    g_copy_deadline_ms = monotonic_ms_signal_safe() + end.time_limit_ms;
    const pid_t copy = ::_Fork();
    if (copy == 0) {
        g_in_crash_copy = 1;
        run_handler(info);
        ::_exit(0);
    }
    if (copy < 0) {  // no copy to be had: the handler runs here, as the last resort
        run_handler(info);
    } else {
        int status = 0;
        bool ended = false;
        for (;;) {
            const pid_t result = ::waitpid(copy, &status, WNOHANG);
            if (result == copy) {
                ended = true;
                break;
            }
            if (result < 0 && errno != EINTR) {  // children reaped automatically: it has ended
                status = 0;
                ended = true;
                break;
            }
            const bool unlimited = g_shared_state && g_shared_state->wait_without_limit.load() != 0;
            if (!unlimited && monotonic_ms_signal_safe() >= g_copy_deadline_ms) break;
            const timespec pause_time {0, 5 * 1000 * 1000};
            ::nanosleep(&pause_time, nullptr);
        }
        if (!ended) {
            ::kill(copy, SIGKILL);
            while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
            }
            end.cut_off = true;
            if (CrashTimeoutHandler timeout = g_timeout_handler.load()) timeout(end.time_limit_ms);
        } else if (WIFSIGNALED(status)) {
            exit_code = 128 + WTERMSIG(status);
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            exit_code = WEXITSTATUS(status);
        }
    }
    end.exit_code = exit_code;
    if (CrashEndStep after = g_end_step.load()) after(end);
    ::_exit(exit_code);
}

std::uintptr_t stack_pointer_of(const void* context) {
#if defined(__x86_64__)
    if (context) return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#else
    (void)context;
#endif
    return 0;
}

// The record of the crash, made in the crashed process before its copy (which inherits it). The
// description is a signal's name, short enough to be kept without allocating.
CrashInfo g_crash_info;

// A message box's process is a helper of the program, not the program: a crash there is the
// box's. It ends by the signal, the default way, without the program's crash report, which
// would write the program's dump and log (moving an earlier log aside) from the helper and
// reset the record shared with the program. The program, waiting for the box, takes it as a
// box that was not shown.
[[noreturn]] void end_box_process_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);
}

void on_crash_signal(int signal_number, siginfo_t* signal_info, void* context) {
    if (detail::in_box_process()) end_box_process_by(signal_number);
    if (g_in_crash_copy) ::_exit(128 + signal_number);
    enter_crash_handling(128 + signal_number);
    if (signal_info) g_signal_info = *signal_info;
    g_signal_context = static_cast<ucontext_t*>(context);
    CrashInfo& info = g_crash_info;
    info.kind = CrashInfo::Kind::Signal;
    info.signal_number = signal_number;
    info.thread_id = static_cast<long>(g_handling_thread.load());
    info.context = g_signal_context;
    if (signal_info) {
        info.signal_code = g_signal_info.si_code;
        // Only a fault raised by the processor (si_code above 0) carries a meaningful address.
        if (g_signal_info.si_code > 0 && signal_number != SIGABRT)
            info.fault_address = reinterpret_cast<std::uintptr_t>(g_signal_info.si_addr);
    }
    const std::uintptr_t stack_pointer = stack_pointer_of(info.context);
    constexpr std::uintptr_t kNear = 64 * 1024;
    info.stack_overflow = signal_number == SIGSEGV && info.fault_address != 0 && stack_pointer != 0 &&
                          info.fault_address + kNear >= stack_pointer && info.fault_address < stack_pointer + kNear;
    info.description = signal_name(signal_number);
    handle_in_copy(128 + signal_number, info);
}

std::string describe_current_exception() {
    std::exception_ptr current = std::current_exception();
    if (!current) return "terminate called without an active exception";
    std::string type = demangle(abi::__cxa_current_exception_type() ? abi::__cxa_current_exception_type()->name()
                                                                    : nullptr);
    if (type.empty()) type = "unknown exception";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return type + ": " + error.what();
    } catch (...) {
        return type;
    }
}

[[noreturn]] void on_terminate() {
    if (detail::in_box_process()) end_box_process_by(SIGABRT);
    if (g_in_crash_copy) ::_exit(kUncaughtExceptionExitCode);
    enter_crash_handling(kUncaughtExceptionExitCode);
    unw_getcontext(&g_exception_context);
    // Not a signal handler: the text is made here, where the exception is still current.
    CrashInfo& info = g_crash_info;
    info.kind = CrashInfo::Kind::UncaughtException;
    info.thread_id = static_cast<long>(g_handling_thread.load());
    info.context = &g_exception_context;
    info.description = describe_current_exception();
    handle_in_copy(kUncaughtExceptionExitCode, info);
}


// Gives the calling thread a signal stack of its own, so that a stack overflow still reaches
// the handler. An existing stack that is large enough is kept. Returns the mapping made, or
// nullptr.
void* ensure_alternate_stack() {
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kAlternateStackSize)
        return nullptr;
    void* memory = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, kAlternateStackSize);
        return nullptr;
    }
    return memory;
}

// A worker's signal stack, given back when the thread ends.
struct ThreadSignalStack {
    void* memory = nullptr;
    ~ThreadSignalStack() {
        if (!memory) return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(memory, kAlternateStackSize);
    }
};

std::int64_t monotonic_milliseconds() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void hex(std::string& out, std::uintptr_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    char digits[2 * sizeof value];
    int count = 0;
    do {
        digits[count++] = kDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    out += "0x";
    while (count > 0) out += digits[--count];
}

}  // namespace

void install_crash_hook(CrashHandler handler, CrashProcessStep before_copy, CrashEndStep after_copy) {
    std::lock_guard<std::mutex> lock(g_install_mutex);
    if (handler) {
        g_process_step.store(before_copy);
        g_end_step.store(after_copy);
        g_handler.store(handler);
        if (g_installed) return;
        ensure_alternate_stack();
        if (!g_shared_page) {
            void* page = ::mmap(nullptr, kCrashSharedPageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            if (page != MAP_FAILED) g_shared_page = static_cast<char*>(page);
        }
        if (!g_shared_state) {
            void* state = ::mmap(nullptr, sizeof(SharedCrashState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            if (state != MAP_FAILED) g_shared_state = new (state) SharedCrashState{};
        }
        struct sigaction action {};
        action.sa_sigaction = &on_crash_signal;
        // SA_NODEFER: a fault inside the handler re-enters it, which then ends the process.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i) ::sigaction(kCrashSignals[i], &action, &g_previous_actions[i]);
        g_previous_terminate = std::set_terminate(&on_terminate);
        g_installed = true;
        return;
    }
    if (!g_installed) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kCrashSignals[i], &g_previous_actions[i], nullptr);
    std::set_terminate(g_previous_terminate);
    g_installed = false;
    g_handler.store(nullptr);
    g_process_step.store(nullptr);
    g_end_step.store(nullptr);
}

namespace {

constexpr int kStackPointerRegister = 7;
#if defined(__x86_64__)
static_assert(UNW_X86_64_RAX == 0 && UNW_X86_64_RSP == kStackPointerRegister && UNW_X86_64_RIP == 16,
              "the walk's register numbers are those of the debug information");
#endif
// RBX, RBP, RSP, R12 to R15 and the instruction pointer: what a frame that made a call still
// holds of its own when the walk comes back to it.
constexpr std::uint32_t kPreservedRegisters = 1u << 3 | 1u << 6 | 1u << 7 | 0xFu << 12 | 1u << 16;

void read_frame_registers(unw_cursor_t& cursor, StackFrame& frame) {
    const std::uint32_t trusted = frame.exact ? (1u << kFrameRegisterCount) - 1 : kPreservedRegisters;
    for (int number = 0; number < kFrameRegisterCount; ++number) {
        unw_word_t value = 0;
        if ((trusted & (1u << number)) == 0 || unw_get_reg(&cursor, number, &value) != 0) continue;
        frame.registers[static_cast<std::size_t>(number)] = value;
        frame.known_registers |= 1u << number;
    }
}

// Whether a symbol starting at `start` with `size` bytes holds the address; one without a size
// only its own first byte.
bool symbol_holds(std::uintptr_t start, std::uint64_t size, std::uintptr_t address) {
    return address >= start && (size == 0 ? address == start : address - start < size);
}

// Whether the function libunwind named for the frame (the symbol at `start`) holds the looked-up
// address. libunwind names the nearest symbol below an address, however far it ends before it:
// in a stripped module a function without a symbol of its own would bear the name of the last
// exported one before it. The function's bounds from its unwind information decide (the symbol
// must start inside them), else a dynamic symbol that holds the address and starts there.
bool name_holds(unw_cursor_t& cursor, std::uintptr_t start, std::uintptr_t lookup, std::uintptr_t dynamic_start) {
    unw_proc_info_t procedure {};
    if (unw_get_proc_info(&cursor, &procedure) == 0 && procedure.start_ip <= lookup && lookup < procedure.end_ip)
        return start >= procedure.start_ip && start <= lookup;
    return dynamic_start != 0 && start == dynamic_start;
}

// Walks from the cursor's frame outwards. The first frame shown is the exact address where
// its thread stopped when stopped_at_first is set; every other address is a return address.
std::vector<StackFrame> walk(unw_cursor_t& cursor, int skip, int max_frames, unsigned time_limit_ms,
                             bool stopped_at_first, bool* cut_short) {
    std::vector<StackFrame> frames;
    if (cut_short) *cut_short = false;
    if (max_frames <= 0) return frames;
    const std::int64_t deadline = monotonic_milliseconds() + time_limit_ms;
    std::vector<char> name(256);
    // A deep recursion repeats one return address hundreds of times: each is looked up once.
    std::unordered_map<std::uintptr_t, std::pair<std::string, std::uintptr_t>> names;
    int to_skip = skip;
    bool exact = stopped_at_first;
    do {
        if (to_skip > 0) {
            --to_skip;
            exact = false;
            continue;
        }
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
        StackFrame frame;
        frame.address = ip;
        // A return address may point just past its call (even past the function's end);
        // looking up the byte before it names the calling function.
        std::uintptr_t lookup = ip;
        if (!exact && unw_is_signal_frame(&cursor) <= 0) lookup = ip - 1;

        Dl_info module {};
        void* symbol_entry = nullptr;
        const bool have_module =
            ::dladdr1(reinterpret_cast<void*>(lookup), &module, &symbol_entry, RTLD_DL_SYMENT) != 0;
        const auto* dynamic_symbol = static_cast<const ElfW(Sym)*>(symbol_entry);
        const std::uintptr_t dynamic_start =
            have_module && module.dli_sname && dynamic_symbol &&
                    symbol_holds(reinterpret_cast<std::uintptr_t>(module.dli_saddr), dynamic_symbol->st_size, lookup)
                ? reinterpret_cast<std::uintptr_t>(module.dli_saddr)
                : 0;
        auto known = names.find(ip);
        if (known != names.end()) {
            frame.function = known->second.first;
            frame.function_offset = known->second.second;
        } else {
            unw_word_t offset = 0;
            int result;
            while ((result = unw_get_proc_name(&cursor, name.data(), name.size(), &offset)) == -UNW_ENOMEM &&
                   name.size() < 65536)
                name.resize(name.size() * 2);
            if (result == 0 && name_holds(cursor, ip - offset, lookup, dynamic_start)) {
                frame.function = demangle(name.data());
                frame.function_offset = offset;
            } else if (dynamic_start != 0) {
                frame.function = demangle(module.dli_sname);
                frame.function_offset = ip - dynamic_start;
            }
            names.emplace(ip, std::make_pair(frame.function, frame.function_offset));
        }
        if (have_module) {
            if (module.dli_fname) frame.module = module.dli_fname;
            frame.module_offset = ip - reinterpret_cast<std::uintptr_t>(module.dli_fbase);
        }
        frame.exact = exact;
        read_frame_registers(cursor, frame);
        if (!frames.empty()) frames.back().frame_address = frame.registers[kStackPointerRegister];
        frames.push_back(std::move(frame));
        exact = false;
        const bool out_of_time = monotonic_milliseconds() > deadline;
        if (static_cast<int>(frames.size()) >= max_frames || out_of_time) {
            // The last frame's caller is not shown, but its stack pointer is that frame's own
            // frame address.
            unw_word_t caller_stack = 0;
            if (unw_step(&cursor) > 0) {
                if (unw_get_reg(&cursor, UNW_REG_SP, &caller_stack) == 0) frames.back().frame_address = caller_stack;
                if (cut_short && out_of_time) *cut_short = true;
            }
            break;
        }
    } while (unw_step(&cursor) > 0);
    return frames;
}

// Starts a walk at the crashed thread's context: true when the cursor is ready, with whether
// its first frame is where the thread stopped (a signal's) rather than a return address.
bool start_crash_walk(const CrashInfo& info, unw_cursor_t& cursor, bool& stopped_at_first) {
    auto* context = const_cast<unw_context_t*>(static_cast<const unw_context_t*>(info.context));
    stopped_at_first = info.kind == CrashInfo::Kind::Signal;
    if (stopped_at_first) return unw_init_local2(&cursor, context, UNW_INIT_SIGNAL_FRAME) == 0;
    return unw_init_local(&cursor, context) == 0;
}

std::vector<std::uintptr_t> walk_addresses(unw_cursor_t& cursor, int skip, int max_frames, unsigned time_limit_ms,
                                           bool* cut_short) {
    std::vector<std::uintptr_t> addresses;
    if (cut_short) *cut_short = false;
    if (max_frames <= 0) return addresses;
    const std::int64_t deadline = monotonic_milliseconds() + time_limit_ms;
    do {
        if (skip > 0) {
            --skip;
            continue;
        }
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
        addresses.push_back(ip);
        const bool out_of_time = monotonic_milliseconds() > deadline;
        if (static_cast<int>(addresses.size()) >= max_frames || out_of_time) {
            if (cut_short && out_of_time) *cut_short = unw_step(&cursor) > 0;
            break;
        }
    } while (unw_step(&cursor) > 0);
    return addresses;
}

}  // namespace

std::vector<StackFrame> capture_stack(int skip, int max_frames, unsigned time_limit_ms) {
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return {};
    // This function's own frame is never shown.
    return walk(cursor, skip < 0 ? 1 : skip + 1, max_frames, time_limit_ms, false, nullptr);
}

std::vector<StackFrame> capture_crash_stack(const CrashInfo& info, int max_frames, unsigned time_limit_ms,
                                            bool* cut_short) {
    if (!info.context) {
        unw_context_t context;
        unw_cursor_t cursor;
        if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return {};
        return walk(cursor, 1, max_frames, time_limit_ms, false, cut_short);
    }
    unw_cursor_t cursor;
    bool stopped_at_first = false;
    if (!start_crash_walk(info, cursor, stopped_at_first)) return {};
    return walk(cursor, 0, max_frames, time_limit_ms, stopped_at_first, cut_short);
}

std::vector<std::uintptr_t> capture_crash_addresses(const CrashInfo& info, int max_frames, unsigned time_limit_ms,
                                                    bool* cut_short) {
    unw_cursor_t cursor;
    if (!info.context) {
        unw_context_t context;
        if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return {};
        return walk_addresses(cursor, 1, max_frames, time_limit_ms, cut_short);
    }
    bool stopped_at_first = false;
    if (!start_crash_walk(info, cursor, stopped_at_first)) return {};
    return walk_addresses(cursor, 0, max_frames, time_limit_ms, cut_short);
}

CrashHandler current_crash_hook() {
    std::lock_guard<std::mutex> lock(g_install_mutex);
    return g_installed ? g_handler.load() : nullptr;
}

CrashProcessStep current_crash_process_step() {
    std::lock_guard<std::mutex> lock(g_install_mutex);
    return g_installed ? g_process_step.load() : nullptr;
}

void set_crash_timeout_handler(CrashTimeoutHandler handler) { g_timeout_handler.store(handler); }

void set_crash_time_limit_ms(unsigned milliseconds) { g_time_limit_ms.store(milliseconds); }

unsigned crash_time_limit_ms() { return g_time_limit_ms.load(); }

unsigned crash_time_left_ms() {
    if (!g_in_crash_copy) return g_time_limit_ms.load();
    if (g_shared_state && g_shared_state->wait_without_limit.load() != 0) return std::numeric_limits<unsigned>::max();
    const std::int64_t left = g_copy_deadline_ms - monotonic_ms_signal_safe();
    return left > 0 ? static_cast<unsigned>(left) : 0;
}

void enable_crash_signal_stack() {
    thread_local ThreadSignalStack signal_stack;
    if (!signal_stack.memory) signal_stack.memory = ensure_alternate_stack();
}

char* crash_shared_page() { return g_shared_page; }

void crash_wait_without_limit() {
    if (g_shared_state) g_shared_state->wait_without_limit.store(1);
}

int crash_open_for_append(const char* path) {
    int descriptor;
    do {
        descriptor = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

void crash_close(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

bool crash_write(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::size_t crash_register_values(const CrashInfo& info, CrashRegister (&out)[kCrashRegisterCount]) {
    std::size_t count = 0;
#if defined(__x86_64__)
    if (!info.context) return count;
    const auto& gregs = static_cast<const ucontext_t*>(info.context)->uc_mcontext.gregs;
    static constexpr struct {
        const char* name;
        int index;
    } kGeneral[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                    {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
                    {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
                    {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}};
    for (const auto& general : kGeneral)
        out[count++] = CrashRegister{general.name, static_cast<std::uint64_t>(gregs[general.index])};
    // Code, GS and FS selectors share one word, 16 bits each.
    const auto selectors = static_cast<std::uint64_t>(gregs[REG_CSGSFS]);
    out[count++] = CrashRegister{"CS", selectors & 0xFFFF};
    out[count++] = CrashRegister{"GS", (selectors >> 16) & 0xFFFF};
    out[count++] = CrashRegister{"FS", (selectors >> 32) & 0xFFFF};
#else
    (void)info;
    (void)out;
#endif
    return count;
}

bool crash_write_at(int descriptor, std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

int crash_create_file(const char* path, const char* previous_path, const char* folder) {
    if (folder && folder[0] != '\0') {
        // Each missing folder from the root down, in a copy of the text cut at each slash.
        char partial[4096];
        const std::size_t length = std::strlen(folder);
        if (length < sizeof partial) {
            std::memcpy(partial, folder, length + 1);
            for (std::size_t at = 1; at <= length; ++at) {
                if (partial[at] != '/' && partial[at] != '\0') continue;
                const char kept = partial[at];
                partial[at] = '\0';
                ::mkdir(partial, 0755);
                partial[at] = kept;
            }
        }
    }
    if (previous_path && previous_path[0] != '\0') ::rename(path, previous_path);
    int descriptor;
    do {
        descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::vector<std::pair<std::string, std::uint64_t>> crash_registers(const CrashInfo& info) {
    CrashRegister values[kCrashRegisterCount];
    const std::size_t count = crash_register_values(info, values);
    std::vector<std::pair<std::string, std::uint64_t>> registers;
    for (std::size_t i = 0; i < count; ++i) registers.emplace_back(values[i].name, values[i].value);
    return registers;
}

std::uintptr_t crash_stop_address(const CrashInfo& info) {
#if defined(__x86_64__)
    if (info.context)
        return static_cast<std::uintptr_t>(static_cast<const ucontext_t*>(info.context)->uc_mcontext.gregs[REG_RIP]);
#else
    (void)info;
#endif
    return 0;
}

std::string memory_maps_text() {
    std::string text;
    const int descriptor = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return text;
}

namespace {

// Reads /proc/self/maps line by line without allocating, handing each line's start (the
// addresses and permissions, at most kHeadSize bytes of it) to the visitor, which returns false
// to stop.
template <typename Visit>
void visit_memory_map_lines(Visit visit) {
    const int descriptor = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    constexpr std::size_t kHeadSize = 64;
    char head[kHeadSize + 1];
    std::size_t head_length = 0;
    char buffer[4096];
    for (bool going = true; going;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (ssize_t i = 0; i < count && going; ++i) {
            if (buffer[i] != '\n') {
                if (head_length < kHeadSize) head[head_length++] = buffer[i];
                continue;
            }
            head[head_length] = '\0';
            going = visit(head);
            head_length = 0;
        }
    }
    ::close(descriptor);
}

// "low-high perms ..." of a maps line: false when the line does not start so.
bool parse_mapping(const char* line, std::uintptr_t& low, std::uintptr_t& high, bool& readable) {
    auto hex_number = [&line](std::uintptr_t& value) {
        const char* start = line;
        value = 0;
        for (;; ++line) {
            const char c = *line;
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else break;
            value = value << 4 | static_cast<std::uintptr_t>(digit);
        }
        return line != start;
    };
    if (!hex_number(low) || *line++ != '-' || !hex_number(high) || *line++ != ' ') return false;
    readable = *line == 'r';
    return true;
}

}  // namespace

StackRange crash_stack_range(const CrashInfo& info, std::size_t max_bytes) {
    StackRange range;
    const std::uintptr_t stack_pointer = stack_pointer_of(info.context);
    if (stack_pointer == 0 || max_bytes == 0) return range;
    // After a stack overflow the stack pointer lies in the guard page below the stack: the
    // copy then starts where the first readable mapping at or above it begins, and it never
    // runs past that mapping's end.
    visit_memory_map_lines([&](const char* line) {
        std::uintptr_t low = 0, high = 0;
        bool readable = false;
        if (!parse_mapping(line, low, high, readable) || !readable || high <= stack_pointer ||
            low >= stack_pointer + max_bytes)
            return true;
        const std::uintptr_t first = std::max<std::uintptr_t>(stack_pointer, low);
        range.first = first;
        range.count = std::min<std::size_t>(max_bytes - (first - stack_pointer), high - first);
        return false;
    });
    return range;
}

StackBytes crash_stack_bytes(const CrashInfo& info, std::size_t max_bytes) {
    StackBytes result;
    const StackRange range = crash_stack_range(info, max_bytes);
    if (range.count == 0) return result;
    const auto* first = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(range.first));
    result.first = range.first;
    result.bytes.assign(first, first + range.count);
    return result;
}

std::size_t crash_write_memory_maps(int descriptor, std::size_t max_bytes) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return 0;
    std::size_t written = 0;
    char buffer[4096];
    while (written < max_bytes) {
        const ssize_t count = ::read(maps, buffer, std::min(sizeof buffer, max_bytes - written));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        if (!crash_write(descriptor, std::string_view(buffer, static_cast<std::size_t>(count)))) break;
        written += static_cast<std::size_t>(count);
    }
    ::close(maps);
    return written;
}

namespace {

struct SegmentSearch {
    std::uintptr_t address;
    ModuleSegment* where;
    bool found;
};

int search_module(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<SegmentSearch*>(data);
    int segment = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        ++segment;
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (search->address < start || search->address >= start + header.p_memsz) continue;
        search->where->segment = segment;
        search->where->offset = search->address - start;
        search->where->module = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : "";
        if (search->where->module.empty()) {  // the program itself
            char path[4096];
            const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
            if (length > 0) search->where->module.assign(path, static_cast<std::size_t>(length));
        }
        search->found = true;
        return 1;
    }
    return 0;
}

}  // namespace

bool find_module_segment(std::uintptr_t address, ModuleSegment& where) {
    SegmentSearch search{address, &where, false};
    ::dl_iterate_phdr(&search_module, &search);
    return search.found;
}

std::string system_description() {
    utsname name {};
    if (::uname(&name) != 0) return "unknown system";
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

std::string describe_frame(const StackFrame& frame) {
    std::string text;
    if (!frame.module.empty()) {
        auto slash = frame.module.rfind('/');
        text = slash == std::string::npos ? frame.module : frame.module.substr(slash + 1);
        text += '+';
        hex(text, frame.module_offset);
    } else {
        hex(text, frame.address);
    }
    if (!frame.function.empty()) {
        text += ' ';
        text += frame.function;
        text += '+';
        hex(text, frame.function_offset);
    }
    return text;
}

}  // namespace platform
