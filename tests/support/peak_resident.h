#pragma once
// The most memory the process held resident while the object lives, beyond what it held when
// it was made: the kernel's high-water mark ("VmHWM" of /proc/self/status), set back to the
// present at the start through /proc/self/clear_refs. Unlike the address space, which the
// sanitizers' reservations swell, it counts only the pages the process touched, so a test can
// show that a reader did not take a huge file into memory. Other threads count too, which only
// makes the figure larger. Header-only and independent of the program's own libraries:
//
//     test_support::PeakResident memory;
//     read_something(path);
//     EXPECT_LT(memory.growth(), std::uint64_t{100} << 20);
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test_support {

class PeakResident {
public:
    PeakResident() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush;
        if (!reset) throw std::runtime_error("the peak of resident memory cannot be set back here");
        start_ = value("VmHWM:");
    }

    // Bytes held resident at the peak since the object was made, beyond those held then.
    std::uint64_t growth() const {
        const std::uint64_t peak = value("VmHWM:");
        return peak > start_ ? peak - start_ : 0;
    }

private:
    // A figure of /proc/self/status, in bytes.
    static std::uint64_t value(const std::string& wanted) {
        std::ifstream status("/proc/self/status");
        std::string name;
        while (status >> name) {
            if (name == wanted) {
                std::uint64_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes * 1024;
            }
            status.ignore(4096, '\n');
        }
        throw std::runtime_error("/proc/self/status holds no " + wanted);
    }

    std::uint64_t start_ = 0;
};

}  // namespace test_support
