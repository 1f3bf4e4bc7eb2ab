#include "tests/framework/app/crash_site.h"

#include "tests/support/opaque_function.h"

namespace crash_site {

namespace {
// The line of the store in CrashByWritingTo, eight lines further down.
constexpr int kFaultLine = __LINE__ + 8;
}  // namespace

HARVORA_OPAQUE_FUNCTION void CrashByWritingTo(std::uintptr_t address)
{
    // The address comes through a volatile, so the compiler sees no object to check the
    // write against.
    volatile std::uintptr_t where = address;
    *reinterpret_cast<volatile int*>(where) = 1;
}

int FaultLine() { return kFaultLine; }

}  // namespace crash_site
