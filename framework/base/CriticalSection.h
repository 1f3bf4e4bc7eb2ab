#pragma once
// The framework's lock: a recursive critical section that one thread may enter several times.
// It meets the standard Lockable requirements, so std::lock_guard and std::unique_lock work.
#include "platform/threads.h"

namespace Lumo {

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { section.lock(); }
    void Leave() { section.unlock(); }
    bool TryEnter() { return section.try_lock(); }

    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    platform::CriticalSection section;
};

}  // namespace Lumo
