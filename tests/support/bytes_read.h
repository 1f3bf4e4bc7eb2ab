#pragma once
// Counts the bytes the process reads from files while the object lives: the kernel's count of
// bytes that read calls returned ("rchar" of /proc/self/io), so a test can show that a reader
// stopped at its limit rather than reading a huge file to its end. Other threads' reads count
// too, which only makes the figure larger. Header-only and independent of the program's own
// libraries:
//
//     test_support::BytesRead reading;
//     read_something(path);
//     EXPECT_LE(reading.count(), limit + 1);
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace test_support {

class BytesRead {
public:
    BytesRead() : start_(total()) {}

    // Bytes read since the object was made.
    std::uint64_t count() const { return total() - start_; }

    // Bytes the process has read so far.
    static std::uint64_t total() {
        std::ifstream io("/proc/self/io");
        std::string name;
        std::uint64_t value = 0;
        while (io >> name >> value) {
            if (name == "rchar:") return value;
        }
        throw std::runtime_error("/proc/self/io holds no count of the bytes read");
    }

private:
    std::uint64_t start_;
};

}  // namespace test_support
