/*
 * Checks what a crash hook reports and how the process ends, then how the stack is captured and
 * described. The hook tests run a crashing statement in a child process, where the installed
 * handler writes to stderr; the parent matches that text and the exit status. A handled signal
 * ends with 128 plus its number and an unhandled exception with 3, while without a hook the signal
 * itself kills the process. The capture tests call helpers that must keep their own stack frames,
 * so that the expected names appear in a known order. The last test checks which library serves
 * exception unwinding once stack walks are in use.
 */
#include "platform/crash.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/stripped_module.h"

namespace {

using platform::CrashInfo;

// Writes what the crash hook reported, for the death tests to match.
void report_to_stderr(const CrashInfo& info) {
    std::fprintf(stderr, "handled kind=%s signal=%d address=0x%lx description=[%s]\n",
                 info.kind == CrashInfo::Kind::Signal ? "signal" : "exception", info.signal_number,
                 static_cast<unsigned long>(info.fault_address), info.description.c_str());
    std::fflush(stderr);
}

void report_other(const CrashInfo&) {
    std::fputs("second handler\n", stderr);
    std::fflush(stderr);
}

void report_with_stack(const CrashInfo& info) {
    // The report goes out before the walk starts, so it is already written if the walk goes wrong,
    // and the frames always follow it in the output.
    report_to_stderr(info);
    for (const auto& frame : platform::capture_stack(0, 64, 5000))
        std::fprintf(stderr, "frame %s\n", platform::describe_frame(frame).c_str());
    std::fflush(stderr);
}

void fault_inside_handler(const CrashInfo&) {
    // Written and flushed before the fault, so the line appears once for each entry into the
    // handler. The test counts entries by it.
    std::fputs("entered once\n", stderr);
    std::fflush(stderr);
    // The address comes through a volatile, so the compiler sees no object to check the
    // write against.
    volatile std::uintptr_t where = 24;
    *reinterpret_cast<volatile int*>(where) = 1;
}

void throw_inside_handler(const CrashInfo&) {
    std::fputs("handler throws\n", stderr);
    std::fflush(stderr);
    throw std::logic_error("from the handler");
}

// Has no std::exception base and so no message to ask for. Only its type name can appear in the
// description.
struct CustomError {
    int code;
};

// Thrown as a derived type, so the test can tell whether the description names the real type of
// the object or just the base that supplies the message.
class NamedError : public std::runtime_error {
public:
    NamedError() : std::runtime_error("named and explained") {}
};

[[noreturn]] __attribute__((noinline)) void throw_runtime_error() { throw std::runtime_error("boom"); }
[[noreturn]] __attribute__((noinline)) void throw_named_error() { throw NamedError(); }
[[noreturn]] __attribute__((noinline)) void throw_int() { throw 42; }
[[noreturn]] __attribute__((noinline)) void throw_custom() { throw CustomError{7}; }

// An exception that leaves a noexcept function ends the program through std::terminate.
template <void (*Thrower)()>
void escape_through_noexcept() noexcept {
    Thrower();
}

__attribute__((noinline)) void fault_in_named_function() {
    // Address 16 is the 0x10 that the test of real faults expects in the report. The function
    // stays out of line so that its name can be found in the stack.
    volatile std::uintptr_t where = 16;
    *reinterpret_cast<volatile int*>(where) = 1;
}

class CrashHookDeathTest : public ::testing::Test {
protected:
    // Each child is a fresh run of the test program that goes through the test again up to its own
    // death statement. Loops around such statements must therefore take the same path every time.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashHookDeathTest, UncaughtExceptionsAreDescribed) {
    // The description is the demangled type name, followed by a colon and the message when the
    // object is a std::exception. The last case ends the program with no exception in flight and
    // gets a fixed text. Brackets and parentheses are escaped because the expected text is a
    // regular expression.
    struct Case {
        void (*run)();
        const char* expected;
    } cases[] = {
        {&escape_through_noexcept<throw_runtime_error>, "description=\\[std::runtime_error: boom\\]"},
        {&escape_through_noexcept<throw_named_error>,
         "description=\\[\\(anonymous namespace\\)::NamedError: named and explained\\]"},
        {&escape_through_noexcept<throw_int>, "description=\\[int\\]"},
        {&escape_through_noexcept<throw_custom>, "description=\\[\\(anonymous namespace\\)::CustomError\\]"},
        {[] { std::terminate(); }, "description=\\[terminate called without an active exception\\]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EXIT(
            {
                platform::install_crash_hook(&report_to_stderr);
                c.run();
            },
            ::testing::ExitedWithCode(3), std::string("handled kind=exception signal=0 address=0x0 ") + c.expected);
    }
}

TEST_F(CrashHookDeathTest, RaisedSignalsExitWith128PlusTheSignal) {
    // A raised signal has no faulting address, so the report shows 0x0. The exit code still tells
    // the signals apart: SIGFPE, number 8, gives 136.
    struct Case {
        int signal_number;
        const char* name;
    } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                platform::install_crash_hook(&report_to_stderr);
                ::raise(c.signal_number);
            },
            ::testing::ExitedWithCode(128 + c.signal_number),
            "handled kind=signal signal=" + std::to_string(c.signal_number) + " address=0x0 description=\\[" +
                c.name + "\\]");
    }
}

