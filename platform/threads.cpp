#include "platform/threads.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/error.h"

namespace platform {

namespace {

// Nice values of the calling thread for each priority. Linux applies setpriority() with a
// thread id to that thread alone.
int nice_value(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Lowest: return 10;
        case ThreadPriority::BelowNormal: return 5;
        case ThreadPriority::Normal: return 0;
        case ThreadPriority::AboveNormal: return -5;
        case ThreadPriority::Highest: return -10;
    }
    return 0;
}

// Nice values set by others fall into the nearest band.
ThreadPriority priority_of(int nice) {
    if (nice >= 8) return ThreadPriority::Lowest;
    if (nice >= 3) return ThreadPriority::BelowNormal;
    if (nice > -3) return ThreadPriority::Normal;
    if (nice > -8) return ThreadPriority::AboveNormal;
    return ThreadPriority::Highest;
}

}  // namespace

std::uint32_t current_thread_id() { return static_cast<std::uint32_t>(::gettid()); }

void set_current_thread_name(std::string_view name) {
    // The kernel keeps 15 bytes and the terminator; longer names are refused, not cut.
    name = name.substr(0, name.find('\0'));  // a name stops at an embedded zero byte
    std::string kept(name.substr(0, std::min<std::size_t>(name.size(), 15)));
    int error = ::pthread_setname_np(::pthread_self(), kept.c_str());
    if (error != 0) set_last_error(error);
}

ThreadPriority current_thread_priority() {
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    if (nice == -1 && errno != 0) {
        set_last_error(errno);
        return ThreadPriority::Normal;
    }
    return priority_of(nice);
}

bool set_current_thread_priority(ThreadPriority priority) {
    // Without the right to raise it, the system refuses and the value stays as it was.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice_value(priority)) != 0) {
        set_last_error(errno);
        return false;
    }
    return true;
}

}  // namespace platform
