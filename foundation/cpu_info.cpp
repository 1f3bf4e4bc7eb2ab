/*
 * Turns the processor's identification registers into a byte table, derives feature flags from it,
 * and uses those flags to pick the counter behind cpu_ticks(). The work happens once, when
 * CpuInfo::instance() is first asked for: detect() reads the leaves, then the features, then
 * measures the time-stamp rate. cpu_ticks() and cpu_ticks_per_second() consult that same instance,
 * so time-stamp ticks are paired with the measured time-stamp rate.
 */
#include "foundation/cpu_info.h"

#include <cstring>

#include "foundation/helpers.h"
#include "platform/clock.h"
#include "platform/cpu.h"

namespace tovek {

namespace {

constexpr std::uint64_t kFallbackFrequency = 100000000;
constexpr int kMeasurePasses = 20;
constexpr int kCounterReadsPerPass = 1000;

void put_le32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// registers[3] is EDX here, since the platform hands the registers over as EAX, EBX, ECX, EDX. A
// failed read counts as not invariant, and the short circuit keeps the unfilled registers from
// being looked at.
bool read_invariant_tsc() {
    platform::CpuidRegisters registers;
    return platform::read_cpuid(0x80000007u, registers) && (registers[3] & (1u << 8)) != 0;
}

}  // namespace

std::uint32_t CpuidLeaves::value(std::uint32_t leaf, Register reg) const {
    // Leaf 1, EDX gives 1 * 16 + 2 * 4 = 24, so bytes 24 to 27. Both checks below are needed
    // because highest_leaf and bytes are public and may disagree in leaves built by hand.
    const std::size_t at = static_cast<std::size_t>(leaf) * 16 + static_cast<std::size_t>(reg) * 4;
    if (leaf > highest_leaf || at + 4 > bytes.size()) return 0;
    std::uint32_t result = 0;
    for (int i = 3; i >= 0; --i) result = (result << 8) | bytes[at + static_cast<std::size_t>(i)];
    return result;
}

// The stored order EBX, EDX, ECX is what makes the vendor name twelve consecutive bytes. A table
// shorter than one leaf gives an empty name, which vendor() reports as -1.
std::string CpuidLeaves::vendor_string() const {
    if (bytes.size() < 16) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.data()) + 4, 12);
}

std::unique_ptr<CpuidLeaves> read_cpuid_leaves() {
    platform::CpuidRegisters registers;
    if (!platform::cpuid_available() || !platform::read_cpuid(0, registers)) return nullptr;
    auto leaves = std::make_unique<CpuidLeaves>();
    leaves->highest_leaf = registers[0];
    // A sane cap: real processors report a few dozen standard leaves.
    if (leaves->highest_leaf > 0xFF) leaves->highest_leaf = 0xFF;
    leaves->bytes.resize((static_cast<std::size_t>(leaves->highest_leaf) + 1) * 16);
    // The cap also lets this loop end: no 32-bit leaf number could exceed a highest leaf of
    // 0xFFFFFFFF.
    for (std::uint32_t leaf = 0; leaf <= leaves->highest_leaf; ++leaf) {
        platform::read_cpuid(leaf, registers);
        std::uint8_t* out = leaves->bytes.data() + static_cast<std::size_t>(leaf) * 16;
        put_le32(out, registers[0]);       // EAX
        put_le32(out + 4, registers[1]);   // EBX
        put_le32(out + 8, registers[3]);   // EDX
        put_le32(out + 12, registers[2]);  // ECX
    }
    return leaves;
}

CpuInfo::CpuInfo(int /*processor*/, int mode) { detect(mode); }

CpuInfo::CpuInfo(std::unique_ptr<CpuidLeaves> leaves, bool invariant_tsc)
    : class_(4), leaves_(std::move(leaves)), invariant_tsc_(invariant_tsc) {
    if (leaves_) read_features();
}

CpuInfo& CpuInfo::instance() {
    // The language runs this initialization once even when threads race here; the first caller
    // pays for the rate measurement and the others wait for it.
    static CpuInfo info(0, 3);
    return info;
}

