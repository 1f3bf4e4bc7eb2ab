#pragma once
// A piece of work started beside the main loop: on a worker thread raised to the highest
// priority (the system may refuse that), or on the main thread at the run's first step, which
// tests and demos use so that every frame is repeatable. A worker that cannot be started
// falls back to the main thread. Whatever the work raises is the work's own business: it
// catches its exceptions itself (a worker would otherwise end the program).
//
//     std::unique_ptr<JobRun> run = app.start_job([&job] { load(job); });
//     ... every update:  run->step();  if (run->finished()) ...;  run->pause(3);
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace tovek::harvora {

class JobRun {
public:
    using Work = std::function<void()>;
    // Makes the worker thread; the default is std::thread (which throws when no thread can
    // be made).
    using ThreadMaker = std::function<std::thread(Work)>;

    virtual ~JobRun() = default;
    JobRun() = default;
    JobRun(const JobRun&) = delete;
    JobRun& operator=(const JobRun&) = delete;

    // Once per update on the main thread: a main-thread run does the work at its first step.
    virtual void step() {}
    virtual bool finished() const = 0;
    // Whether the work runs on a thread of its own.
    virtual bool on_worker() const = 0;
    // The main thread's pause between updates, on the current clock: it leaves the processor
    // to the worker, and ends early when the worker's work finishes meanwhile, so that the
    // next update sees the end at once. Otherwise (work already done, or done on the main
    // thread) it is a plain sleep, exact on a manual clock.
    virtual void pause(std::uint32_t milliseconds);
};

// Waits for the worker when it goes.
std::unique_ptr<JobRun> start_worker_job(JobRun::Work work, const JobRun::ThreadMaker& make_thread = {});
std::unique_ptr<JobRun> start_main_thread_job(JobRun::Work work);

}  // namespace tovek::harvora
