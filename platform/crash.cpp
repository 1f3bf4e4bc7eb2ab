#include "platform/crash.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <link.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <sys/mman.h>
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
#include <new>
#include <typeinfo>
#include <unordered_map>

#define UNW_LOCAL_ONLY
#include <dlfcn.h>
#include <libunwind.h>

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
std::atomic<CrashTimeoutHandler> g_timeout_handler{nullptr};
std::atomic<unsigned> g_time_limit_ms{5000};
std::atomic<pid_t> g_handling_thread{0};  // 0 until a crash is being handled
// Set only in the copy of a crashed process: a fault there ends the copy at once.
volatile sig_atomic_t g_in_crash_copy = 0;

// What the crashed thread left behind, kept where the copy of the process finds it.
ucontext_t* g_signal_context = nullptr;
siginfo_t g_signal_info;
unw_context_t g_exception_context;

char* g_shared_page = nullptr;

// The notice for standard error; its length is 0 while it is being replaced.
char g_notice[1024];
std::atomic<std::size_t> g_notice_length{0};

// Async-signal-safe: a plain read of the prepared text and write().
void write_crash_notice() {
    const std::size_t length = g_notice_length.load();
    if (length == 0) return;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t written = ::write(STDERR_FILENO, g_notice + done, length - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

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

// Runs the work in a copy of the process and ends this one. Everything here up to the fork
// is async-signal-safe; the copy has the crashed thread as its only thread. The exit code is
// the crash's own, or 128 + the signal of a fault inside the work.
template <typename Work>
[[noreturn]] void handle_in_copy(int exit_code, Work work) {
    if (CrashProcessStep step = g_process_step.load()) step();
    const pid_t copy = ::_Fork();
    if (copy == 0) {
        g_in_crash_copy = 1;
        work();
        ::_exit(0);
    }
    if (copy < 0) {  // no copy to be had: the handler runs here, as the last resort
        work();
        write_crash_notice();
        ::_exit(exit_code);
    }
    const unsigned limit = g_time_limit_ms.load();
    const std::int64_t deadline = monotonic_ms_signal_safe() + limit;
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
        if (!unlimited && monotonic_ms_signal_safe() >= deadline) break;
        const timespec pause_time {0, 5 * 1000 * 1000};
        ::nanosleep(&pause_time, nullptr);
    }
    if (!ended) {
        ::kill(copy, SIGKILL);
        while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
        }
        if (CrashTimeoutHandler timeout = g_timeout_handler.load()) timeout(limit);
    } else if (WIFSIGNALED(status)) {
        exit_code = 128 + WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        exit_code = WEXITSTATUS(status);
    }
    write_crash_notice();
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

void on_crash_signal(int signal_number, siginfo_t* signal_info, void* context) {
    if (g_in_crash_copy) ::_exit(128 + signal_number);
    enter_crash_handling(128 + signal_number);
    if (signal_info) g_signal_info = *signal_info;
    g_signal_context = static_cast<ucontext_t*>(context);
    handle_in_copy(128 + signal_number, [signal_number, signal_info] {
        CrashInfo info;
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
        run_handler(info);
    });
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
    if (g_in_crash_copy) ::_exit(kUncaughtExceptionExitCode);
    enter_crash_handling(kUncaughtExceptionExitCode);
    unw_getcontext(&g_exception_context);
    // Not a signal handler: the text is made here, where the exception is still current.
    static std::string description;
    description = describe_current_exception();
    handle_in_copy(kUncaughtExceptionExitCode, [] {
        CrashInfo info;
        info.kind = CrashInfo::Kind::UncaughtException;
        info.thread_id = static_cast<long>(g_handling_thread.load());
        info.context = &g_exception_context;
        info.description = description;
        run_handler(info);
    });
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

void set_crash_notice(std::string_view text) {
    g_notice_length.store(0);
    const std::size_t length = std::min(text.size(), sizeof g_notice - 1);
    std::memcpy(g_notice, text.data(), length);
    g_notice_length.store(length);
}

void install_crash_hook(CrashHandler handler, CrashProcessStep in_crashed_process) {
    std::lock_guard<std::mutex> lock(g_install_mutex);
    if (handler) {
        g_process_step.store(in_crashed_process);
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
                             bool stopped_at_first) {
    std::vector<StackFrame> frames;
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
        if (static_cast<int>(frames.size()) >= max_frames || monotonic_milliseconds() > deadline) {
            // The last frame's caller is not shown, but its stack pointer is that frame's own
            // frame address.
            unw_word_t caller_stack = 0;
            if (unw_step(&cursor) > 0 && unw_get_reg(&cursor, UNW_REG_SP, &caller_stack) == 0)
                frames.back().frame_address = caller_stack;
            break;
        }
    } while (unw_step(&cursor) > 0);
    return frames;
}

}  // namespace

std::vector<StackFrame> capture_stack(int skip, int max_frames, unsigned time_limit_ms) {
    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return {};
    // This function's own frame is never shown.
    return walk(cursor, skip < 0 ? 1 : skip + 1, max_frames, time_limit_ms, false);
}

std::vector<StackFrame> capture_crash_stack(const CrashInfo& info, int max_frames, unsigned time_limit_ms) {
    if (!info.context) return capture_stack(0, max_frames, time_limit_ms);
    unw_cursor_t cursor;
    auto* context = const_cast<unw_context_t*>(static_cast<const unw_context_t*>(info.context));
    if (info.kind == CrashInfo::Kind::Signal) {
        if (unw_init_local2(&cursor, context, UNW_INIT_SIGNAL_FRAME) != 0) return {};
        return walk(cursor, 0, max_frames, time_limit_ms, true);
    }
    if (unw_init_local(&cursor, context) != 0) return {};
    return walk(cursor, 0, max_frames, time_limit_ms, false);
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

std::vector<std::pair<std::string, std::uint64_t>> crash_registers(const CrashInfo& info) {
    std::vector<std::pair<std::string, std::uint64_t>> registers;
#if defined(__x86_64__)
    if (!info.context) return registers;
    const auto& gregs = static_cast<const ucontext_t*>(info.context)->uc_mcontext.gregs;
    const std::pair<const char*, int> general[] = {
        {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
        {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
        {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
        {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}};
    for (const auto& [name, index] : general)
        registers.emplace_back(name, static_cast<std::uint64_t>(gregs[index]));
    // Code, GS and FS selectors share one word, 16 bits each.
    const auto selectors = static_cast<std::uint64_t>(gregs[REG_CSGSFS]);
    registers.emplace_back("CS", selectors & 0xFFFF);
    registers.emplace_back("GS", (selectors >> 16) & 0xFFFF);
    registers.emplace_back("FS", (selectors >> 32) & 0xFFFF);
#else
    (void)info;
#endif
    return registers;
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

StackBytes crash_stack_bytes(const CrashInfo& info, std::size_t max_bytes) {
    StackBytes result;
    const std::uintptr_t stack_pointer = stack_pointer_of(info.context);
    if (stack_pointer == 0) return result;
    // After a stack overflow the stack pointer lies in the guard page below the stack: the
    // copy then starts where the first readable mapping at or above it begins, and it never
    // runs past that mapping's end.
    const std::string maps = memory_maps_text();
    std::size_t line_start = 0;
    while (line_start < maps.size()) {
        std::size_t line_end = maps.find('\n', line_start);
        if (line_end == std::string::npos) line_end = maps.size();
        unsigned long low = 0, high = 0;
        char permissions[5] = {};
        if (std::sscanf(maps.c_str() + line_start, "%lx-%lx %4s", &low, &high, permissions) == 3 &&
            permissions[0] == 'r' && high > stack_pointer && low < stack_pointer + max_bytes) {
            const std::uintptr_t first = std::max<std::uintptr_t>(stack_pointer, low);
            const std::size_t count = std::min<std::size_t>(max_bytes - (first - stack_pointer), high - first);
            result.first = first;
            result.bytes.assign(reinterpret_cast<const std::uint8_t*>(first),
                                reinterpret_cast<const std::uint8_t*>(first) + count);
            break;
        }
        line_start = line_end + 1;
    }
    return result;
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
