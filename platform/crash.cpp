#include "platform/crash.h"

#include <cxxabi.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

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
std::atomic<pid_t> g_handling_thread{0};  // 0 until a crash is being handled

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

void on_crash_signal(int signal_number, siginfo_t* signal_info, void*) {
    enter_crash_handling(128 + signal_number);
    CrashInfo info;
    info.kind = CrashInfo::Kind::Signal;
    info.signal_number = signal_number;
    // Only a fault raised by the processor (si_code above 0) carries a meaningful address.
    if (signal_info && signal_info->si_code > 0 && signal_number != SIGABRT)
        info.fault_address = reinterpret_cast<std::uintptr_t>(signal_info->si_addr);
    info.description = signal_name(signal_number);
    run_handler(info);
    ::_exit(128 + signal_number);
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
    enter_crash_handling(kUncaughtExceptionExitCode);
    CrashInfo info;
    info.kind = CrashInfo::Kind::UncaughtException;
    info.description = describe_current_exception();
    run_handler(info);
    ::_exit(kUncaughtExceptionExitCode);
}

// Gives the calling thread a signal stack of its own, so that a stack overflow still reaches
// the handler. An existing stack that is large enough is kept.
void ensure_alternate_stack() {
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kAlternateStackSize)
        return;
    void* memory = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    stack.ss_flags = 0;
    // The stack stays mapped for the life of the process: a signal may still arrive on it.
    if (::sigaltstack(&stack, nullptr) != 0) ::munmap(memory, kAlternateStackSize);
}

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

void install_crash_hook(CrashHandler handler) {
    std::lock_guard<std::mutex> lock(g_install_mutex);
    if (handler) {
        g_handler.store(handler);
        if (g_installed) return;
        ensure_alternate_stack();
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
}

std::vector<StackFrame> capture_stack(int skip, int max_frames, unsigned time_limit_ms) {
    std::vector<StackFrame> frames;
    if (max_frames <= 0) return frames;
    const std::int64_t deadline = monotonic_milliseconds() + time_limit_ms;

    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return frames;

    std::vector<char> name(256);
    int to_skip = skip < 0 ? 1 : skip + 1;  // this function's own frame is never shown
    bool innermost = true;
    do {
        if (to_skip > 0) {
            --to_skip;
            innermost = false;
            continue;
        }
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
        StackFrame frame;
        frame.address = ip;
        // A return address may point just past its call (even past the function's end);
        // looking up the byte before it names the calling function.
        std::uintptr_t lookup = ip;
        if (!innermost && unw_is_signal_frame(&cursor) <= 0) lookup = ip - 1;

        unw_word_t offset = 0;
        int result;
        while ((result = unw_get_proc_name(&cursor, name.data(), name.size(), &offset)) == -UNW_ENOMEM &&
               name.size() < 65536)
            name.resize(name.size() * 2);
        Dl_info module {};
        const bool have_module = ::dladdr(reinterpret_cast<void*>(lookup), &module) != 0;
        if (result == 0) {
            frame.function = demangle(name.data());
            frame.function_offset = offset;
        } else if (have_module && module.dli_sname) {
            frame.function = demangle(module.dli_sname);
            frame.function_offset = ip - reinterpret_cast<std::uintptr_t>(module.dli_saddr);
        }
        if (have_module) {
            if (module.dli_fname) frame.module = module.dli_fname;
            frame.module_offset = ip - reinterpret_cast<std::uintptr_t>(module.dli_fbase);
        }
        frames.push_back(std::move(frame));
        innermost = false;
        if (static_cast<int>(frames.size()) >= max_frames || monotonic_milliseconds() > deadline) break;
    } while (unw_step(&cursor) > 0);
    return frames;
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