TEST_F(CrashHookDeathTest, RealFaultGivesItsAddressAndAStackThroughTheSignal) {
    // Unlike a raised signal, a real fault carries its address. The pattern then skips any number
    // of lines, since frames of the handler and of the signal delivery may come before the
    // function that faulted.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_with_stack);
            fault_in_named_function();
        },
        ::testing::ExitedWithCode(128 + SIGSEGV),
        "handled kind=signal signal=11 address=0x10 description=\\[SIGSEGV\\]\n"
        "(.|\n)*fault_in_named_function");
}

TEST_F(CrashHookDeathTest, AbortEndsThroughTheHandler) {
    // abort would still kill the process by SIGABRT if the handler simply returned. A normal exit
    // with 134 shows that the hook ended the process itself.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_to_stderr);
            std::abort();
        },
        ::testing::ExitedWithCode(128 + SIGABRT), "description=\\[SIGABRT\\]");
}

TEST_F(CrashHookDeathTest, HandlerRunsOnceEvenWhenItFaults) {
    // The exit code is 139, from the SIGSEGV inside the handler, not the 136 of the SIGFPE that
    // was raised first. The anchored pattern shows that the second fault did not enter the handler
    // again.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&fault_inside_handler);
            ::raise(SIGFPE);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^entered once\n$");
    // An exception that leaves the handler must not start it again either; the process still ends
    // with 3, as for the exception that brought it there.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&throw_inside_handler);
            escape_through_noexcept<throw_runtime_error>();
        },
        ::testing::ExitedWithCode(3), "^handler throws\n$");
}

TEST_F(CrashHookDeathTest, LaterInstallationReplacesTheHandler) {
    // Handlers are not chained. The anchored pattern would fail if the first one also wrote its
    // report.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_to_stderr);
            platform::install_crash_hook(&report_other);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^second handler\n$");
}

TEST_F(CrashHookDeathTest, UninstallingRestoresTheEarlierBehaviour) {
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_to_stderr);
            platform::install_crash_hook(nullptr);
            ::raise(SIGILL);
        },
        ::testing::KilledBySignal(SIGILL), "");
    // Removing the hook must also give back the default terminate behaviour, which calls abort.
    // The child therefore dies by SIGABRT instead of exiting with 3.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_to_stderr);
            platform::install_crash_hook(nullptr);
            escape_through_noexcept<throw_runtime_error>();
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

// The process the step ran in; the handler's copy is made afterwards and inherits it.
volatile pid_t g_step_process = 0;

// The value stays 0 until this step runs, and 0 is never the id of an ordinary process, so it can
// stand for a step that did not run.
void note_step_process(const CrashInfo&) { g_step_process = ::getpid(); }

void report_where_the_step_ran(const CrashInfo&) {
    // The handler runs in a child of the crashed process and sees the memory as it was when the
    // copy was made. An id equal to the parent's therefore means that the step ran before the
    // copy, in the crashed process; its own id would mean that it ran too late.
    const pid_t step = g_step_process;
    std::fputs(step == 0                ? "step: not run\n"
               : step == ::getppid()    ? "step: in the crashed process\n"
               : step == ::getpid()     ? "step: in the copy\n"
                                        : "step: elsewhere\n",
               stderr);
    std::fflush(stderr);
}

