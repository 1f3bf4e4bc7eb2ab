#include "platform/close_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/video_backend.h"
#include "platform/video_state.h"

namespace platform::detail {

namespace {

std::atomic<bool> close_requested{false};
std::atomic<bool> installed{false};
// Set once the program is on its way out with what it keeps saved.
std::atomic<bool> end_at_once{false};
// Safe file replacements running now, and a signal's end waiting for them.
std::atomic<int> replacements{0};
std::atomic<bool> end_after_replacements{false};
// The handler stayed in place when the video stopped on the way out (see uninstall).
bool handler_kept = false;
struct sigaction previous_int;
struct sigaction previous_term;
// Box watches running now (box_close_watch.h), and the end a signal left to them: 0 none,
// -1 exit with code 0, else the signal whose default action ends the process.
std::atomic<int> open_box_watches{0};
std::atomic<int> ending{0};
// The exit code of a signal's end once the program is on its way out.
std::atomic<int> exit_code_at_once{0};

constexpr int end_with_exit = -1;

// Only async-signal-safe work here and below: atomics, sigaction, raise, _exit.
[[noreturn]] void end_now(int how) {
    if (how == end_with_exit) _exit(exit_code_at_once.load());
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(how, &fallback, nullptr);
    // Raised in the handler of the same signal it waits, blocked: unblocking it ends the process.
    raise(how);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, how);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    _exit(128 + how);
}

// Ends the process; while a box of the window system is open, its watch does, once the box's
// processes are gone, so that none of them outlives the program.
void end_process(int how) {
    ending.store(how);
    if (open_box_watches.load() > 0) return;
    end_now(how);
}

void on_close_signal(int signal_number) {
    if (end_at_once.load()) {
        end_after_replacements.store(true);
        if (replacements.load() == 0) end_process(end_with_exit);
        return;
    }
    if (close_requested.load() || window_count.load() == 0) {
        // Nobody took the first request (the program hangs) or nothing could take it: end
        // the process the way the signal normally does.
        end_process(signal_number);
        return;
    }
    close_requested.store(true);
}

}  // namespace

void ignore_broken_pipe_signal() {
    struct sigaction current {};
    sigaction(SIGPIPE, nullptr, &current);
    // A handler of the program's own stays.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void install_close_signals() {
    if (installed.exchange(true)) return;
    close_requested.store(false);
    end_at_once.store(false);
    end_after_replacements.store(false);
    // The handler is still ours from the last run of the video, and the handlers from before
    // it are still the ones to put back.
    if (handler_kept) {
        handler_kept = false;
        return;
    }
    struct sigaction action {};
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A program started with SIGINT ignored (a background job of a shell script) keeps
    // ignoring it, as such programs do: the interrupt was meant for the script.
    sigaction(SIGINT, nullptr, &previous_int);
    if (previous_int.sa_handler != SIG_IGN || (previous_int.sa_flags & SA_SIGINFO))
        sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, &previous_term);
}

void uninstall_close_signals() {
    if (!installed.exchange(false)) return;
    if (end_at_once.load()) {
        // The video stops on the way out, but the program still has its end to run (freeing,
        // closing its logs): a signal until then still ends it at once with code 0, as it did
        // before, rather than killing it the default way.
        close_requested.store(false);
        handler_kept = true;
        return;
    }
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    close_requested.store(false);
    end_at_once.store(false);
    end_after_replacements.store(false);
}

bool take_close_request() { return close_requested.exchange(false); }

bool close_request_pending() { return close_requested.load(); }

void set_exit_code_at_once(int code) { exit_code_at_once.store(code); }

void end_on_close_signal() {
    if (!installed.load()) return;
    end_at_once.store(true);
    // A signal that came while the program was saving is not left waiting for a pump that
    // no longer runs.
    if (close_requested.load() && replacements.load() == 0) end_process(end_with_exit);
    if (close_requested.load()) end_after_replacements.store(true);
}

void file_replacement_started() { replacements.fetch_add(1); }

void file_replacement_ended() {
    if (replacements.fetch_sub(1) == 1 && end_after_replacements.load()) end_process(end_with_exit);
}

void box_watch_started() { open_box_watches.fetch_add(1); }

void box_watch_ended() {
    open_box_watches.fetch_sub(1);
    // A signal may have left the end to the watch just as it stopped.
    if (const int how = ending.load(); how != 0) end_now(how);
}

int process_end_waiting() { return ending.load(); }

void end_process_now(int how) { end_now(how); }

}  // namespace platform::detail
