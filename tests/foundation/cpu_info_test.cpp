// Processor information from given identification leaves, the time-stamp rate measurement
// and cpu_ticks() over a manual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/cpu_info.h"
#include "platform/clock.h"

namespace {

using tovek::CpuidLeaves;
using tovek::CpuInfo;

// Stores the value low byte first whatever the host's byte order, which is how the registers lie
// in the leaf bytes.
void put32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Leaves 0 and 1: the vendor's 12 bytes in EBX, EDX, ECX of leaf 0; leaf 1's EAX and EDX.
std::unique_ptr<CpuidLeaves> make_leaves(const char* vendor, std::uint32_t eax1, std::uint32_t edx1) {
    auto leaves = std::make_unique<CpuidLeaves>();
    leaves->highest_leaf = 1;
    // Each leaf takes 16 bytes, so two leaves need 32. The registers lie in the order EAX, EBX,
    // EDX, ECX, which keeps the vendor's characters in one run from offset 4 and puts leaf 1's EDX
    // at 16 + 8 = 24.
    leaves->bytes.assign(32, 0);
    put32(leaves->bytes.data(), 1);
    // Copies exactly 12 bytes without a terminator, so the vendor passed in must have at least 12
    // characters.
    std::memcpy(leaves->bytes.data() + 4, vendor, 12);
    put32(leaves->bytes.data() + 16, eax1);
    put32(leaves->bytes.data() + 24, edx1);
    return leaves;
}

TEST(CpuInfo, VendorFromTheLeafZeroString) {
    // Two AMD strings share index 1, and a string outside the known set gives -1 while
    // vendor_string() still returns it unchanged.
    const struct {
        const char* vendor;
        int index;
    } cases[] = {{"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1}, {"CyrixInstead", 2},
                 {"CentaurHauls", 3}, {"UMC UMC UMC ", 4}, {"NexGenDriven", 5}, {"RiseRiseRise", 6},
                 {"GenuineTMx86", 7}, {"HygonGenuine", -1}};
    for (const auto& c : cases) {
        CpuInfo info(make_leaves(c.vendor, 0, 0), false);
        EXPECT_EQ(info.vendor(), c.index) << c.vendor;
        EXPECT_EQ(info.leaves()->vendor_string(), c.vendor);
    }
    CpuInfo without(nullptr, false);
    EXPECT_EQ(without.vendor(), -1) << "the vendor hint";
}

TEST(CpuInfo, FeatureFlagsFromLeafOneEdx) {
    constexpr std::uint32_t fpu = 1u << 0, tsc = 1u << 4, sep = 1u << 11, sse = 1u << 25, sse2 = 1u << 24;
    // Family 6 model 1 stepping 2: an early part whose SYSENTER report is false.
    constexpr std::uint32_t early = (6u << 8) | (1u << 4) | 2u;
    // Differs from early only in the stepping: 0x613 against 0x612. The pair pins the exact point
    // where an Intel part's SYSENTER report starts to count. The AuthenticAMD row uses early as
    // well and keeps the flag, so the exception is tied to the vendor.
    constexpr std::uint32_t early_fixed = (6u << 8) | (1u << 4) | 3u;
    constexpr std::uint32_t later = (6u << 8) | (15u << 4) | 1u;
    // The SSE rows show that the control flag follows the SSE bit alone, while sse_executes needs
    // SSE and SSE2 together. SSE2 without SSE sets neither.
    const struct {
        const char* vendor;
        std::uint32_t eax, edx;
        std::uint8_t flags;
    } cases[] = {
        {"GenuineIntel", later, 0, 0},
        {"GenuineIntel", later, fpu | tsc, CpuInfo::x87_present | CpuInfo::tsc_usable},
        {"GenuineIntel", later, sep, CpuInfo::sysenter_usable},
        {"GenuineIntel", early, sep, 0},
        {"GenuineIntel", early_fixed, sep, CpuInfo::sysenter_usable},
        {"AuthenticAMD", early, sep, CpuInfo::sysenter_usable},
        {"GenuineIntel", later, sse, CpuInfo::sse_control_usable},
        {"GenuineIntel", later, sse | sse2, CpuInfo::sse_executes | CpuInfo::sse_control_usable},
        {"GenuineIntel", later, sse2, 0},
    };
    for (const auto& c : cases) {
        CpuInfo info(make_leaves(c.vendor, c.eax, c.edx), true);
        EXPECT_EQ(info.flags(), c.flags) << c.vendor << " eax " << c.eax << " edx " << c.edx;
    }
}

TEST(CpuInfo, LeavesOutOfRangeReadZero) {
    auto leaves = make_leaves("GenuineIntel", 0x123, 0x456);
    EXPECT_EQ(leaves->value(1, CpuidLeaves::eax), 0x123u);
    EXPECT_EQ(leaves->value(1, CpuidLeaves::edx), 0x456u);
    // make_leaves() stores leaves 0 and 1 only, so leaf 2 is past the end and reads as zero.
    EXPECT_EQ(leaves->value(2, CpuidLeaves::eax), 0u);
    CpuidLeaves empty;
    EXPECT_EQ(empty.vendor_string(), "");
}

TEST(CpuInfo, TimeStampTicksNeedAUsableAndInvariantCounter) {
    constexpr std::uint32_t tsc = 1u << 4;
    // The second constructor argument says whether the counter is invariant. Dropping either that
    // or the TSC bit from leaf 1 turns tsc_ticks() off.
    EXPECT_TRUE(CpuInfo(make_leaves("GenuineIntel", 0, tsc), true).tsc_ticks());
    EXPECT_FALSE(CpuInfo(make_leaves("GenuineIntel", 0, tsc), false).tsc_ticks());
    EXPECT_FALSE(CpuInfo(make_leaves("GenuineIntel", 0, 0), true).tsc_ticks());
}

TEST(CpuInfo, TheMachineItselfIsDetected) {
    CpuInfo info(-1, 1);
#if defined(__x86_64__)
    EXPECT_EQ(info.processor_class(), 4);
    ASSERT_NE(info.leaves(), nullptr);
    EXPECT_GE(info.leaves()->highest_leaf, 1u);
    EXPECT_TRUE(info.flags() & CpuInfo::x87_present);
#endif
    EXPECT_EQ(info.frequency(), 0u) << "mode 1 does not measure";
}

TEST(MeasureCpuFrequency, RateOfTheTimeStampCounterAgainstTheCounter) {
    platform::ManualClock clock(1000);
    // Declared after the clock, so it is destroyed first and the clock outlives its installation.
    platform::ScopedClock installed(clock);
    clock.set_auto_step_us(1);  // every counter read is one microsecond; time stamps run at 1 GHz
    // Per pass: 1000 counter ticks and 1,000,000 time stamps between the two readings.
    EXPECT_EQ(tovek::measure_cpu_frequency(true), 1'000'000'000u);
}

TEST(MeasureCpuFrequency, FallsBackWhenItCannotMeasure) {
    platform::ManualClock clock(1000);
    platform::ScopedClock installed(clock);
    EXPECT_EQ(tovek::measure_cpu_frequency(false), 100'000'000u) << "no usable time-stamp counter";
    // No automatic step is set yet, so the counter stands still here. This check has to come
    // before set_auto_step_us() below, and it also shows that the measurement ends instead of
    // waiting for ever.
    EXPECT_EQ(tovek::measure_cpu_frequency(true), 100'000'000u) << "a counter that does not move";
    clock.set_counter_frequency(0);
    // The counter moves again, so the zero frequency is the only reason left for the fallback.
    clock.set_auto_step_us(1);
    EXPECT_EQ(tovek::measure_cpu_frequency(true), 100'000'000u) << "no high-resolution counter";
}

TEST(CpuTicks, ReadsTheClockInUse) {
    // Without an automatic step, reading the clock doesn't move it, so the difference between the
    // two readings comes from advance_us() alone.
    platform::ManualClock clock(5'000'000);
    platform::ScopedClock installed(clock);
    const std::int64_t first = tovek::cpu_ticks();
    // Ten microseconds are 10 * 1000 = 10,000 time stamps at 1 GHz, or 10 ticks of the 1 MHz
    // counter.
    clock.advance_us(10);
    const std::int64_t second = tovek::cpu_ticks();
    // 1 GHz time stamps or the 1 MHz counter, whichever this machine's processor allows.
    const std::int64_t expected = CpuInfo::instance().tsc_ticks() ? 10'000 : 10;
    EXPECT_EQ(second - first, expected);
}

}  // namespace
