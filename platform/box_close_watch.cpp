#include "platform/box_close_watch.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <utility>

#include "platform/close_signals.h"

namespace platform::detail {

namespace {

// How often the watch looks for a close request: well within a frame's worth of waiting.
constexpr std::chrono::milliseconds watch_period{10};

// The processes the thread started that are still running (or not yet waited for).
std::set<pid_t> children_of_thread(pid_t thread) {
    std::set<pid_t> children;
    std::ifstream list("/proc/self/task/" + std::to_string(thread) + "/children");
    pid_t child = 0;
    while (list >> child) children.insert(child);
    return children;
}

}  // namespace

BoxCloseWatch::BoxCloseWatch(std::function<bool()> window_close_probe, std::function<void()> between_end_and_record)
    : thread_(::gettid()),
      earlier_children_(children_of_thread(thread_)),
      window_close_probe_(std::move(window_close_probe)),
      between_end_and_record_(std::move(between_end_and_record)) {
    box_watch_started();
    // The box is shown once the thread has started: the start of a thread allocates, and a
    // box's process forked meanwhile could find the allocator's lock taken for good.
    std::unique_lock<std::mutex> lock(mutex_);
    watcher_ = std::thread([this] { watch(); });
    wake_.wait(lock, [this] { return watching_; });
}

BoxCloseWatch::~BoxCloseWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    watcher_.join();
    box_watch_ended();
}

bool BoxCloseWatch::dismissed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dismissed_;
}

void BoxCloseWatch::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    watching_ = true;
    wake_.notify_all();
    while (!wake_.wait_for(lock, watch_period, [this] { return stop_; })) {
        if (const int end = process_end_waiting(); end != 0) {
            end_box_processes();
            end_process_now(end);
        }
        if (close_request_pending() || (window_close_probe_ && window_close_probe_())) end_box_processes();
    }
}

void BoxCloseWatch::end_box_processes() {
    for (const pid_t child : children_of_thread(thread_)) {
        if (earlier_children_.count(child) != 0) continue;
        // The box's process may have taken over the program's signal handlers: only SIGKILL
        // surely ends it. Its waiter on the box's thread then sees it gone at once, and asks
        // dismissed(), which waits for the lock this thread holds until the record is made.
        if (::kill(child, SIGKILL) != 0) continue;
        if (between_end_and_record_) between_end_and_record_();
        dismissed_ = true;
    }
}

}  // namespace platform::detail
