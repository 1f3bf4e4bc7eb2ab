#pragma once
// Processor information (class, identification leaves, feature flags, time-stamp rate) and
// cpu_ticks(), the tick source of the profiler's timers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovek {

// The standard identification leaves 0 to highest_leaf, 16 bytes a leaf: the result
// registers in the order EAX, EBX, EDX, ECX, each little-endian.
struct CpuidLeaves {
    std::uint32_t highest_leaf = 0;
    std::vector<std::uint8_t> bytes;

    enum Register { eax = 0, ebx = 1, edx = 2, ecx = 3 };
    // 0 for a leaf that was not read.
    std::uint32_t value(std::uint32_t leaf, Register reg) const;
    // The 12 bytes of leaf 0 from EBX on.
    std::string vendor_string() const;
};

// Reads leaves 0 to the highest standard leaf; null when there is no identification.
std::unique_ptr<CpuidLeaves> read_cpuid_leaves();

class CpuInfo {
public:
    enum Flag : std::uint8_t {
        x87_present = 1,
        tsc_usable = 2,
        sysenter_usable = 4,
        sse_executes = 8,
        sse_control_usable = 16,
    };

    // Mode bit 0 or 1: read the leaves and features; bit 1 also measures the time-stamp
    // rate. Detection runs on the calling thread whatever the processor number; this
    // system neither raises priorities nor pins threads.
    CpuInfo(int processor, int mode);
    // Information from given leaves, as if the processor had reported them (tests).
    CpuInfo(std::unique_ptr<CpuidLeaves> leaves, bool invariant_tsc);

    // The process-wide instance, built (processor 0, mode 3) on first use.
    static CpuInfo& instance();

    int processor_class() const { return class_; }
    int vendor_hint() const { return vendor_hint_; }
    std::uint64_t frequency() const { return frequency_; }
    const CpuidLeaves* leaves() const { return leaves_.get(); }
    std::uint8_t flags() const { return flags_; }
    // The extended leaf 0x80000007 reports a time-stamp counter that runs at one rate in
    // every power state and on every core.
    bool invariant_tsc() const { return invariant_tsc_; }
    // cpu_ticks() reads the time-stamp counter only when it is usable and invariant.
    bool tsc_ticks() const { return (flags_ & tsc_usable) != 0 && invariant_tsc_; }

    // 0 "GenuineIntel", 1 "AuthenticAMD"/"AMD ISBETTER", 2 "CyrixInstead", 3 "CentaurHauls",
    // 4 "UMC UMC UMC ", 5 "NexGenDriven", 6 "RiseRiseRise", 7 "GenuineTMx86", -1 any
    // other; without leaves, the vendor hint.
    int vendor() const;

private:
    void detect(int mode);
    void read_features();

    int class_ = -1;
    int vendor_hint_ = -1;
    std::uint64_t frequency_ = 0;
    std::unique_ptr<CpuidLeaves> leaves_;
    std::uint8_t flags_ = 0;
    bool invariant_tsc_ = false;
};

// Time-stamp ticks per second over twenty passes of 1000 counter reads, or 100000000 when
// the time-stamp counter is not usable, there is no high-resolution counter, or a pass
// saw no counter time pass.
std::uint64_t measure_cpu_frequency(bool tsc_usable);

// The time-stamp counter when CpuInfo::instance() says it is usable and invariant, else the
// high-resolution counter, else the millisecond tick count.
std::int64_t cpu_ticks();
// Ticks per second of cpu_ticks(): the measured time-stamp rate, or the counter's frequency.
std::int64_t cpu_ticks_per_second();

}  // namespace tovek