TEST_F(CrashHookDeathTest, TheStepRunsInTheCrashedProcessBeforeTheCopy) {
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_where_the_step_ran, &note_step_process);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^step: in the crashed process\n$");
    // The same order must hold on the path through std::terminate, not only when a signal arrives.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_where_the_step_ran, &note_step_process);
            escape_through_noexcept<throw_runtime_error>();
        },
        ::testing::ExitedWithCode(3), "^step: in the crashed process\n$");
    // A handler installed later brings its own step, or none.
    EXPECT_EXIT(
        {
            platform::install_crash_hook(&report_to_stderr, &note_step_process);
            platform::install_crash_hook(&report_where_the_step_ran);
            ::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^step: not run\n$");
}

// ----- stack capture -----------------------------------------------------------------------

__attribute__((noinline)) std::vector<platform::StackFrame> capture_here(int skip, int max_frames) {
    auto frames = platform::capture_stack(skip, max_frames);
    asm volatile("" ::: "memory");  // no tail call: this frame must stay on the stack
    return frames;
}

// Gives the walk a second frame with a known name. With nothing skipped, the walk starts at
// capture_here and this function comes next.
__attribute__((noinline)) std::vector<platform::StackFrame> call_capture_here(int skip, int max_frames) {
    auto frames = capture_here(skip, max_frames);
    asm volatile("" ::: "memory");
    return frames;
}

TEST(CaptureStackTest, NamesTheFunctionsOfTheCaller) {
    auto frames = call_capture_here(0, 64);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_NE(frames[0].function.find("capture_here"), std::string::npos) << frames[0].function;
    // The shorter name is part of the longer one, so finding capture_here alone would not tell the
    // two functions apart. This check makes sure that the first frame is the inner one.
    EXPECT_EQ(frames[0].function.find("call_capture_here"), std::string::npos);
    EXPECT_NE(frames[1].function.find("call_capture_here"), std::string::npos) << frames[1].function;
    EXPECT_NE(frames[0].function.find("(int, int)"), std::string::npos) << "names are demangled";

    const std::string program = frames[0].module.substr(frames[0].module.rfind('/') + 1);
    EXPECT_EQ(program, "test_platform");
    bool found_test_body = false;
    for (const auto& frame : frames) {
        EXPECT_NE(frame.address, 0u);
        if (frame.function.find("NamesTheFunctionsOfTheCaller") != std::string::npos) found_test_body = true;
    }
    EXPECT_TRUE(found_test_body);
}

void capture_into(void* frames) {
    *static_cast<std::vector<platform::StackFrame>*>(frames) = platform::capture_stack(0, 64);
    asm volatile("" ::: "memory");
}

// Without a slash rfind returns npos, and adding 1 wraps to 0, so the whole string is returned.
std::string file_name_part(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A function without a symbol of its own, past the end of an exported one, is named by its
// module and offset, not after that exported function; the exported one that holds its frame
// keeps its name.
TEST(CaptureStackTest, AFunctionNoSymbolHoldsKeepsItsRawAddress) {
    std::vector<platform::StackFrame> frames;
    stripped_module_call(&capture_into, &frames);
    // Holds pointers into frames, which must not be changed or moved while they are in use.
    std::vector<const platform::StackFrame*> in_module;
    for (const auto& frame : frames)
        if (file_name_part(frame.module) == "libharvora_test_stripped_module.so") in_module.push_back(&frame);
    // Frames run from the innermost outwards: the callback lies in the test program, then come the
    // module's own function and the exported one that called it.
    ASSERT_EQ(in_module.size(), 2u);
    const platform::StackFrame& own = *in_module[0];
    const platform::StackFrame& exported = *in_module[1];
    const auto first = reinterpret_cast<std::uintptr_t>(&stripped_module_first);
    ASSERT_GT(own.address, first) << "the module's own function lies past an exported one";
    EXPECT_EQ(stripped_module_first(1), 4);

    EXPECT_EQ(own.function, "") << "named after " << own.function;
    const std::string raw = platform::describe_frame(own);
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(raw.rfind("libharvora_test_stripped_module.so+0x", 0), 0u) << raw;
    // describe_frame puts a space only before a function name, so no space means that no name was
    // added.
    EXPECT_EQ(raw.find(' '), std::string::npos) << raw;

    EXPECT_EQ(exported.function, "stripped_module_call");
    // The offset counts from the start of the function, so it must equal the frame's address minus
    // the address of the exported symbol.
    const auto call = reinterpret_cast<std::uintptr_t>(&stripped_module_call);
    EXPECT_EQ(exported.function_offset, exported.address - call);
}

TEST(CaptureStackTest, SkipAndLimit) {
    auto all = call_capture_here(0, 64);
    auto skipped = call_capture_here(1, 64);
    ASSERT_GE(skipped.size(), 2u);
    EXPECT_NE(skipped[0].function.find("call_capture_here"), std::string::npos) << skipped[0].function;
    // Skipping one frame drops capture_here and nothing else. The sizes can be compared only
    // because both walks start at the same depth and end below the limit of 64; a walk cut at the
    // limit would have the same size either way.
    EXPECT_EQ(skipped.size() + 1, all.size());

    EXPECT_EQ(call_capture_here(0, 2).size(), 2u);
    EXPECT_TRUE(call_capture_here(0, 0).empty());
    // Skipping more frames than there are gives an empty result, not an error.
    EXPECT_TRUE(call_capture_here(1000, 64).empty());
    EXPECT_GE(platform::capture_stack(0, 64, 0).size(), 1u) << "the first frame comes before any time check";
}

TEST(CaptureStackTest, DescribeFrameForms) {
    platform::StackFrame frame;
    // With neither module nor function known, the absolute address is all there is to print.
    frame.address = 0x401234;
    EXPECT_EQ(platform::describe_frame(frame), "0x401234");
    // With a module, its file name without the directory and the offset inside it replace the
    // address. A function, once known, is added after a space with its own offset.
    frame.module = "/usr/games/harvora";
    frame.module_offset = 0x1234;
    EXPECT_EQ(platform::describe_frame(frame), "harvora+0x1234");
    frame.function = "tovek::harvora::Zeda::update(float)";
    frame.function_offset = 0x2a;
    EXPECT_EQ(platform::describe_frame(frame), "harvora+0x1234 tovek::harvora::Zeda::update(float)+0x2a");
    // Without a module the text falls back to the absolute address, although module_offset is
    // still set. A function offset of zero is printed all the same, as +0x0.
    frame.module.clear();
    frame.function_offset = 0;
    EXPECT_EQ(platform::describe_frame(frame), "0x401234 tovek::harvora::Zeda::update(float)+0x0");

    auto frames = call_capture_here(0, 1);
    ASSERT_EQ(frames.size(), 1u);
    const std::string text = platform::describe_frame(frames[0]);
    EXPECT_EQ(text.rfind("test_platform+0x", 0), 0u) << text;
    EXPECT_NE(text.find(" (anonymous namespace)::capture_here(int, int)+0x"), std::string::npos) << text;
}

// The library the loader binds a symbol to, as every other library sees it.
std::string library_defining(const char* symbol) {
    Dl_info info{};
    void* address = dlsym(RTLD_DEFAULT, symbol);
    // dladdr returns 0 on failure, unlike many system calls. The placeholder keeps a null pointer
    // out of the string and makes the failed check readable.
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "(none)";
    return info.dli_fname;
}

// libunwind, loaded for the stack walks above, also defines the entry points that throwing
// goes through. Whichever library the loader finds first serves every throw, and libunwind's
// version masks signals with system calls on the way, which made exception-heavy parsers
// several times slower; the compiler's unwinder must be found first.
TEST(ExceptionUnwinder, ThrowsGoThroughTheCompilersUnwinder) {
    // Walks the stack before the lookups, so that the library behind the walks has been used even
    // when this test runs alone.
    EXPECT_FALSE(platform::capture_stack(0, 4).empty());
    // Sanitizer runtimes wrap the raising call itself, so the entries checked are those the
    // unwinding of every frame goes through.
    for (const char* entry : {"_Unwind_Resume", "_Unwind_GetLanguageSpecificData", "_Unwind_SetIP"}) {
        const std::string library = library_defining(entry);
        // Searches for part of the name, because the loader reports a full path that may end in a
        // version suffix.
        EXPECT_NE(library.find("libgcc_s"), std::string::npos) << entry << " comes from " << library;
    }
    // Also throws and catches for real, since the lookups alone do not show that unwinding works.
    EXPECT_THROW(throw std::runtime_error("unwound"), std::runtime_error);
}

}  // namespace
