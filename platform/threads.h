#pragma once
// Threads and locks. Threads are std::thread, critical sections are recursive mutexes and
// thread-local storage is thread_local; this header adds what std:: lacks.
#include <cstdint>
#include <mutex>
#include <string_view>

namespace platform {

using CriticalSection = std::recursive_mutex;
using CriticalSectionLock = std::lock_guard<std::recursive_mutex>;

// Small id of the calling thread (the kernel's thread id).
std::uint32_t current_thread_id();
// Name shown by debuggers (at most 15 characters are kept).
void set_current_thread_name(std::string_view name);

enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

// Priority of the calling thread. Raising it may be refused by the system without
// privileges; the call then returns false and the priority stays as it was.
ThreadPriority current_thread_priority();
bool set_current_thread_priority(ThreadPriority priority);

}  // namespace platform
