/*
 * Runs a piece of work either on its own thread or inside step(), behind one interface. A worker
 * starts within its constructor and marks its end by setting finished_ under the lock and then
 * waking a waiting pause; a main-thread run marks itself done at its first step. start_worker_job
 * turns to the second kind when the thread cannot be made.
 */
#include "game/base/job_run.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <ostream>
#include <system_error>

#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace tovek::harvora {

void JobRun::pause(std::uint32_t milliseconds) { platform::sleep_ms(milliseconds); }

namespace {

class MainThreadRun : public JobRun {
public:
    explicit MainThreadRun(Work work) : work_(std::move(work)) {}

    void step() override {
        if (done_) return;
        // Set before the work runs, so that a step made from within the work returns at once
        // instead of running it again.
        done_ = true;
        Work work = std::move(work_);
        work();
    }
    bool finished() const override { return done_; }
    bool on_worker() const override { return false; }

private:
    Work work_;
    bool done_ = false;
};

class WorkerRun : public JobRun {
public:
    WorkerRun(Work work, const ThreadMaker& make_thread) {
        Work body = [this, work = std::move(work)] {
            // A refusal leaves the thread at its normal priority.
            platform::set_current_thread_priority(platform::ThreadPriority::Highest);
            work();
            {
                std::lock_guard<std::mutex> guard(lock_);
                finished_.store(true);
            }
            ended_.notify_all();
        };
        thread_ = make_thread ? make_thread(std::move(body)) : std::thread(std::move(body));
    }
    ~WorkerRun() override {
        // The thread uses this object's lock, flag and condition, so they must outlive it; the
        // destructor blocks until the work ends.
        if (thread_.joinable()) thread_.join();
    }
    bool finished() const override { return finished_.load(); }
    bool on_worker() const override { return true; }
    void pause(std::uint32_t milliseconds) override {
        std::unique_lock<std::mutex> lock(lock_);
        // With the work already finished the wait below would return at once, and a loop that
        // pauses every update would run without rest; the sleep keeps the full time.
        if (finished_.load()) {
            lock.unlock();
            platform::sleep_ms(milliseconds);
            return;
        }
        platform::wait_ms(ended_, lock, milliseconds, [this] { return finished_.load(); });
    }

private:
    std::atomic<bool> finished_{false};
    // Set under the lock, so that a pause cannot miss the end between its look and its wait.
    std::mutex lock_;
    std::condition_variable ended_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<JobRun> start_worker_job(JobRun::Work work, const JobRun::ThreadMaker& make_thread) {
    // The work is kept until the thread has surely taken it.
    auto shared = std::make_shared<JobRun::Work>(std::move(work));
    // Only std::system_error leads to the fallback; another exception from make_thread goes on to
    // the caller.
    try {
        return std::make_unique<WorkerRun>([shared] { (*shared)(); }, make_thread);
    } catch (const std::system_error& e) {
        warning_log.default_stream() << "No worker thread could be started (" << e.what()
                                     << "): the work runs on the main thread" << std::endl;
    }
    return start_main_thread_job([shared] { (*shared)(); });
}

std::unique_ptr<JobRun> start_main_thread_job(JobRun::Work work) { return std::make_unique<MainThreadRun>(std::move(work)); }

}  // namespace tovek::harvora
