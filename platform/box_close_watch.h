#pragma once
// A close signal (SIGINT, SIGTERM), or a press of a program window's close button, dismisses
// a window system's message box, as either closes the program's window at other times. The
// system's box runs in a process of its own, started by the thread that shows it (SDL forks
// one, or starts a dialog program) and waited for there, so the main loop cannot take the
// request meanwhile. The watch, made on that thread before the box is shown, ends the
// processes the thread started since once a close is requested (a signal, or a window's close
// that the backend's probe sees waiting among the window's events); the request itself stays
// for the main loop, which then closes the program as on any close. A signal that ends the
// program at once (on its way out) leaves the end to the watch, which ends those processes
// first, so none of them outlives the program.
//
//     BoxCloseWatch watch(backend->window_close_probe());
//     std::optional<MessageBoxResult> answer = show_the_box(request);
//     if (watch.dismissed()) answer = message_box_escape_answer(request.buttons);
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/forked_children.h"

namespace platform::detail {

class BoxCloseWatch {
public:
    // The probe (empty: none) is called from the watch's own thread. Tests may hold the
    // watch's thread at the moment it has ended a box's process and not yet recorded that it
    // did (between_end_and_record, called on that thread).
    explicit BoxCloseWatch(std::function<bool()> window_close_probe = {},
                           std::function<void()> between_end_and_record = {});
    ~BoxCloseWatch();
    BoxCloseWatch(const BoxCloseWatch&) = delete;
    BoxCloseWatch& operator=(const BoxCloseWatch&) = delete;

    // Whether a close request ended the box's process. The box's waiter sees the process gone
    // as soon as it is killed; the answer waits until the watch has recorded what it did.
    bool dismissed() const;

private:
    void watch();
    // Ends the processes the thread started since the watch began.
    void end_box_processes();

    pid_t thread_;
    std::set<pid_t> earlier_children_;
    std::function<bool()> window_close_probe_;
    std::function<void()> between_end_and_record_;
    // Held by the watch's thread whenever it is not waiting, so also from a kill to its record.
    mutable std::mutex mutex_;
    // The box's process is forked on the watch's thread while the watch waits (see HeldWhileForking).
    HeldWhileForking held_while_forking_{mutex_};
    std::condition_variable wake_;
    bool stop_ = false;
    bool dismissed_ = false;
    // The watch's thread runs its loop (its start done), set once under the mutex.
    bool watching_ = false;
    std::thread watcher_;
};

}  // namespace platform::detail
