#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

bool cpuid_available() {
#if defined(__x86_64__) || defined(__i386__)
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

bool read_cpuid(std::uint32_t leaf, CpuidRegisters& registers) {
    registers = {0, 0, 0, 0};
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid checks the leaf against the highest one of its range (standard or extended).
    return __get_cpuid(leaf, &registers[0], &registers[1], &registers[2], &registers[3]) != 0;
#else
    (void)leaf;
    return false;
#endif
}

}  // namespace platform
