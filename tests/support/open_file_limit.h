#pragma once
// Makes every attempt to open another file fail with EMFILE while the object lives, as a
// process out of file descriptors would; works for root as well, where permissions cannot
// make an open fail. Header-only and independent of the program's own libraries:
//
//     test_support::OpenFileLimit limit;   // open() now fails; files already open stay usable
#include <sys/resource.h>
#include <unistd.h>

namespace test_support {

class OpenFileLimit {
public:
    OpenFileLimit() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // The lowest free descriptor is the one the next open would get: allowing only the
        // ones below it leaves no room.
        const int lowestFree = ::dup(0);
        if (lowestFree >= 0) ::close(lowestFree);
        rlimit limited = saved_;
        limited.rlim_cur = lowestFree >= 0 ? static_cast<rlim_t>(lowestFree) : 0;
        ::setrlimit(RLIMIT_NOFILE, &limited);
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit saved_{};
};

}  // namespace test_support