void CpuInfo::detect(int mode) {
    // Every x86-64 processor can toggle the alignment-check and identification flags, and
    // none is a Cyrix: the 32-bit probes for those are not needed.
    if (!platform::cpuid_available()) {
        class_ = 3;
        return;
    }
    class_ = 4;
    if (mode & 3) {
        leaves_ = read_cpuid_leaves();
        invariant_tsc_ = read_invariant_tsc();
        if (leaves_) read_features();
    }
    // Must follow read_features(), which sets the flag tested here; without it the fallback rate
    // is stored.
    if (mode & 2) frequency_ = measure_cpu_frequency((flags_ & tsc_usable) != 0);
}

void CpuInfo::read_features() {
    const std::uint32_t edx = leaves_->value(1, CpuidLeaves::edx);
    flags_ = 0;
    if (edx & (1u << 0)) flags_ |= x87_present;
    if (edx & (1u << 4)) flags_ |= tsc_usable;
    if (edx & (1u << 11)) {
        const std::uint32_t eax = leaves_->value(1, CpuidLeaves::eax);
        // EAX 0x619 splits into family 6, model 1, stepping 9. From a "GenuineIntel" processor
        // that sets the flag below, while 0x612, with stepping 2, does not.
        const std::uint32_t family = (eax >> 8) & 0xF;
        const std::uint32_t model = (eax >> 4) & 0xF;
        const std::uint32_t stepping = eax & 0xF;
        // Early Pentium Pro parts report SYSENTER without supporting it.
        if (vendor() == 0 && family == 6 && model < 3) {
            if (stepping > 2) flags_ |= sysenter_usable;
        } else {
            flags_ |= sysenter_usable;
        }
    }
    // SSE arithmetic and its control register always work on x86-64 when reported.
    if (edx & (1u << 25)) {
        if (edx & (1u << 24)) flags_ |= sse_executes;
        flags_ |= sse_control_usable;
    }
}

int CpuInfo::vendor() const {
    if (!leaves_) return vendor_hint_;
    // The index is the result, so the order must stay as it is: read_features() relies on 0 for
    // the first name. Names are compared over all twelve characters, trailing space included.
    static const char* const kVendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls",
                                           "UMC UMC UMC ", "NexGenDriven", "RiseRiseRise", "GenuineTMx86"};
    const std::string name = leaves_->vendor_string();
    if (name == "AMD ISBETTER") return 1;
    for (int i = 0; i < 8; ++i)
        if (name == kVendors[i]) return i;
    return -1;
}

std::uint64_t measure_cpu_frequency(bool tsc_usable) {
    const std::int64_t counter_frequency = platform::performance_frequency();
    if (!tsc_usable || counter_frequency <= 0) return kFallbackFrequency;
    std::uint64_t sum = 0;
    for (int pass = 0; pass < kMeasurePasses; ++pass) {
        // Both ends of a pass read the counter first and the time stamp second, so the two
        // intervals cover nearly the same stretch of time.
        const std::int64_t t0 = platform::performance_counter();
        const std::uint64_t c0 = platform::cpu_timestamp();
        std::int64_t t1 = t0;
        for (int i = 0; i < kCounterReadsPerPass; ++i) t1 = platform::performance_counter();
        const std::uint64_t c1 = platform::cpu_timestamp();
        // A counter that did not move (a coarse or stopped counter) gives no rate at all.
        if (t1 <= t0) return kFallbackFrequency;
        // With a 1 GHz counter, 90000 time-stamp ticks over 30000 counter ticks give 90000 *
        // 1000000000 / 30000 = 3000000000 per second. Multiplying first keeps the precision; the
        // short pass keeps the product within 64 bits.
        sum += (c1 - c0) * static_cast<std::uint64_t>(counter_frequency) / static_cast<std::uint64_t>(t1 - t0);
    }
    return sum / kMeasurePasses;
}

std::int64_t cpu_ticks() {
    if (CpuInfo::instance().tsc_ticks()) return static_cast<std::int64_t>(platform::cpu_timestamp());
    if (platform::performance_frequency() > 0) return platform::performance_counter();
    return platform::tick_count();
}

std::int64_t cpu_ticks_per_second() {
    const CpuInfo& info = CpuInfo::instance();
    if (info.tsc_ticks() && info.frequency() > 0) return static_cast<std::int64_t>(info.frequency());
    return performance_counter_frequency();
}

}  // namespace tovek
