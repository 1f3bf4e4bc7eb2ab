#include "platform/forked_children.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>

namespace platform::detail {

namespace {

// Each slot holds a registered descriptor plus one; 0 is a free slot. Lock-free, as the
// forked process reads them where only async-signal-safe work may run.
std::atomic<int> descriptor_slots[16];

// Box scopes open on this thread, and the process they were opened in. A forked process
// starts with a copy of the forking thread's values.
thread_local int open_box_scopes = 0;
thread_local pid_t box_scope_process = 0;
volatile sig_atomic_t is_box_process = 0;

// The mutex a fork on this thread takes first (HeldWhileForking), or none.
thread_local std::mutex* held_while_forking = nullptr;

// The library work going on (LibraryWork objects living), under the gate's mutex, which a box's
// fork holds from the moment none is left until the copy is made.
std::mutex library_work_gate;
std::condition_variable library_work_ended;
int library_work_count = 0;
// Whether this thread's fork holds the gate.
thread_local bool holds_library_work_gate = false;
// How long a box's fork waits for the work at most: the sound device opens within a second or
// two; a sound system that never answers must not keep the box away for ever.
constexpr std::chrono::seconds library_work_wait{5};

void before_fork() {
    // The work first: the helper's mutex is the watch's, which must go on watching (a close
    // request) while the box waits for the work.
    if (open_box_scopes > 0) {
        std::unique_lock gate(library_work_gate);
        library_work_ended.wait_for(gate, library_work_wait, [] { return library_work_count == 0; });
        gate.release();
        holds_library_work_gate = true;
    }
    if (held_while_forking != nullptr) held_while_forking->lock();
}

// The copy's locks stay taken: nothing there waits for them.
void after_fork_in_program() {
    if (held_while_forking != nullptr) held_while_forking->unlock();
    if (holds_library_work_gate) {
        holds_library_work_gate = false;
        library_work_gate.unlock();
    }
}

// Runs in every process forked from the program, on its one thread, before fork() returns
// there: only async-signal-safe calls.
void on_fork_in_child() {
    for (std::atomic<int>& slot : descriptor_slots)
        if (const int stored = slot.load(); stored != 0) ::close(stored - 1);
    if (open_box_scopes == 0) return;
    is_box_process = 1;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the line above, when no death signal comes any more.
    if (::getppid() != box_scope_process) ::_exit(1);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(SIGINT, &default_action, nullptr);
    ::sigaction(SIGTERM, &default_action, nullptr);
}

void watch_forks() {
    static const bool registered = ::pthread_atfork(before_fork, after_fork_in_program, on_fork_in_child) == 0;
    (void)registered;  // without it (out of memory at the start) forks keep what they copy
}

}  // namespace

bool in_box_process() { return is_box_process != 0; }

bool close_in_forked_children(int fd) {
    if (fd < 0) return false;
    watch_forks();
    for (std::atomic<int>& slot : descriptor_slots) {
        int free_slot = 0;
        if (slot.compare_exchange_strong(free_slot, fd + 1)) return true;
    }
    return false;
}

void unregister_from_forked_children(int fd) {
    for (std::atomic<int>& slot : descriptor_slots) {
        int stored = fd + 1;
        if (slot.compare_exchange_strong(stored, 0)) return;
    }
}

HeldWhileForking::HeldWhileForking(std::mutex& helper_lock) : outer_(held_while_forking) {
    watch_forks();
    held_while_forking = &helper_lock;
}

HeldWhileForking::~HeldWhileForking() { held_while_forking = outer_; }

LibraryWork::LibraryWork() {
    watch_forks();
    const std::lock_guard gate(library_work_gate);
    ++library_work_count;
}

LibraryWork::~LibraryWork() {
    {
        const std::lock_guard gate(library_work_gate);
        --library_work_count;
    }
    library_work_ended.notify_all();
}

BoxProcessScope::BoxProcessScope() {
    watch_forks();
    ++open_box_scopes;
    box_scope_process = ::getpid();
}

BoxProcessScope::~BoxProcessScope() { --open_box_scopes; }

}  // namespace platform::detail
