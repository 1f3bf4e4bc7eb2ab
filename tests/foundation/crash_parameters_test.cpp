// A crash's call stack in the log names the values of the crashed function's parameters. The
// build compiles this file with full debug information, in every build type (the other test
// files carry line tables only, which describe no parameter).
#include <signal.h>

#include <string>

#include "foundation/log.h"
#include "foundation_test_support.h"
#include "platform/crash.h"
#include "tests/support/opaque_function.h"

namespace {

// The parameters are used after the faulting write, so that they live where the crash stops
// the function, whatever the optimiser does.
HARVORA_OPAQUE_FUNCTION __attribute__((no_sanitize("undefined"))) int crash_with_parameters(int count, const char* name) {
    int* volatile nowhere = nullptr;
    *nowhere = 1;
    asm volatile("" ::: "memory");
    return count + name[0];
}

TEST(CrashParametersDeathTest, TheCallStackNamesTheParametersAndTheirValues) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child shares this process's log file
    tovek::info_log.default_stream() << "the log file exists" << std::endl;
    platform::set_crash_time_limit_ms(60000);
    foundation_test::LogCapture capture;
    EXPECT_EXIT(crash_with_parameters(5, "bee"), ::testing::ExitedWithCode(128 + SIGSEGV), "");
    platform::set_crash_time_limit_ms(5000);
    const std::string log = capture.text();
    EXPECT_NE(log.find("::crash_with_parameters(int count = 5, char* name = \"bee\");\n"), std::string::npos) << log;
}

}  // namespace
