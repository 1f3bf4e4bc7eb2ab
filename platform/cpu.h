#pragma once
// The processor's identification instruction. x86-64 only; elsewhere no leaf can be read.
#include <array>
#include <cstdint>

namespace platform {

// The four result registers of one leaf, in the order EAX, EBX, ECX, EDX.
using CpuidRegisters = std::array<std::uint32_t, 4>;

// Whether the processor identification instruction exists here.
bool cpuid_available();

// Reads a standard (below 0x80000000) or extended leaf; false when the leaf is above the
// highest one the processor reports, or there is no such instruction.
bool read_cpuid(std::uint32_t leaf, CpuidRegisters& registers);

}  // namespace platform
