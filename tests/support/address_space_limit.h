#pragma once
// Lets the process map no more than `room` bytes beyond what it has mapped now while the object
// lives: a reader that would read a file without end (a device that never ends) fails its
// allocation instead of taking the machine's memory. Works under the sanitizers, whose large
// reservations are made before. Header-only and independent of the program's own libraries:
//
//     test_support::AddressSpaceLimit room(std::uint64_t{1} << 30);
//     read_something(path);   // more than a gibibyte more fails to allocate
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace test_support {

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::uint64_t room) {
        ::getrlimit(RLIMIT_AS, &saved_);
        // The first number of /proc/self/statm: the pages the process has mapped.
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limited = saved_;
        const std::uint64_t wanted = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + room;
        if (saved_.rlim_cur == RLIM_INFINITY || wanted < saved_.rlim_cur) limited.rlim_cur = static_cast<rlim_t>(wanted);
        ::setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

}  // namespace test_support
